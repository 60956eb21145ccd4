// What tells the operating systems apart where portable code needs it: the ways of paths, and
// the lines of the help texts and hints that name the system's own places. Declared here once,
// defined in system_facts_posix.cpp and system_facts_win32.cpp, of which CMake builds one.
#pragma once

#include <string_view>

namespace callstats::host {

/// Whether `path` begins at a root rather than in the current folder: a "/"; on Windows also a
/// "\" or a drive ("C:\BBS", and "C:BBS", which is not looked for in the current folder either).
bool isFromTheRoot(std::string_view path);

/// The separator the system writes between folders: '/', on Windows '\'.
extern const char kFolderSeparator;
/// Every character that separates folders in a path: "/", on Windows "\/".
extern const std::string_view kFolderSeparators;
/// Whether a name on a DOS drive ("C:\BBS") is a folder "C:" like any other (a system without
/// drives), not a drive.
extern const bool kDrivesAreFolders;
/// The file name of callstats-shell's program.
extern const std::string_view kShellProgramName;

/// The end of callstats --help: the example of a nightly line as the system's shell writes it,
/// and where the full description is.
extern const std::string_view kHelpExample;
/// callstats-shell --help's line on its commands, and where its full description is.
extern const std::string_view kShellHelpCommands;
extern const std::string_view kShellHelpReference;

/// The hints' words: where the full description is ("see callstats(1)"); what else can refuse a
/// file to write (empty, or ", or ..."); where the run's environment is set.
extern const std::string_view kHintReference;
extern const std::string_view kHintHeldOpen;
extern const std::string_view kHintWhereStarted;

}  // namespace callstats::host

// What callstats-shell does with its command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "textio/core/program_arguments.h"

namespace callstats {

/// The --help text of callstats-shell (for --help and -h).
inline constexpr std::string_view kShellHelpText =
    "Usage: callstats-shell /C command\n"
    "       callstats-shell\n"
    "       callstats-shell --help | -h | --version\n"
    "\n"
    "The command interpreter that COMSPEC names for callstats. With /C it runs one command and\n"
    "ends; without arguments it reads commands from standard input, one per line, until EXIT.\n"
#ifdef _WIN32
    "Commands: CLS (clears the console), TYPE name (shows a code page 437 file), EXIT.\n"
#else
    "Commands: CLS (clears a terminal), TYPE name (shows a code page 437 file), EXIT.\n"
#endif
    "\n"
    "  --help, -h   show this text\n"
    "  --version    show the name and version\n"
    "\n"
#ifdef _WIN32
    "See README.md beside callstats-shell.exe.\n";
#else
    "See the manual page callstats-shell(1).\n";
#endif

/// The decision for callstats-shell's arguments (argv[0] not included). A first argument "/C"
/// or "/c" is the /C form, whatever follows it (COMSPEC passes "/C" and the command text, which
/// may be anything, "--help" included); no argument is the standard-input mode; both run. Any
/// other list follows decideArguments.
ArgumentDecision decideShellArguments(const std::vector<std::string>& arguments);

/// Whether `argument` is "/C" or "/c".
bool isSlashC(const std::string& argument);

}  // namespace callstats

/*
 * Gives the Windows side of the path rules, where a drive counts as a root and both slashes
 * separate folders, and the matching fixed texts for help and hints.
 */
#include "textio/core/system_facts.h"

namespace callstats::host {

bool isFromTheRoot(std::string_view path) {
  // The size test guards path[1]. "C:BBS" gives true through the colon at index 1, "/BBS" through
  // its first character, and "BBS\X" gives false.
  return (!path.empty() && (path.front() == '\\' || path.front() == '/')) ||
         (path.size() >= 2 && path[1] == ':');
}

const char kFolderSeparator = '\\';
// A set of two single characters, backslash and slash, not a sequence to be matched as a whole.
const std::string_view kFolderSeparators = "\\/";
const bool kDrivesAreFolders = false;
const std::string_view kShellProgramName = "callstats-shell.exe";

const std::string_view kHelpExample =
    "  callstats -C C:\\BBS --ansi BULLETIN.ANS --ascii BULLETIN.ASC --utf8 BULLETIN.UTF ^\n"
    "    --json TALLY.JSN --svg C:\\WWW\\CHART.SVG --log NODE2.LOG --no-local\n"
    "\n"
    "See README.md beside callstats.exe.\n";
const std::string_view kShellHelpCommands =
    "Commands: CLS (clears the console), TYPE name (shows a code page 437 file), EXIT.\n";
const std::string_view kShellHelpReference = "See README.md beside callstats-shell.exe.\n";

const std::string_view kHintReference = "see README.md beside callstats.exe";
const std::string_view kHintHeldOpen =
    ", or another program (the board, an editor) holds the file open: run callstats once it has "
    "closed the file";
const std::string_view kHintWhereStarted = "the task file, or set in the Command Prompt";

}  // namespace callstats::host

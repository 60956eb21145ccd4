/*
 * Gives the POSIX side of the path rules and the fixed texts that help and hints are put together
 * from.
 */
#include "textio/core/system_facts.h"

namespace callstats::host {

// The empty test comes first because front() of an empty view is undefined. "C:/BBS" gives false:
// here "C:" is a folder name.
bool isFromTheRoot(std::string_view path) { return !path.empty() && path.front() == '/'; }

// The header's extern declarations give these constants external linkage; const alone would keep
// them local to this source.
const char kFolderSeparator = '/';
const std::string_view kFolderSeparators = "/";
const bool kDrivesAreFolders = true;
const std::string_view kShellProgramName = "callstats-shell";

const std::string_view kHelpExample =
    "  callstats -C /srv/bbs --ansi BULLETIN.ANS --ascii BULLETIN.ASC --utf8 BULLETIN.UTF \\\n"
    "    --json TALLY.JSON --svg /var/www/bbs/CHART.SVG --log NODE2.LOG --no-local\n"
    "\n"
    "See the manual page callstats(1).\n";
const std::string_view kShellHelpCommands =
    "Commands: CLS (clears a terminal), TYPE name (shows a code page 437 file), EXIT.\n";
const std::string_view kShellHelpReference = "See the manual page callstats-shell(1).\n";

const std::string_view kHintReference = "see callstats(1)";
const std::string_view kHintHeldOpen = {};
const std::string_view kHintWhereStarted = "the crontab line, or the service unit's Environment=";

}  // namespace callstats::host

// The hint line behind a run-time error: the location's words, the code's meaning, and the file
// the location works on, named as configured and placed in the run's folder.
#include "run/error_hint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textio/core/locations.h"

namespace callstats {
namespace {

RunConfig settings(std::string log, std::string bulletin) {
  RunConfig config;
  config.systemName = "Night Owl";
  config.callerLogPath = std::move(log);
  config.nodeCount = 2;
  config.bulletinPath = std::move(bulletin);
  return config;
}

TEST(ErrorHintTest, SaysWhatFailedOnWhichFile) {
  const RunConfig dos = settings("LOGS\\CALLERS.LOG", "BULLETIN.TXT   ");
  const RunConfig absolute = settings("/var/log/bbs/CALLERS.LOG", "/srv/www/\x8e\r.TXT");
  const RunConfig none;
  const std::vector<std::string> shell = {"PATH=/bin", "COMSPEC=/usr/bin/callstats-shell"};
  const std::vector<std::string> bare = {"COMSPEC= callstats-shell"};
  const std::vector<std::string> noComspec = {"PATH=/bin"};
  struct Case {
    int16_t code;
    Location location;
    const RunConfig* config;
    const std::vector<std::string>* environment;
    std::string folder;
    std::string hint;  // without "callstats: " and "; see callstats(1))"
  };
  const Case cases[] = {
      {53, loc::kConfigOpen, &none, &shell, "/srv/bbs",
       "CALLPLOT.CFG not found in /srv/bbs (error 53 at 10"},
      {62, loc::kConfigBulletin, &none, &shell, "/srv/bbs",
       "read setting 4, the bulletin's path (CALLPLOT.CFG in /srv/bbs): input past end (error 62 "
       "at 14"},
      {53, loc::kLogOpen, &dos, &shell, "/srv/bbs",
       "the caller log LOGS\\CALLERS.LOG not found in /srv/bbs (error 53 at 40"},
      {53, loc::kLogOpen, &absolute, &shell, "/srv/bbs",
       "the caller log /var/log/bbs/CALLERS.LOG not found (error 53 at 40"},
      {64, loc::kLogOpen, &none, &shell, "/srv/bbs",
       "open the caller log (no name: the setting is empty): bad file name (error 64 at 40"},
      {6, loc::kCallsSeen, &dos, &shell, "/srv/bbs",
       "count the entry in callsSeen (LOGS\\CALLERS.LOG in /srv/bbs): overflow (error 6 at 45"},
      {75, loc::kSysopOpen, &dos, &shell, "/srv/bbs",
       "create SYSOP.RPT (SYSOP.RPT in /srv/bbs): path or file access refused (error 75 at 100"},
      // The setting as configured, blanks and all; code page 437 as glyphs, controls as codes.
      {76, loc::kBulletinOpen, &dos, &shell, "/srv/bbs",
       "create the bulletin file (BULLETIN.TXT    in /srv/bbs): path not found (error 76 at 122"},
      {61, loc::kBulletinClose, &absolute, &shell, "/srv/bbs",
       "close the bulletin file (/srv/www/\xc3\x84\\x0D.TXT): disk full (error 61 at 158"},
      {5, loc::kRunClear, &dos, &noComspec, "/srv/bbs",
       "run \"CLS\" through COMSPEC: COMSPEC is not set (error 5 at 30"},
      {53, loc::kRunClear, &dos, &bare, "/srv/bbs",
       "the command interpreter callstats-shell (COMSPEC) not found in /srv/bbs: COMSPEC must be "
       "its full path, there is no PATH search (error 53 at 30"},
      {75, loc::kRunType, &dos, &shell, "/srv/bbs",
       "run \"TYPE \" and the bulletin through COMSPEC (COMSPEC /usr/bin/callstats-shell): path or "
       "file access refused (error 75 at 31"},
      // A step on no file, a folder not known, a location not in the list.
      {7, loc::kCreateNodeTable, &dos, &shell, "/srv/bbs",
       "create the node table from the node count: out of memory (error 7 at 20"},
      {53, loc::kConfigOpen, &none, &shell, "", "CALLPLOT.CFG not found (error 53 at 10"},
      {51, 9999, &none, &shell, "/srv/bbs", "the run: internal error (error 51 at 9999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint);
    const std::string hint =
        errorHint(RunTimeError(c.code, c.location), {c.folder, c.config, c.environment});
    EXPECT_EQ(hint, "callstats: " + c.hint + "; see callstats(1))");
  }
}

#ifdef _WIN32
// Windows paths: a name on a drive is looked for there, not in the board's folder, and a
// COMSPEC with a folder in it is a full path.
TEST(ErrorHintTest, WindowsPathsNameNoFolderOfTheirOwn) {
  const RunConfig config = settings("C:\\BBS\\CALLERS.LOG", "BULLETIN.TXT");
  const std::vector<std::string> cmd = {"COMSPEC=C:\\WINDOWS\\SYSTEM32\\CMD.EXE"};
  EXPECT_EQ(errorHint(RunTimeError(53, loc::kLogOpen), {"C:\\BOARD", &config, &cmd}),
            "callstats: the caller log C:\\BBS\\CALLERS.LOG not found (error 53 at 40; see "
            "callstats(1))");
  EXPECT_EQ(errorHint(RunTimeError(53, loc::kRunClear), {"C:\\BOARD", &config, &cmd}),
            "callstats: the command interpreter C:\\WINDOWS\\SYSTEM32\\CMD.EXE (COMSPEC) not "
            "found (error 53 at 30; see callstats(1))");
}
#endif

TEST(ErrorHintTest, EveryLocationGivesOneLineWithItsWords) {
  const RunConfig config = settings("CALLERS.LOG", "BULLETIN.TXT");
  const std::vector<std::string> environment = {"COMSPEC=/usr/bin/callstats-shell"};
  for (const loc::LocationEntry& entry : loc::kLocations) {
    SCOPED_TRACE(entry.number);
    const std::string hint =
        errorHint(RunTimeError(errc::kDiskFull, entry.number), {"/srv/bbs", &config, &environment});
    EXPECT_EQ(hint.rfind("callstats: " + std::string(entry.words), 0), 0u) << hint;
    const std::string tail =
        ": disk full (error 61 at " + std::to_string(entry.number) + "; see callstats(1))";
    EXPECT_EQ(hint.substr(hint.size() - tail.size()), tail);
    EXPECT_EQ(hint.find('\n'), std::string::npos);
  }
}

TEST(ErrorHintTest, AnExtraLogAndAnOptionsFileAreNamedAsGiven) {
  const RunConfig config = settings("CALLERS.LOG", "BULLETIN.TXT");
  RunOptions options;
  options.ansiFile = "B.ANS";
  options.jsonFile = "/srv/www/tally.json";
  options.svgFile = "web/CHART.SVG";
  const Text extraLog = "NODE2.LOG";
  const HintContext context{"/srv/bbs", &config, nullptr, &extraLog, &options};
  EXPECT_EQ(errorHint(RunTimeError(errc::kFileNotFound, loc::kLogOpen), context),
            "callstats: the caller log NODE2.LOG not found in /srv/bbs (error 53 at 40; see "
            "callstats(1))");
  EXPECT_EQ(errorHint(RunTimeError(errc::kDiskFull, loc::kAnsiWrite), context),
            "callstats: write a line of the ANSI bulletin (B.ANS in /srv/bbs): disk full (error 61 "
            "at 171; see callstats(1))");
  EXPECT_EQ(errorHint(RunTimeError(errc::kAccessRefused, loc::kJsonOpen), context),
            "callstats: create the JSON tallies (--json) (/srv/www/tally.json): path or file "
            "access refused (error 75 at 179; see callstats(1))");
  EXPECT_EQ(errorHint(RunTimeError(errc::kDiskFull, loc::kSvgClose), context),
            "callstats: close the SVG chart (web/CHART.SVG in /srv/bbs): disk full (error 61 at "
            "184; see callstats(1))");
}

TEST(ErrorHintTest, TheDayOptionsSayWhatToDo) {
  const RunConfig config = settings("CALLERS.LOG", "BULLETIN.TXT");
  RunOptions options;
  options.days = 7;
  options.dayChartFile = "WEEK.BBS";
  options.dayAnsiFile = "www/WEEK.ANS";
  options.dayAsciiFile = "WEEK.ASC";
  options.dayUtf8File = "/srv/www/WEEK.UTF";
  const HintContext context{"/srv/bbs", &config, nullptr, nullptr, &options};
  EXPECT_EQ(errorHint(RunTimeError(errc::kIllegalFunctionCall, loc::kNoDatedEntry), context),
            "callstats: find the newest date of the caller logs (--days): no call entry of the "
            "caller logs has a date (MM-DD-YY, MM-DD-YYYY, MM/DD/YY or MM/DD/YYYY, starting 15 to "
            "41 places behind \"called at\"), so the window of --days 7 has no end and no report "
            "is written; run without --days, and see what callstats --check says of the log's "
            "dates (error 5 at 65; see callstats(1))");
  const std::pair<Location, std::string> files[] = {
      {loc::kDayChartOpen, "WEEK.BBS in /srv/bbs"},
      {loc::kDayChartClose, "WEEK.BBS in /srv/bbs"},
      {loc::kDayAnsiWrite, "www/WEEK.ANS in /srv/bbs"},
      {loc::kDayAsciiOpen, "WEEK.ASC in /srv/bbs"},
      {loc::kDayUtf8Close, "/srv/www/WEEK.UTF"},
  };
  for (const auto& [location, file] : files) {
    SCOPED_TRACE(location);
    EXPECT_EQ(errorHint(RunTimeError(errc::kDiskFull, location), context),
              "callstats: " + std::string(loc::locationWords(location)) + " (" + file +
                  "): disk full (error 61 at " + std::to_string(location) + "; see callstats(1))");
  }
}

TEST(ErrorHintTest, AFolderThatCannotBeEnteredIsNamedWithItsCode) {
  EXPECT_EQ(folderChangeHint("/srv/no bbs", errc::kPathNotFound),
            "callstats: cannot change to the board's folder /srv/no bbs: path not found (error 76; "
            "see callstats(1))");
  EXPECT_EQ(folderChangeHint("/srv/\x1b[2J", errc::kAccessRefused),
            "callstats: cannot change to the board's folder /srv/\\x1B[2J: path or file access "
            "refused (error 75; see callstats(1))");
}

}  // namespace
}  // namespace callstats

// The hint line behind a run-time error: the location's words, the code's meaning, and the file
// the location works on, named as configured and placed in the run's folder.
#include "run/error_hint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textio/core/locations.h"

namespace callstats {
namespace {

// Where the hint sends a reader for more: the manual page, or on Windows the README of the zip.
#ifdef _WIN32
const std::string kSee = "; see README.md beside callstats.exe)";
#else
// Ends the expected hints and closes the parenthesis that " (error " opens, so the expected texts
// below break off after the code or the location and have this added.
const std::string kSee = "; see callstats(1))";
#endif

/// `hint` without what it says to do ("; ..." before " (error "): what failed and the error.
std::string withoutAdvice(const std::string& hint) {
  // The error stands at the end, so its last occurrence is taken; the advice starts at the first
  // "; ". The reference has a "; " of its own behind the error, so a hint without advice is known
  // by advice > error and returned whole. Example: "A; do B (error 53 at 10; see callstats(1))"
  // becomes "A (error 53 at 10; see callstats(1))".
  const std::size_t error = hint.rfind(" (error ");
  const std::size_t advice = hint.find("; ");
  if (error == std::string::npos || advice == std::string::npos || advice > error) return hint;
  return hint.substr(0, advice) + hint.substr(error);
}

// Fills all four settings, though the expected hints quote only the two paths. The advice checked
// further down counts the caller log as setting 2 and the bulletin as setting 4.
RunConfig settings(std::string log, std::string bulletin) {
  RunConfig config;
  config.systemName = "Night Owl";
  config.callerLogPath = std::move(log);
  config.nodeCount = 2;
  config.bulletinPath = std::move(bulletin);
  return config;
}

TEST(ErrorHintTest, SaysWhatFailedOnWhichFile) {
  // Relative names in DOS notation: the hint must add the run's folder to them.
  const RunConfig dos = settings("LOGS\\CALLERS.LOG", "BULLETIN.TXT   ");
  // Absolute names stand alone, without the folder. Byte 8E is a capital A with two dots in code
  // page 437 and comes out as the UTF-8 bytes C3 84; the carriage return comes out as the four
  // characters \x0D, which keeps the hint on one line.
  const RunConfig absolute = settings("/var/log/bbs/CALLERS.LOG", "/srv/www/\x8e\r.TXT");
  // Nothing is configured yet when CALLPLOT.CFG itself fails to open. Used with an error at the
  // log, it gives the "no name" wording in place of a file.
  const RunConfig none;
  const std::vector<std::string> shell = {"PATH=/bin", "COMSPEC=/usr/bin/callstats-shell"};
  // The blank after the equals sign is gone in the expected hint. The value has no folder, which
  // calls for the note that COMSPEC must be a full path.
  const std::vector<std::string> bare = {"COMSPEC= callstats-shell"};
  const std::vector<std::string> noComspec = {"PATH=/bin"};
  struct Case {
    int16_t code;
    Location location;
    const RunConfig* config;
    const std::vector<std::string>* environment;
    std::string folder;
    std::string hint;  // without "callstats: ", what to do and "; see callstats(1))"
  };
  // The location gives the step and its file, the code gives the reason: at kLogOpen, 53 reads
  // "not found" and 64 reads "bad file name". Location 9999 is not listed and falls back to "the
  // run", and an empty folder leaves out the "in ..." part.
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
       "more than 32,767 call entries in the caller log LOGS\\CALLERS.LOG in /srv/bbs (error 6 at "
       "45"},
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
    // The last three members of the context are left out here, so the log is the configured one
    // and neither options nor installed files are given.
    const std::string hint =
        errorHint(RunTimeError(c.code, c.location), {c.folder, c.config, c.environment});
    EXPECT_EQ(withoutAdvice(hint), "callstats: " + c.hint + kSee);
  }
}

#ifdef _WIN32
// Windows paths: a name on a drive is looked for there, not in the board's folder, and a
// COMSPEC with a folder in it is a full path.
TEST(ErrorHintTest, WindowsPathsNameNoFolderOfTheirOwn) {
  const RunConfig config = settings("C:\\BBS\\CALLERS.LOG", "BULLETIN.TXT");
  const std::vector<std::string> cmd = {"COMSPEC=C:\\WINDOWS\\SYSTEM32\\CMD.EXE"};
  EXPECT_EQ(withoutAdvice(errorHint(RunTimeError(53, loc::kLogOpen), {"C:\\BOARD", &config, &cmd})),
            "callstats: the caller log C:\\BBS\\CALLERS.LOG not found (error 53 at 40" + kSee);
  // This COMSPEC is a full path, so the note that there is no PATH search must not appear, unlike
  // for the bare name in the table above.
  EXPECT_EQ(
      withoutAdvice(errorHint(RunTimeError(53, loc::kRunClear), {"C:\\BOARD", &config, &cmd})),
      "callstats: the command interpreter C:\\WINDOWS\\SYSTEM32\\CMD.EXE (COMSPEC) not "
      "found (error 53 at 30" +
          kSee);
}
#endif

TEST(ErrorHintTest, EveryLocationGivesOneLineWithItsWords) {
  const RunConfig config = settings("CALLERS.LOG", "BULLETIN.TXT");
  const std::vector<std::string> environment = {"COMSPEC=/usr/bin/callstats-shell"};
  // Runs over the whole location table, so a new entry is covered without a change here. Disk full
  // is the code throughout because it brings no advice, which lets the error be checked right
  // behind the reason at the very end.
  for (const loc::LocationEntry& entry : loc::kLocations) {
    SCOPED_TRACE(entry.number);
    const std::string hint =
        errorHint(RunTimeError(errc::kDiskFull, entry.number), {"/srv/bbs", &config, &environment});
    // rfind from position 0 can match only at the start, so this tests for a prefix. What lies
    // between the words and the tail, such as the file and its folder, is left open.
    EXPECT_EQ(hint.rfind("callstats: " + std::string(entry.words), 0), 0u) << hint;
    const std::string tail = ": disk full (error 61 at " + std::to_string(entry.number) + kSee;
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
  // The extra log takes the place of the configured one in the hint for kLogOpen, though the
  // configuration still names CALLERS.LOG. The environment is null, as none of these steps goes
  // through COMSPEC. The context is given addresses, so the configuration, the log name and the
  // options have to outlive it.
  const HintContext context{"/srv/bbs", &config, nullptr, &extraLog, &options};
  EXPECT_EQ(withoutAdvice(errorHint(RunTimeError(errc::kFileNotFound, loc::kLogOpen), context)),
            "callstats: the caller log NODE2.LOG not found in /srv/bbs (error 53 at 40" + kSee);
  EXPECT_EQ(errorHint(RunTimeError(errc::kDiskFull, loc::kAnsiWrite), context),
            "callstats: write a line of the ANSI bulletin (B.ANS in /srv/bbs): disk full (error 61 "
            "at 171" +
                kSee);
  EXPECT_EQ(withoutAdvice(errorHint(RunTimeError(errc::kAccessRefused, loc::kJsonOpen), context)),
            "callstats: create the JSON tallies (--json) (/srv/www/tally.json): path or file "
            "access refused (error 75 at 179" +
                kSee);
  EXPECT_EQ(errorHint(RunTimeError(errc::kDiskFull, loc::kSvgClose), context),
            "callstats: close the SVG chart (web/CHART.SVG in /srv/bbs): disk full (error 61 at "
            "184" +
                kSee);
}

/// Every fact of `facts` stands in `hint`.
void expectHolds(const std::string& hint, const std::vector<std::string>& facts) {
  // Each fact is searched from the start of the hint, so their order does not matter and an empty
  // list passes. EXPECT_NE goes on after a failure, so one run reports all the missing facts.
  for (const std::string& fact : facts) {
    EXPECT_NE(hint.find(fact), std::string::npos) << "missing: " << fact << "\n in: " << hint;
  }
}

/// What failed and what to do stand before the error and the reference; one line; no name of
/// the program's own.
void expectOneLineEndingInTheError(const std::string& hint, int16_t code, Location location) {
  const std::string error =
      " (error " + std::to_string(code) + " at " + std::to_string(location) + kSee;
  // min keeps the start of the substring from wrapping below zero: a hint shorter than the
  // expected ending is compared whole and fails, where a plain subtraction would make substr
  // throw.
  EXPECT_EQ(hint.substr(hint.size() - std::min(hint.size(), error.size())), error) << hint;
  EXPECT_EQ(hint.find('\n'), std::string::npos);
  EXPECT_EQ(hint.find("callsSeen"), std::string::npos) << hint;
}

// For the failures a sysop meets, the hint also says what to do, in words: the facts each must
// hold (and on each system what only it says), whatever the exact wording.
TEST(ErrorHintTest, SaysWhatToDoAboutTheFailuresASysopMeets) {
  const RunConfig dos = settings("LOGS\\CALLERS.LOG", "BULLETIN.TXT");
  // On Windows C: is a drive, so the missing folder is C:\BBS. Elsewhere C: is an ordinary name
  // looked for inside the board's folder, here /srv/bbs/C:, and the advice is to make it a link.
  const RunConfig drive = settings("C:\\BBS\\CALLERS.LOG", "C:\\BBS\\BULLETIN.TXT");
  const RunConfig www = settings("CALLERS.LOG", "/srv/www/bbs/BULLETIN.TXT");
  const std::vector<std::string> noComspec = {"PATH=/bin"};
  const std::vector<std::string> gone = {"COMSPEC=/opt/old/bin/callstats-shell"};
  RunOptions twoMore;
  // With node2 as the log being read, these call for the wording of extra logs: more than 32,767
  // entries are then blamed on the caller logs together, not on the one file where the count ran
  // over.
  twoMore.extraLogs = {"NODE2.LOG", "NODE3.LOG"};
  twoMore.ansiFile = "out/B.ANS";
  const Text node2 = "NODE2.LOG";
  const InstalledFiles none;
  // With these paths the hint can give the exact value for COMSPEC and the exact example to read.
  // With none it falls back to general words, such as "the full path of callstats-shell".
  const InstalledFiles installed{"/usr/bin/callstats-shell",
                                 "/opt/cs/share/doc/callstats/examples/callstats.logrotate"};
  struct Case {
    const char* situation;
    int16_t code;
    Location location;
    const RunConfig* config;
    const std::vector<std::string>* environment;
    // Null means the configured log is being read; otherwise this is the --log file that the hint
    // must name.
    const Text* logBeingRead;
    const RunOptions* options;
    const InstalledFiles* files;
    std::vector<std::string> says;  // on every system
    std::vector<std::string> posixSays;
    std::vector<std::string> windowsSays;
  };
  // Example: code 76 at kBulletinOpen with www takes the folder /srv/www/bbs from the bulletin's
  // path and asks to create it or change setting 4. The same code at kAnsiOpen takes "out" from
  // out/B.ANS, adds "in /srv/bbs" and speaks of the option's file name, since no setting holds it.
  const Case cases[] = {
      {"COMSPEC not set, callstats-shell beside the program",
       5,
       loc::kRunClear,
       &dos,
       &noComspec,
       nullptr,
       nullptr,
       &installed,
       {"COMSPEC is not set",
        "set COMSPEC to the command interpreter that shows the bulletin, "
        "/usr/bin/callstats-shell, where the run is started"},
       {"crontab line", "service unit"},
       {"task file"}},
      {"COMSPEC not set, no callstats-shell found",
       5,
       loc::kRunType,
       &dos,
       &noComspec,
       nullptr,
       nullptr,
       &none,
       {"COMSPEC is not set", "set COMSPEC to", "the full path of callstats-shell"},
       {},
       {}},
      {"COMSPEC names a program that is gone",
       53,
       loc::kRunClear,
       &dos,
       &gone,
       nullptr,
       nullptr,
       &installed,
       {"(COMSPEC) not found", "set COMSPEC to /usr/bin/callstats-shell"},
       {},
       {}},
      {"the last line without a line end",
       62,
       loc::kLogRead,
       &dos,
       &gone,
       nullptr,
       nullptr,
       &none,
       {"the caller log LOGS\\CALLERS.LOG in /srv/bbs ends in a line without a line end",
        "the board may still be writing the log", "cut short",
        "run callstats once the board has closed the log", "end the log's last line"},
       {},
       {}},
      {"the last line of a --log file without a line end",
       62,
       loc::kLogRead,
       &dos,
       &gone,
       &node2,
       &twoMore,
       &none,
       {"the caller log NODE2.LOG in /srv/bbs ends in a line without a line end"},
       {},
       {}},
      {"more than 32,767 entries, the example found",
       6,
       loc::kCallsSeen,
       &dos,
       &gone,
       nullptr,
       nullptr,
       &installed,
       {"more than 32,767 call entries in the caller log LOGS\\CALLERS.LOG in /srv/bbs",
        "rotate or trim the log"},
       {"logrotate: see /opt/cs/share/doc/callstats/examples/callstats.logrotate"},
       {"move it aside"}},
      {"more than 32,767 entries, no example found",
       6,
       loc::kCallsSeen,
       &dos,
       &gone,
       nullptr,
       nullptr,
       &none,
       {"rotate or trim the log"},
       {"examples/callstats.logrotate",
        "the package installs it as /usr/share/doc/callstats/examples/callstats.logrotate"},
       {}},
      {"more than 32,767 entries across --log files",
       6,
       loc::kCallsSeen,
       &dos,
       &gone,
       &node2,
       &twoMore,
       &none,
       {"more than 32,767 call entries in the caller logs together (LOGS\\CALLERS.LOG in "
        "/srv/bbs and those of --log)",
        "rotate or trim the log"},
       {},
       {}},
      {"a C:\\ path not found",
       76,
       loc::kLogOpen,
       &drive,
       &gone,
       nullptr,
       nullptr,
       &none,
       {},
       {"a path on drive C: is looked for under /srv/bbs/C: (a folder or link in the board's "
        "folder)",
        "make C: there a link to the folder that holds the drive's files",
        "ln -s FOLDER /srv/bbs/C:", "setting 2 (line 2) of CALLPLOT.CFG"},
       {"a folder on the way (C:\\BBS) does not exist"}},
      {"the bulletin's C:\\ folder not found",
       76,
       loc::kBulletinOpen,
       &drive,
       &gone,
       nullptr,
       nullptr,
       &none,
       {},
       {"/srv/bbs/C:", "setting 4 (line 4) of CALLPLOT.CFG"},
       {}},
      {"a missing bulletin folder",
       76,
       loc::kBulletinOpen,
       &www,
       &gone,
       nullptr,
       nullptr,
       &none,
       {"a folder on the way (/srv/www/bbs) does not exist: create it, or change setting 4 (line "
        "4) of CALLPLOT.CFG"},
       {},
       {}},
      {"a missing folder of an option's file",
       76,
       loc::kAnsiOpen,
       &www,
       &gone,
       nullptr,
       &twoMore,
       &none,
       {"(out in /srv/bbs) does not exist", "the option's file name"},
       {},
       {}},
      {"a read-only bulletin folder",
       75,
       loc::kBulletinOpen,
       &www,
       &gone,
       nullptr,
       nullptr,
       &none,
       {"may not write in /srv/www/bbs", "give that user write access"},
       {},
       {"another program", "holds the file open"}},
      {"a read-only board folder",
       75,
       loc::kSysopOpen,
       &www,
       &gone,
       nullptr,
       nullptr,
       &none,
       {"may not write in /srv/bbs"},
       {},
       {"another program"}},
      {"a read-only disk",
       70,
       loc::kBulletinOpen,
       &www,
       &gone,
       nullptr,
       nullptr,
       &none,
       {"/srv/www/bbs is read-only"},
       {},
       {}},
      {"a log that may not be read or is held",
       75,
       loc::kLogOpen,
       &dos,
       &gone,
       nullptr,
       nullptr,
       &none,
       {"may not read it", "read access"},
       {},
       {"another program", "holds the file open"}},
      {"the log not found",
       53,
       loc::kLogOpen,
       &dos,
       &gone,
       nullptr,
       nullptr,
       &none,
       {"not found in /srv/bbs", "check setting 2 (line 2) of CALLPLOT.CFG", "callstats --check"},
       {},
       {}},
      {"a --log file not found",
       53,
       loc::kLogOpen,
       &dos,
       &gone,
       &node2,
       &twoMore,
       &none,
       {"the caller log NODE2.LOG not found", "check the name given to --log"},
       {},
       {}},
      {"CALLPLOT.CFG not found",
       53,
       loc::kConfigOpen,
       &dos,
       &gone,
       nullptr,
       nullptr,
       &none,
       {"start callstats in the board's folder", "-C DIR"},
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.situation);
    // Unlike in the tests above, the context is filled in full, as the advice depends on the log
    // being read, the options and the installed files.
    const HintContext context{"/srv/bbs",     c.config,  c.environment,
                              c.logBeingRead, c.options, c.files};
    const std::string hint = errorHint(RunTimeError(c.code, c.location), context);
#ifdef _WIN32
    // The build decides which list counts. The other system's facts are compiled but not checked,
    // so a mistake in them shows only in a build for that system.
    const std::vector<std::string>& ownSays = c.windowsSays;
#else
    const std::vector<std::string>& ownSays = c.posixSays;
#endif
    expectHolds(hint, c.says);
    expectHolds(hint, ownSays);
    expectOneLineEndingInTheError(hint, c.code, c.location);
  }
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
  // Compared whole, so the advice is pinned word for word here, unlike in the tests that go
  // through withoutAdvice. No single file is named, since the search for a date covers all the
  // caller logs.
  EXPECT_EQ(errorHint(RunTimeError(errc::kIllegalFunctionCall, loc::kNoDatedEntry), context),
            "callstats: find the newest date of the caller logs (--days): no call entry of the "
            "caller logs has a date (MM-DD-YY, MM-DD-YYYY, MM/DD/YY or MM/DD/YYYY, starting 15 to "
            "41 places behind \"called at\"), so the window of --days 7 has no end and no report "
            "is written; run without --days, and see what callstats --check says of the log's "
            "dates (error 5 at 65" +
                kSee);
  const std::pair<Location, std::string> files[] = {
      {loc::kDayChartOpen, "WEEK.BBS in /srv/bbs"},
      {loc::kDayChartClose, "WEEK.BBS in /srv/bbs"},
      {loc::kDayAnsiWrite, "www/WEEK.ANS in /srv/bbs"},
      {loc::kDayAsciiOpen, "WEEK.ASC in /srv/bbs"},
      {loc::kDayUtf8Close, "/srv/www/WEEK.UTF"},
  };
  for (const auto& [location, file] : files) {
    SCOPED_TRACE(location);
    // The words come from locationWords, so this checks which option's file goes with the location
    // and whether the folder is added, not the wording. Example: kDayUtf8Close gives
    // /srv/www/WEEK.UTF with no folder behind it.
    EXPECT_EQ(errorHint(RunTimeError(errc::kDiskFull, location), context),
              "callstats: " + std::string(loc::locationWords(location)) + " (" + file +
                  "): disk full (error 61 at " + std::to_string(location) + kSee);
  }
}

TEST(ErrorHintTest, AFolderThatCannotBeEnteredIsNamedWithItsCode) {
  // This failure has a code but no location, so the reference follows right after the 76. The
  // blank in the folder's name is kept as it is.
  EXPECT_EQ(folderChangeHint("/srv/no bbs", errc::kPathNotFound),
            "callstats: cannot change to the board's folder /srv/no bbs: path not found (error 76" +
                kSee);
  // The escape byte comes out as the four characters \x1B. Printed raw, the sequence would clear
  // the sysop's terminal.
  EXPECT_EQ(folderChangeHint("/srv/\x1b[2J", errc::kAccessRefused),
            "callstats: cannot change to the board's folder /srv/\\x1B[2J: path or file access "
            "refused (error 75" +
                kSee);
}

}  // namespace
}  // namespace callstats

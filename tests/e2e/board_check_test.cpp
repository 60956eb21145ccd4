// callstats -C DIR and callstats --check, run as built on boards in a scratch folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "job_support.h"

namespace callstats {
namespace {

namespace fsys = std::filesystem;
using testing::JobFixture;
using testing::JobRun;
using testing::readBytes;
using testing::reportGolden;

// Pads the line so that the node's digit lands on place 42 behind the marker, where it stands in a
// real entry: the name and its blank take 10 characters, then 42 more follow up to the digit. The
// line end is left to the caller.
std::string entryLine(std::string_view time) {
  std::string line = "Ann Smith called at " + std::string(time) + " on 03-11-91 (Mon)";
  line.resize(10 + 42, ' ');
  return line + "1 at 2400 baud";
}

// The settings are read by their order, one to a line: the board's name, the caller log's path,
// the node count and the bulletin's path. Tests that change one setting still write the others.
const std::string kConfig = "Night Owl\r\nCALLERS.LOG\r\n2\r\nBULLETIN.TXT\r\n";
const std::string kLog = entryLine("14:05") + "\r\n";

/// Every file below `dir` with its bytes.
std::map<std::string, std::string> contentsOf(const fsys::path& dir) {
  // Folders go in with empty bytes, so a folder made or removed shows up in a comparison too.
  // Reading is limited to regular files. Times and permissions are not compared.
  std::map<std::string, std::string> contents;
  for (const auto& entry : fsys::recursive_directory_iterator(dir)) {
    contents[entry.path().string()] = entry.is_regular_file() ? readBytes(entry.path()) : "";
  }
  return contents;
}

class BoardCheckTest : public ::testing::Test, public JobFixture {
 protected:
  // Resolves links in the path, as the expected reports name the folder by its resolved path. The
  // board must exist, or canonical throws.
  std::string boardPath() const { return fsys::canonical(board()).string(); }
  /// `text` with {board} standing for the board's folder (on Windows, on a line that names it,
  /// with the separators written as Windows writes them, "\\").
  std::string withBoard(std::string text) const {
#ifdef _WIN32
    // Has to come before {board} is filled in, because the mark is what tells a path line from
    // others. Lines without it keep their slashes, such as those that name the form MM/DD/YY.
    for (std::size_t line = 0; line < text.size();) {
      std::size_t end = text.find('\n', line);
      if (end == std::string::npos) end = text.size();
      if (text.substr(line, end - line).find("{board}") != std::string::npos) {
        std::replace(text.begin() + static_cast<std::ptrdiff_t>(line),
                     text.begin() + static_cast<std::ptrdiff_t>(end), '/', '\\');
      }
      line = end + 1;
    }
#endif
    // Searches from the start after each replacement and ends when no mark is left; 7 is the
    // length of {board}.
    for (std::size_t at; (at = text.find("{board}")) != std::string::npos;) {
      text.replace(at, 7, boardPath());
    }
    return text;
  }
  // Empties the board between the cases of one test, so that no report, bulletin or settings file
  // of an earlier case is found by the next one.
  void freshBoard() const {
    fsys::remove_all(board());
    fsys::create_directories(board());
  }
};

// A plain run inside the board sets the standard; each spelling of the option must then give the
// same output, commands and files from another folder.
TEST_F(BoardCheckTest, FolderOptionRunsAsIfStartedInTheBoardsFolder) {
  write("CALLPLOT.CFG", kConfig);
  write("CALLERS.LOG", kLog);
  const JobRun inBoard = run();
  ASSERT_EQ(inBoard.status, 0);
  const fsys::path elsewhere = board().parent_path() / "elsewhere";
  fsys::create_directories(elsewhere);
  const std::string absolute = "-C '" + board().string() + "'";
  for (const std::string& arguments :
       std::vector<std::string>{"-C board", "--board board", "--board=board", absolute}) {
    SCOPED_TRACE(arguments);
    // Without these two removals the comparisons below could pass on files left by the run before.
    fsys::remove(file("SYSOP.RPT"));
    fsys::remove(file("BULLETIN.TXT"));
    // The spellings with a relative folder hold no slash and start in the board's parent, where
    // \"board\" can be found. The absolute path starts in a folder unrelated to the board. The
    // local variable hides the method of the same name, hence this->.
    const JobRun run =
        this->run("", arguments,
                  arguments.find('/') == std::string::npos ? board().parent_path() : elsewhere);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, inBoard.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.commands, inBoard.commands);
    EXPECT_EQ(read("SYSOP.RPT"), reportGolden("road_entry_sysop.txt"));
    EXPECT_EQ(read("BULLETIN.TXT"), reportGolden("road_entry_bulletin.txt"));
    // Nothing may land in the folder the program was started from, neither here nor, as the next
    // line checks, in the board's parent.
    EXPECT_TRUE(fsys::is_empty(elsewhere));
    EXPECT_FALSE(fsys::exists(board().parent_path() / "SYSOP.RPT"));
  }
}

TEST_F(BoardCheckTest, AFolderThatCannotBeEnteredEndsBeforeAnythingIsTouched) {
  write("CALLPLOT.CFG", kConfig);
  write("CALLERS.LOG", kLog);
  const auto before = contentsOf(board());
  // The folder is entered before the check begins its report, so standard output stays empty and
  // the reason goes to standard error.
  const JobRun missing = run("", "-C missing-folder --check");
  EXPECT_EQ(missing.status, 76);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err,
            "callstats: cannot change to the board's folder missing-folder: path not found (error "
            "76; " +
                testing::kHintReference + "\n");
  // A real run, without --check: a file given as the folder ends with the same status 76 as a
  // missing one, and no command is started.
  const JobRun notAFolder = run("", "--board=CALLERS.LOG");
  EXPECT_EQ(notAFolder.status, 76);
  EXPECT_EQ(notAFolder.out, "");
  EXPECT_TRUE(notAFolder.commands.empty());
  // An option without its value is a mistake in the command line and ends with status 2, not with
  // the number of a run's error.
  const JobRun noFolder = run("", "-C");
  EXPECT_EQ(noFolder.status, 2);
  EXPECT_EQ(noFolder.err,
            "callstats: option '-C' needs the board's folder; see 'callstats --help'\n");
  EXPECT_EQ(contentsOf(board()), before);
}

TEST_F(BoardCheckTest, CheckShowsTheBoardAsTheRunSeesItAndTouchesNothing) {
  const fsys::path examples = fsys::path(CALLSTATS_SOURCE_DIR) / "examples";
  write("CALLPLOT.CFG", readBytes(examples / "CALLPLOT.CFG"));
  write("CALLERS.LOG", readBytes(examples / "CALLERS.LOG"));
  // An older report makes the check say that SYSOP.RPT is replaced. The bulletin does not exist
  // yet, so for it the check speaks of the folder instead.
  write("SYSOP.RPT", "yesterday's report\r\n");
  const auto before = contentsOf(board());
  const JobRun check = run(CALLSTATS_SHELL_BINARY, "--check");
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.err, "");
  // The whole report is compared, which also fixes the order of its lines. In quoted settings a
  // blank is shown as the sign U+2420, so that blanks at the end of a setting can be seen.
  EXPECT_EQ(check.out, withBoard("board folder: {board}\n"
                                 "CALLPLOT.CFG: {board}/CALLPLOT.CFG\n"
                                 "setting 1, the board's name: \"Harbor\u2420Light\u2420BBS\"\n"
                                 "setting 2, the caller log's path: \"CALLERS.LOG\"\n"
                                 "setting 3, the node count: 2\n"
                                 "setting 4, the bulletin's path: \"BULLETIN.TXT\"\n"
                                 "caller log: {board}/CALLERS.LOG: opens; 340 call entries\n"
                                 "caller log dates: 340 dated call entries, 0 undated; "
                                 "03-11-1991 to 03-16-1991; written MM-DD-YY\n"
                                 "SYSOP.RPT: {board}/SYSOP.RPT: can be written (it is replaced)\n"
                                 "bulletin: {board}/BULLETIN.TXT: can be written (its folder "
                                 "takes it)\n"
                                 "COMSPEC: \"" CALLSTATS_SHELL_BINARY "\": can be started\n"
                                 "result: the run gets through its file steps, status 0\n"));
  // Must stand before the run below, which writes the report and the bulletin and so changes the
  // board.
  EXPECT_EQ(contentsOf(board()), before);
  // The count is the run's own.
  const JobRun run = this->run();
  // The blank behind the number keeps 340 from matching the start of a longer one.
  EXPECT_NE(run.out.find("Processing Call # 340 "), std::string::npos);
}

// For each board the check's status is the status the run ends with, and the line of the step
// that fails says so. COMSPEC is the recording script, which the run can start.
TEST_F(BoardCheckTest, CheckGivesTheCodeTheRunEndsWith) {
  // One entry more than 32,767, the largest 16-bit signed number: the last one overflows callsSeen
  // and gives error 6.
  std::string manyEntries;
  for (int i = 0; i < 32768; ++i) manyEntries += entryLine("08:15") + "\r\n";
  // Each case breaks one step of the run, and the status is the number of the error that ends it.
  // A log in a folder that does not exist gives 76, not the 53 of a missing file. A last line
  // without its line end lets the entry before it count and then gives 62. Paths are written with
  // backslashes in the settings but shown with the separators of the system.
  const struct {
    const char* name;
    std::string config;  // empty: none
    std::string log;
    int status;
    std::string line;  // a line of the check's report
  } cases[] = {
      {"a good board", kConfig, kLog, 0, "caller log: {board}/CALLERS.LOG: opens; 1 call entry"},
      {"no CALLPLOT.CFG", "", kLog, 53,
       "CALLPLOT.CFG: {board}/CALLPLOT.CFG: error 53 at 10 (open CALLPLOT.CFG: file not found)"},
      {"three settings", "Night Owl\r\nCALLERS.LOG\r\n2\r\n", kLog, 62,
       "setting 4, the bulletin's path: not read"},
      {"node count 32767", "N\r\nCALLERS.LOG\r\n32767\r\nBULLETIN.TXT\r\n", kLog, 7,
       "node table: error 7 at 20 (create the node table from the node count: out of memory)"},
      {"a log being written", kConfig, kLog + "Bob", 62,
       "caller log: {board}/CALLERS.LOG: opens; 1 call entry; the scan ends with error 62 at 41 "
       "(read a field of the caller log: input past end)"},
      {"a missing log", "N\r\nNOLOGS\\CALLERS.LOG\r\n2\r\nBULLETIN.TXT\r\n", kLog, 76,
       "caller log: {board}/NOLOGS/CALLERS.LOG: does not open: error 76 at 40 (open the caller "
       "log: "
       "path not found)"},
      {"32,768 entries", kConfig, manyEntries, 6,
       "caller log: {board}/CALLERS.LOG: opens; 32768 call entries; the scan ends with error 6 "
       "at 45 (count the entry in callsSeen: overflow)"},
      {"a missing bulletin folder", "N\r\nCALLERS.LOG\r\n2\r\nNEWS\\BULLETIN.TXT\r\n", kLog, 76,
       "bulletin: {board}/NEWS/BULLETIN.TXT: cannot be written: error 76 at 122 (create the "
       "bulletin file: path not found)"},
      {"a folder as the bulletin", "N\r\nCALLERS.LOG\r\n2\r\nLOGS\r\n", kLog, 75,
       "bulletin: {board}/LOGS: cannot be written: error 75 at 122 (create the bulletin file: "
       "path or file access refused)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshBoard();
    // Stands in every case, though just one uses it, as a bulletin path that is already a folder.
    fsys::create_directory(file("LOGS"));
    if (!c.config.empty()) write("CALLPLOT.CFG", c.config);
    write("CALLERS.LOG", c.log);
    const auto before = contentsOf(board());
    const JobRun check = run("", "--check");
    EXPECT_EQ(check.status, c.status) << check.out;
    const std::string line = withBoard(c.line);
    // The line ends on both sides make this a match of a whole line: \"opens; 1 call entry\" is
    // not found in a line that goes on with \"; the scan ends with error 62\".
    EXPECT_NE(check.out.find("\n" + line + "\n"), std::string::npos) << check.out;
    EXPECT_EQ(contentsOf(board()), before);
    EXPECT_TRUE(check.commands.empty());
    // The real run comes last, after the board has been compared, since it may write files. Its
    // status is the proof that the check foretold the right one.
    EXPECT_EQ(run().status, c.status);
  }
}

TEST_F(BoardCheckTest, CheckTellsTheDatesOfTheEntries) {
  // Like entryLine, but with the date free and the time fixed, and with the line end included so
  // that entries can be joined. The padding keeps the node's digit in place whether the date text
  // is short or long.
  const auto entry = [](std::string_view date) {
    std::string line = "Ann Smith called at 14:05 on " + std::string(date);
    line.resize(10 + 42, ' ');
    return line + "1 at 2400 baud\r\n";
  };
  // The range runs from the earliest to the latest date, not from the first entry to the last:
  // 03-11, 03-09, 03-12 gives 03-09 to 03-12. Counts per form appear when there is more than one
  // form, in a fixed order, so MM/DD/YYYY comes last though it is first in the log. An impossible
  // date such as 02-30-00 counts as undated.
  const struct {
    const char* name;
    std::string log;
    std::string line;
  } cases[] = {
      {"one form", entry("03-11-91") + entry("03-09-91") + entry("03-12-91"),
       "caller log dates: 3 dated call entries, 0 undated; 03-09-1991 to 03-12-1991; written "
       "MM-DD-YY"},
      {"forms mixed, undated between",
       entry("12/31/1999") + entry("no date") + entry("01-01-00") + entry("01/02/00") +
           entry("02-30-00"),
       "caller log dates: 3 dated call entries, 2 undated; 12-31-1999 to 01-02-2000; written "
       "MM-DD-YY (1), MM/DD/YY (1), MM/DD/YYYY (1)"},
      {"one entry", entry("02-29-96"),
       "caller log dates: 1 dated call entry, 0 undated; 02-29-1996 to 02-29-1996; written "
       "MM-DD-YY"},
      {"no date", entry("today") + entry("03.11.91"),
       "caller log dates: no call entry has a date (of 2): a run with --days ends with error 5 at "
       "65"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshBoard();
    write("CALLPLOT.CFG", kConfig);
    // The extra line end adds an empty line behind the last entry; it is no entry and leaves the
    // counts as they are.
    write("CALLERS.LOG", c.log + "\r\n");
    const JobRun check = run("", "--check");
    // A log without dates also gives 0, because this command line has no --days to need them.
    EXPECT_EQ(check.status, 0);
    EXPECT_NE(check.out.find("\n" + c.line + "\n"), std::string::npos) << check.out;
  }
}

// The odd signs expected below are the UTF-8 bytes read in code page 437: EF BB BF shows as three
// signs, and the two bytes of one accented letter, C3 A9, as two.
TEST_F(BoardCheckTest, CheckWarnsAboutTheSlipsOfAnEditor) {
  // A UTF-8 editor: a byte-order mark and "Café"; a tab before the log's path; blanks behind the
  // bulletin's path; no COMSPEC but a shell.
  write("CALLPLOT.CFG",
        "\xEF\xBB\xBF"
        "Caf\xC3\xA9 BBS\r\n\tCALLERS.LOG\r\n2\r\nBULLETIN.TXT   \r\n");
  write("CALLERS.LOG", kLog);
  const JobRun check = run("/bin/sh", "--check");
  // The tab belongs to the file name, so the log is not found although CALLERS.LOG is there. The
  // status comes from that failed step; the warnings add nothing to it.
  EXPECT_EQ(check.status, 53);
  const std::string expected[] = {
      "setting 1, the board's name: \"\u2229\u2557\u2510Caf\u251c\u2310\u2420BBS\"",
      "setting 2, the caller log's path: \"\\x09CALLERS.LOG\"",
      "setting 4, the bulletin's path: \"BULLETIN.TXT\u2420\u2420\u2420\"",
      "warning: CALLPLOT.CFG begins with a UTF-8 byte-order mark: the bulletin's title shows it as "
      "\u2229\u2557\u2510; save the file as plain text without one",
      "warning: setting 1, the board's name, is UTF-8 text (\"Caf\u00e9 BBS\"), but CALLPLOT.CFG "
      "and the bulletin are code page 437: callers see \"Caf\u251c\u2310\u2420BBS\"; write the "
      "setting in code page 437",
      "warning: setting 2, the caller log's path, begins with a tab: only blanks are dropped "
      "before a setting, so the tab is part of the name; remove it",
      "warning: setting 4, the bulletin's path, ends in 3 blanks: no part of the file's name, but "
      "shown on the screen and in the TYPE command",
      "warning: COMSPEC names a Unix shell, which takes /C for the name of a script: no bulletin "
      "is shown, yet the run's status is 0; point it at callstats-shell",
  };
  // Looks for each line by itself, so the order of the warnings is left open. On a failure the
  // line and the full report are both printed.
  for (const std::string& line : expected) {
    EXPECT_NE(check.out.find("\n" + line + "\n"), std::string::npos) << line << "\n" << check.out;
  }

  // More entries than the run can count: the total, and the warning that says what to do.
  write("CALLPLOT.CFG", kConfig);
  std::string log;
  // The check goes on counting past the point where the run would stop, so the warning can give
  // the full 40,000 while the status is still the run's 6.
  for (int i = 0; i < 40000; ++i) log += entryLine("08:15") + "\r\n";
  write("CALLERS.LOG", log);
  const JobRun big = run("", "--check");
  EXPECT_EQ(big.status, 6);
  EXPECT_NE(big.out.find("\nwarning: the caller log holds 40000 call entries, more than 32,767: "
                         "the run ends with error 6 at 45 every night; rotate or trim the log "
                         "(for example monthly, while the board is idle)\n"),
            std::string::npos)
      << big.out;
}

TEST_F(BoardCheckTest, CheckWarnsAboutControlCharactersInTheName) {
  // The name, and the characters the warning lists (none: no warning).
  const std::pair<std::string, std::string> cases[] = {
      {"Night\x1b[5mOwl", "\\x1B"},
      {"\x07"
       "Bell\x7f \x07\tTab",
       "\\x07, \\x7F, \\x09"},
      {"Caf\x82 \xCD\xB1 \xFF", ""},
  };
  // Each character is listed once, in the order it first appears: 07, 7F, 09 for a name that holds
  // 07 twice. Bytes from 80 up are printable signs of code page 437 and give no warning. In the
  // second name the literal is split after \\x07, since the B and e that follow would otherwise be
  // read as more hex digits.
  for (const auto& [name, listed] : cases) {
    SCOPED_TRACE(name);
    write("CALLPLOT.CFG", name + "\r\nCALLERS.LOG\r\n2\r\nBULLETIN.TXT\r\n");
    write("CALLERS.LOG", kLog);
    const JobRun check = run("", "--check");
    EXPECT_EQ(check.status, 0) << check.out;
    const std::string warning =
        "\nwarning: setting 1, the board's name, holds control characters (" + listed +
        "): the bulletin passes them to callers' terminals, which act on them (the --ansi, "
        "--ascii, --utf8 and --svg files show stand-ins); remove them\n";
    // Compares two truth values, so one line covers both directions: the warning must be there
    // when characters are listed and absent when none are.
    EXPECT_EQ(check.out.find(warning) != std::string::npos, !listed.empty()) << check.out;
    // Needed for the name without control characters: the text built above then has empty
    // brackets, and its absence alone would not rule out a warning worded with a list.
    EXPECT_EQ(check.out.find("control characters") != std::string::npos, !listed.empty());
  }
}

TEST_F(BoardCheckTest, CheckDoesNotWaitOnALogThatWouldMakeItWait) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no FIFO in its file system";
#else
  write("CALLPLOT.CFG", "N\r\nLOG.FIFO\r\n2\r\nBULLETIN.TXT\r\n");
  // Nothing ever writes to this FIFO, so a check that opened it for reading in the usual way would
  // hang here instead of failing. mkfifo is a POSIX call, which is why Windows skips the test.
  ASSERT_EQ(::mkfifo(file("LOG.FIFO").c_str(), 0600), 0);
  const JobRun fifo = run("", "--check");
  EXPECT_EQ(fifo.status, 0);
  EXPECT_NE(fifo.out.find(withBoard("\ncaller log: {board}/LOG.FIFO: a FIFO, not read by the "
                                    "check (the run waits on it as long as it gives no end)\n")),
            std::string::npos)
      << fifo.out;
  // The same rule for standard input, named by the device KYBD: in the settings. The check reports
  // it and ends with 0, as it cannot know what would be typed.
  write("CALLPLOT.CFG", "N\r\nKYBD:\r\n2\r\nBULLETIN.TXT\r\n");
  const JobRun keyboard = run("", "--check");
  EXPECT_EQ(keyboard.status, 0);
  EXPECT_NE(keyboard.out.find("\ncaller log: standard input (KYBD:), not read by the check\n"),
            std::string::npos);
#endif
}

TEST_F(BoardCheckTest, CheckTakesTheNightlyCommandLineAndChecksItsOptions) {
  write("CALLPLOT.CFG", kConfig);
  write("CALLERS.LOG", kLog);
  write("NODE2.LOG", kLog + kLog);
  // This folder serves twice: as an --svg target that cannot be created as a file, and as an
  // existing folder for a --json file.
  fsys::create_directories(file("www"));
  const auto before = contentsOf(board());
  // Each --log opened and counted, each output's folder, no clash: the run would end at the
  // SVG file, which is a folder.
  const JobRun check = run(CALLSTATS_SHELL_BINARY,
                           "--check --log NODE2.LOG --json stats.json --svg www "
                           "--no-local -C board",
                           board().parent_path());
  EXPECT_EQ(check.err, "");
  // The command starts in the board's parent with -C at the end, yet NODE2.LOG, stats.json and www
  // are all found in the board: names are resolved after the folder is entered, wherever the
  // option stands. The check also goes on past the failing --svg step, so COMSPEC and the clashes
  // are still reported before the result.
  EXPECT_EQ(check.out,
            withBoard("board folder: {board}\n"
                      "CALLPLOT.CFG: {board}/CALLPLOT.CFG\n"
                      "setting 1, the board's name: \"Night\u2420Owl\"\n"
                      "setting 2, the caller log's path: \"CALLERS.LOG\"\n"
                      "setting 3, the node count: 2\n"
                      "setting 4, the bulletin's path: \"BULLETIN.TXT\"\n"
                      "caller log: {board}/CALLERS.LOG: opens; 1 call entry\n"
                      "caller log dates: 1 dated call entry, 0 undated; 03-11-1991 to "
                      "03-11-1991; written MM-DD-YY\n"
                      "--log: {board}/NODE2.LOG: opens; 2 call entries\n"
                      "--log dates: 2 dated call entries, 0 undated; 03-11-1991 to 03-11-1991; "
                      "written MM-DD-YY\n"
                      "SYSOP.RPT: {board}/SYSOP.RPT: can be written (its folder takes it)\n"
                      "bulletin: {board}/BULLETIN.TXT: can be written (its folder takes it)\n"
                      "--json: {board}/stats.json: can be written (its folder takes it)\n"
                      "--svg: {board}/www: cannot be written: error 75 at 182 (create the SVG "
                      "chart (--svg): path or file access refused)\n"
                      "COMSPEC: \"" CALLSTATS_SHELL_BINARY "\": can be started\n"
                      "clashes: none, no output is a file of the run or another output\n"
                      "result: the run would end with error 75 at 182 (create the SVG chart "
                      "(--svg): path or file access refused), status 75\n"));
  EXPECT_EQ(check.status, 75);
  EXPECT_EQ(contentsOf(board()), before);

  // A clash: reported, and the run's refusal is the check's status.
  const JobRun clash = run("", "--check --log NODE2.LOG --json www/stats.json --ansi NODE2.LOG");
  // The refusal outranks the steps: an output that is also an input gives status 2, before a run
  // would open anything.
  EXPECT_EQ(clash.status, 2);
  EXPECT_NE(clash.out.find("\nclash: --ansi 'NODE2.LOG' would overwrite the caller log of --log "
                           "'NODE2.LOG' (the same file): the run is refused\n"),
            std::string::npos)
      << clash.out;
  EXPECT_NE(clash.out.find("\nresult: the run is refused before it starts, an output being a "
                           "file of the run, status 2\n"),
            std::string::npos)
      << clash.out;
  const JobRun missing = run("", "--check --log MISSING.LOG");
  // Here the folder exists and just the file is missing, which gives 53, and the report names the
  // option the log came from.
  EXPECT_EQ(missing.status, 53);
  EXPECT_NE(missing.out.find(withBoard("\n--log: {board}/MISSING.LOG: does not open: error 53 "
                                       "at 40 (open the caller log: file not found)\n")),
            std::string::npos)
      << missing.out;
  // Compared with the state taken at the start of the test, so it covers the two checks above as
  // well as the first.
  EXPECT_EQ(contentsOf(board()), before);
}

TEST_F(BoardCheckTest, CheckCountsTheEntriesOfEveryLogAgainstTheLimit) {
  write("CALLPLOT.CFG", kConfig);
  std::string many;
  // A bare marker, without time or node, is enough to count as an entry. Each log stays below
  // 32,767, but the two together hold 40,000.
  for (int i = 0; i < 20000; ++i) many += "called at\r\n";
  write("CALLERS.LOG", many);
  write("NODE2.LOG", many);
  const JobRun check = run("", "--check --log NODE2.LOG");
  EXPECT_EQ(check.status, 6);
  // The line must end right behind the count: the first log alone does not reach the limit.
  EXPECT_NE(check.out.find("\ncaller log: " + withBoard("{board}/CALLERS.LOG") +
                           ": opens; 20000 call entries\n"),
            std::string::npos)
      << check.out;
  // The count runs on from log to log. After 20,000 entries there is room for 12,767 more, so the
  // overflow falls in the second log, whose line still gives all of its 20,000 entries.
  EXPECT_NE(check.out.find("\n--log: " + withBoard("{board}/NODE2.LOG") +
                           ": opens; 20000 call entries; the scan ends with error 6 at 45"),
            std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find("\nwarning: the caller logs hold 40000 call entries together, more "
                           "than 32,767: the run ends with error 6 at 45;"),
            std::string::npos)
      << check.out;
  // The run agrees.
  EXPECT_EQ(run("", "--log NODE2.LOG").status, 6);
}

}  // namespace
}  // namespace callstats

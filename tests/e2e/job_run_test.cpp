// The built program, run on small boards in a scratch folder with a recording COMSPEC.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "job_support.h"
#include "support/emulation.h"
#include "textio/core/locations.h"

namespace callstats {
namespace {

using testing::crlfLines;
using testing::JobFixture;
using testing::JobRun;
using testing::reportGolden;

using Commands = std::vector<std::vector<std::string>>;

// A log line with one entry: `who`, the marker, the time at places 10 to 14, the node digit at
// place 42 and the speed at places 47 to 50 behind the marker's first character.
std::string entryLine(std::string_view time, std::string_view node = "1",
                      std::string_view speed = "2400", std::string_view who = "Ann Smith ") {
  std::string line = std::string(who) + "called at " + std::string(time) + " on 03-11-91 (Mon)";
  line.resize(who.size() + 42, ' ');
  return line + std::string(node) + " at " + std::string(speed) + " baud";
}

const std::string kConfig = "Night Owl\r\nCALLERS.LOG\r\n2\r\nBULLETIN.TXT\r\n";
// The entry of the road through the program (slot 28, node 1, 2400 baud) among other lines.
const std::string kRoadLog = "===== Monday 03-11-1991 =====\r\n" + entryLine("14:05") +
                             "\r\n   Logon #4188 on node 1, security level 10\r\n"
                             "   Logged off 14:20, 15 min online\r\n";

std::string message(int code, Location location) {
  return "Error " + std::to_string(code) + "  at pgm-ctr: " + std::to_string(location);
}

const Commands kBothCommands = {{"/C", "CLS"}, {"/C", "TYPE BULLETIN.TXT"}};

class JobRunTest : public ::testing::Test, public JobFixture {};

TEST_F(JobRunTest, RoadEntryGivesTheGoldenReportsAndBothCommands) {
  write("CALLPLOT.CFG", kConfig);
  write("CALLERS.LOG", kRoadLog);
  const JobRun run = this->run();
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read("SYSOP.RPT"), reportGolden("road_entry_sysop.txt"));
  EXPECT_EQ(read("BULLETIN.TXT"), reportGolden("road_entry_bulletin.txt"));
  EXPECT_EQ(run.commands, kBothCommands);
  // The rows the screen showed when the first command took over, each once.
  EXPECT_EQ(run.out,
            "Processing CALLERS.LOG\n"
            "Processing Call # 1  Call at : 14 : 5  at  2400  baud on Node 1\n"
            "PROCESSING COMPLETE - CREATING BULLETIN\n");
}

TEST_F(JobRunTest, EmptyLogGivesReportsWithEveryCountZero) {
  write("CALLPLOT.CFG", kConfig);
  for (const char* log : {"",
                          "\x1a"
                          "called at 14:05\r\n"}) {
    write("CALLERS.LOG", log);
    const JobRun run = this->run();
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(read("SYSOP.RPT"), reportGolden("empty_sysop.txt"));
    EXPECT_EQ(read("BULLETIN.TXT"), reportGolden("empty_bulletin.txt"));
    EXPECT_EQ(run.commands, kBothCommands);
    // No progress line: the completion line is on row 2.
    EXPECT_EQ(run.out, "Processing CALLERS.LOG\nPROCESSING COMPLETE - CREATING BULLETIN\n");
  }
}

TEST_F(JobRunTest, ExampleBoardCountsEveryEntry) {
  const std::filesystem::path examples = std::filesystem::path(CALLSTATS_SOURCE_DIR) / "examples";
  const std::string log = testing::readBytes(examples / "CALLERS.LOG");
  write("CALLPLOT.CFG", testing::readBytes(examples / "CALLPLOT.CFG"));
  write("CALLERS.LOG", log);
  int entries = 0;
  for (std::size_t at = 0; (at = log.find("called at", at)) != std::string::npos; ++at) ++entries;
  ASSERT_GT(entries, 200);

  const JobRun run = this->run();
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Processing Call # " + std::to_string(entries) + " "), std::string::npos);
  const auto report = crlfLines(read("SYSOP.RPT"));
  ASSERT_EQ(report.size(), 31u);
  // Lines 8 to 31 hold every entry of the day's 48 half-hours.
  int slotSum = 0;
  for (std::size_t line = 7; line < 31; ++line) {
    for (std::size_t colon = report[line].find(" :"); colon != std::string::npos;
         colon = report[line].find(" :", colon + 1)) {
      slotSum += std::stoi(report[line].substr(colon + 2));
    }
  }
  EXPECT_EQ(slotSum, entries);
  // The figures that examples/make_board.py --check reads back with its own field rules.
  EXPECT_EQ(report[0], "Node 1 calls :  184   Node 2 calls :  156 ");
  const auto bulletin = crlfLines(read("BULLETIN.TXT"));
  ASSERT_EQ(bulletin.size(), 23u);
  EXPECT_EQ(bulletin[1],
            "     Call Statistics Graph for Harbor Light BBS, representing  308  Calls");
  EXPECT_EQ(bulletin[3].substr(0, 3), "19 ");
  EXPECT_EQ(run.commands, kBothCommands);
}

// The settings move with the field rules: an unquoted comma ends a setting, quotes keep one
// whole, and a node count ends at a blank, the rest of its line being the fourth setting.
TEST_F(JobRunTest, ConfigurationQuirks) {
  const struct {
    const char* name;
    std::string config;
    std::string logName;
    std::string bulletinName;
    std::string typed;
    std::string title;
    std::string nodeLine;
  } cases[] = {
      {"comma in the name", "Night, Owl\r\nCALLERS.LOG\r\n2\r\nBULLETIN.TXT\r\n", "OWL", "2", "2",
       "Night", "Node 1 calls :  0   Node 2 calls :  0 "},
      {"quoted name", "\"Night, Owl\"\r\nCALLERS.LOG\r\n2\r\nBULLETIN.TXT\r\n", "CALLERS.LOG",
       "BULLETIN.TXT", "BULLETIN.TXT", "Night, Owl", "Node 1 calls :  1   Node 2 calls :  0 "},
      {"12 word", "Night Owl\r\nCALLERS.LOG\r\n12 word.txt\r\nBULLETIN.TXT\r\n", "CALLERS.LOG",
       "WORD.TXT", "word.txt", "Night Owl", "Node 1 calls :  1   Node 2 calls :  0 "},
      // Blanks behind a path, as a DOS editor leaves them, are no part of the file's name; the
      // command text keeps them.
      {"trailing blanks behind the paths", "Night Owl\r\nCALLERS.LOG  \r\n2\r\nBULLETIN.TXT   \r\n",
       "CALLERS.LOG", "BULLETIN.TXT", "BULLETIN.TXT   ", "Night Owl",
       "Node 1 calls :  1   Node 2 calls :  0 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::makeRemovable(board());
    std::filesystem::remove_all(board());
    std::filesystem::create_directories(board());
    write("CALLPLOT.CFG", c.config);
    write(c.logName, kRoadLog);
    const JobRun run = this->run();
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.commands, (Commands{{"/C", "CLS"}, {"/C", "TYPE " + c.typed}}));
    EXPECT_FALSE(c.bulletinName != "BULLETIN.TXT" && exists("BULLETIN.TXT"));
    const auto bulletin = crlfLines(read(c.bulletinName));
    ASSERT_EQ(bulletin.size(), 23u);
    EXPECT_EQ(bulletin[1],
              "     Call Statistics Graph for " + c.title + ", representing  1  Calls");
    const auto report = crlfLines(read("SYSOP.RPT"));
    ASSERT_EQ(report.size(), 31u);
    EXPECT_EQ(report[0], c.nodeLine);
    for (const auto& entry : std::filesystem::directory_iterator(board())) {
      EXPECT_NE(entry.path().filename().string().back(), ' ') << entry.path();
    }
  }
}

// A configuration written for DOS names its files on drive C:. A symbolic link named C: in the
// board's folder, pointing at the folder that DOSBox mounts as C:, makes it work unchanged.
TEST_F(JobRunTest, DriveLetterThroughASymbolicLinkInTheBoardsFolder) {
#ifdef _WIN32
  GTEST_SKIP() << "on Windows C: is the drive itself: no folder can be named C:";
#endif
  const std::filesystem::path driveC = board().parent_path() / "dosbox-c";
  std::filesystem::create_directories(driveC / "BBS");
  testing::writeBytes(driveC / "BBS" / "CALLERS.LOG", kRoadLog);
  std::filesystem::create_directory_symlink(driveC, file("C:"));
  write("CALLPLOT.CFG", "Night Owl\r\nC:\\BBS\\CALLERS.LOG\r\n2\r\nc:\\bbs\\bulletin.txt\r\n");

  const JobRun run = this->run();
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(testing::readBytes(driveC / "BBS" / "BULLETIN.TXT"),
            reportGolden("road_entry_bulletin.txt"));
  EXPECT_EQ(read("SYSOP.RPT"), reportGolden("road_entry_sysop.txt"));
  EXPECT_EQ(run.commands, (Commands{{"/C", "CLS"}, {"/C", "TYPE c:\\bbs\\bulletin.txt"}}));
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "Processing C:\\BBS\\CALLERS.LOG");

  // With callstats-shell as COMSPEC, its TYPE finds the bulletin the same way.
  const JobRun shown = this->run(CALLSTATS_SHELL_BINARY);
  EXPECT_EQ(shown.status, 0) << shown.out;
  EXPECT_NE(shown.out.find("Call Statistics Graph for Night Owl, representing  1  Calls\r\n"),
            std::string::npos)
      << shown.out;
}

struct ErrorCase {
  const char* name;
  std::function<void(const JobFixture&)> prepare;
  int code;
  Location location;
  // Whether the screen was cleared and row 1 written before the error.
  bool started;
  // The SYSOP.RPT expected afterwards; nullptr when there is none.
  const char* sysopGolden;
  // The bulletin expected afterwards; nullptr when there is none.
  const char* bulletinGolden = nullptr;
  // COMSPEC for the run: "" for the recording script, "-" for none.
  const char* comspec = "";
};

void setUpBoard(const JobFixture& job, const std::string& config, const std::string& log) {
  job.write("CALLPLOT.CFG", config);
  job.write("CALLERS.LOG", log);
}

TEST_F(JobRunTest, ErrorsEndTheRunWithTheirCodeAsExitStatus) {
  std::string manyEntries;
  for (int i = 0; i < 32768; ++i) manyEntries += entryLine("08:15") + "\r\n";
  const ErrorCase cases[] = {
      {"missing CALLPLOT.CFG", [](const JobFixture&) {}, 53, loc::kConfigOpen, false, nullptr},
      {"three-line configuration",
       [](const JobFixture& j) { setUpBoard(j, "Night Owl\r\nCALLERS.LOG\r\n2\r\n", kRoadLog); },
       62, loc::kConfigBulletin, false, nullptr},
      {"missing caller log", [](const JobFixture& j) { j.write("CALLPLOT.CFG", kConfig); }, 53,
       loc::kLogOpen, true, nullptr},
      {"unnamed caller log",
       [](const JobFixture& j) {
         setUpBoard(j, "Night Owl\r\n\r\n2\r\nBULLETIN.TXT\r\n", kRoadLog);
       },
       64, loc::kLogOpen, true, nullptr},
      {"last log line without a line end",
       [](const JobFixture& j) { setUpBoard(j, kConfig, kRoadLog + entryLine("15:00")); }, 62,
       loc::kLogRead, true, nullptr},
      {"node count 32767",
       [](const JobFixture& j) {
         setUpBoard(j, "Night Owl\r\nCALLERS.LOG\r\n32767\r\nBULLETIN.TXT\r\n", kRoadLog);
       },
       7, loc::kCreateNodeTable, false, nullptr},
      {"the 32,768th entry",
       [&manyEntries](const JobFixture& j) { setUpBoard(j, kConfig, manyEntries); }, 6,
       loc::kCallsSeen, true, nullptr},
      {"read-only SYSOP.RPT",
       [](const JobFixture& j) {
         setUpBoard(j, kConfig, kRoadLog);
         j.write("SYSOP.RPT", "old report\r\n");
         std::filesystem::permissions(j.file("SYSOP.RPT"), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::group_read |
                                                               std::filesystem::perms::others_read);
       },
       75, loc::kSysopOpen, true, nullptr},
      {"missing bulletin folder",
       [](const JobFixture& j) {
         setUpBoard(j, "Night Owl\r\nCALLERS.LOG\r\n2\r\nNOFOLDER\\BULLETIN.TXT\r\n", kRoadLog);
       },
       76, loc::kBulletinOpen, true, "road_entry_sysop.txt"},
      {"no COMSPEC", [](const JobFixture& j) { setUpBoard(j, kConfig, kRoadLog); }, 5,
       loc::kRunClear, true, "road_entry_sysop.txt", "road_entry_bulletin.txt", "-"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::makeRemovable(board());
    std::filesystem::remove_all(board());
    std::filesystem::create_directories(board());
    c.prepare(*this);
    const JobRun run = this->run(c.comspec);
    EXPECT_EQ(run.status, c.code) << run.out;
    // The message stands alone on the last row that the run wrote.
    const std::string expected = message(c.code, c.location) + "\n";
    ASSERT_GE(run.out.size(), expected.size()) << run.out;
    EXPECT_EQ(run.out.substr(run.out.size() - expected.size()), expected) << run.out;
    EXPECT_EQ(run.out.rfind("Processing", 0) == 0, c.started) << run.out;
    if (!c.started) {
      EXPECT_EQ(run.out, expected);
    }
    EXPECT_TRUE(run.commands.empty());
    // One hint on standard error, naming the error as the message does.
    const std::string tail = "(error " + std::to_string(c.code) + " at " +
                             std::to_string(c.location) + "; " + testing::kHintReference + "\n";
    EXPECT_EQ(run.err.rfind("callstats: ", 0), 0u) << run.err;
    ASSERT_GE(run.err.size(), tail.size());
    EXPECT_EQ(run.err.substr(run.err.size() - tail.size()), tail) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    if (c.code == errc::kOverflow) {
      // callsSeen reached 32767 with the entry before.
      EXPECT_NE(run.out.find("\nProcessing Call # 32767  Call at : 8 : 15 "), std::string::npos);
    }
    if (c.sysopGolden != nullptr) {
      EXPECT_EQ(read("SYSOP.RPT"), reportGolden(c.sysopGolden));
    } else if (c.code == 75) {
      EXPECT_EQ(read("SYSOP.RPT"), "old report\r\n");
    } else {
      EXPECT_FALSE(exists("SYSOP.RPT"));
    }
    if (c.bulletinGolden != nullptr) {
      EXPECT_EQ(read("BULLETIN.TXT"), reportGolden(c.bulletinGolden));
    } else {
      EXPECT_FALSE(exists("BULLETIN.TXT"));
    }
  }
}

// callstats-shell as the program finds it beside itself (on Windows by the name Wine gives it).
std::string shellBesideTheProgram() {
#ifdef _WIN32
  return std::filesystem::path(CALLSTATS_SHELL_BINARY).make_preferred().string();
#else
  return std::filesystem::canonical(CALLSTATS_SHELL_PROGRAM_FILE).string();
#endif
}

// The hint in full for the mistakes a sysop makes most, with the board's folder in it.
TEST_F(JobRunTest, HintSaysWhatFailedOnWhichFile) {
  const struct {
    const char* name;
    std::function<void(const JobFixture&)> prepare;
    const char* comspec;
    std::string hint;         // behind "callstats: ", {board} for the board's folder, {shell} for
                              // callstats-shell beside the program, {where} for where COMSPEC is
                              // set, {see} for the reference
    bool startFails = false;  // COMSPEC cannot be started: unseen under emulation
  } cases[] = {
      {"missing CALLPLOT.CFG", [](const JobFixture&) {}, "",
       "CALLPLOT.CFG not found in {board}; start callstats in the board's folder, or name that "
       "folder with -C DIR (error 53 at 10; {see}"},
      {"a log being written",
       [](const JobFixture& j) { setUpBoard(j, kConfig, kRoadLog + entryLine("15:00")); }, "",
       "the caller log CALLERS.LOG in {board} ends in a line without a line end; the board may "
       "still be writing the log, or the log was cut short: run callstats once the board has "
       "closed the log (a later time for the nightly run), or end the log's last line with a "
       "line end (error 62 at 41; {see}"},
      {"no COMSPEC", [](const JobFixture& j) { setUpBoard(j, kConfig, kRoadLog); }, "-",
       "run \"CLS\" through COMSPEC: COMSPEC is not set; set COMSPEC to the command interpreter "
       "that shows the bulletin, {shell}, where the run is started ({where}) (error 5 at 30; "
       "{see}"},
      {"COMSPEC without its path", [](const JobFixture& j) { setUpBoard(j, kConfig, kRoadLog); },
       "callstats-shell",
       "the command interpreter callstats-shell (COMSPEC) not found in {board}: COMSPEC must be "
       "its full path, there is no PATH search; set COMSPEC to {shell} (error 53 at 30; {see}",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.startFails && testing::kSpawnFailuresUnseen) continue;
    std::filesystem::remove_all(board());
    std::filesystem::create_directories(board());
    c.prepare(*this);
    const JobRun run = this->run(c.comspec);
    std::string hint = "callstats: " + c.hint + "\n";
    const std::pair<std::string, std::string> fills[] = {
        {"{board}", std::filesystem::canonical(board()).string()},
        {"{shell}", testing::kProgramPathUnseen ? std::string("the full path of callstats-shell")
                                                : shellBesideTheProgram()},
        {"{see}", testing::kHintReference},
#ifdef _WIN32
        {"{where}", "the task file, or set in the Command Prompt"},
#else
        {"{where}", "the crontab line, or the service unit's Environment="},
#endif
    };
    for (const auto& [name, value] : fills) {
      if (const std::size_t at = hint.find(name); at != std::string::npos) {
        hint.replace(at, name.size(), value);
      }
    }
    EXPECT_EQ(run.err, hint);
    // The screen is as it was: the message is the last row of the log.
    EXPECT_EQ(run.out.find("callstats:"), std::string::npos);
  }
}

TEST_F(JobRunTest, LongerOldSysopReportIsReplacedWhole) {
  setUpBoard(*this, kConfig, kRoadLog);
  write("SYSOP.RPT", std::string(20000, 'x'));
  write("BULLETIN.TXT", std::string(20000, 'y'));
  const JobRun run = this->run();
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(read("SYSOP.RPT"), reportGolden("road_entry_sysop.txt"));
  EXPECT_EQ(read("BULLETIN.TXT"), reportGolden("road_entry_bulletin.txt"));
}

}  // namespace
}  // namespace callstats

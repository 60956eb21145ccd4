#include "run/program.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <deque>
#include <functional>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/fake_file_system.h"
#include "textio/core/locations.h"

namespace callstats {
namespace {

using testing::FakeFileSystem;

// Records what the program asks of the screen, and what the console showed at the end.
class RecordingScreen : public ScreenBackend {
 public:
  std::vector<std::string> events;
  // The break key is pressed when the console asks for the n-th time (0: never).
  int breakAtAsk = 0;
  int asks = 0;
  std::vector<std::string> finalRows;
  CursorPosition finalCursor;
  // What breakRequestFlag gives.
  const volatile std::sig_atomic_t* requestFlag = nullptr;
  // The break key is pressed once `fs` has made this many reads (0: never).
  const FakeFileSystem* fs = nullptr;
  std::size_t breakAfterReads = 0;

  void cleared() override { events.push_back("cleared"); }
  bool takeBreakRequest() override {
    if (breakAfterReads != 0 && fs->readRequests.size() >= breakAfterReads) {
      breakAfterReads = 0;
      return true;
    }
    return ++asks == breakAtAsk;
  }
  const volatile std::sig_atomic_t* breakRequestFlag() const override { return requestFlag; }
  void beforeCommand(const Console&) override { events.push_back("before command"); }
  void afterCommand() override { events.push_back("after command"); }
  void finish(const Console& console) override {
    events.push_back("finish");
    for (int16_t row = 1; row <= kScreenRows; ++row) {
      finalRows.emplace_back(console.rowText(row));
    }
    finalCursor = console.cursor();
  }
};

class RecordingLauncher : public ProcessLauncher {
 public:
  struct Call {
    std::string program;
    std::vector<std::string> arguments;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  OsStatus result = OsStatus::ok();
  std::vector<std::string>* events = nullptr;
  // Thrown instead of running a command, when set.
  std::function<void()> fault;

  OsStatus runAndWait(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>&) override {
    if (fault) fault();
    calls.push_back({program, arguments});
    if (events != nullptr) events->push_back("command");
    return result;
  }
};

// A log line with one entry at `time` on node 1 at 2400 baud.
std::string entryLine(std::string_view time) {
  std::string line = "Ann Smith called at " + std::string(time) + " on 03-11-91";
  line.resize(10 + 42, ' ');
  return line + "1 at 2400 baud";
}

const std::string kConfig = "Night Owl\r\nCALLERS.LOG\r\n2\r\nBULLETIN.TXT\r\n";

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() {
    launcher.events = &screen.events;
    fs.files["CALLPLOT.CFG"] = kConfig;
    fs.files["CALLERS.LOG"] = entryLine("14:05") + "\r\n" + entryLine("09:40") + "\r\n";
  }

  int run(CursorPosition start = {1, 1}, int16_t width = 80) {
    ProgramServices services{fs,
                             memory,
                             screen,
                             width,
                             start,
                             [this] { screen.events.push_back("take over"); },
                             launcher,
                             {"PATH=/bin", "COMSPEC=/bin/shell"},
                             [this](std::string_view hint) { hints.emplace_back(hint); },
                             [] { return std::string("/srv/bbs"); }};
    return runProgram(services);
  }
  std::string row(int16_t r) const { return screen.finalRows.at(r - 1); }
  static std::string padded(std::string text, std::size_t width = 80) {
    text.resize(width, ' ');
    return text;
  }

  FakeFileSystem fs;
  RunMemory memory;
  RecordingScreen screen;
  RecordingLauncher launcher;
  std::vector<std::string> hints;
};

TEST_F(ProgramTest, NormalRunEndsWithStatusZeroAndTheScreenGivenBackAtRow4) {
  EXPECT_EQ(run(), kExitNormal);
  EXPECT_EQ(launcher.calls,
            (std::vector<RecordingLauncher::Call>{{"/bin/shell", {"/C", "CLS"}},
                                                  {"/bin/shell", {"/C", "TYPE BULLETIN.TXT"}}}));
  EXPECT_EQ(screen.events, (std::vector<std::string>{"take over", "cleared", "before command",
                                                     "command", "after command", "before command",
                                                     "command", "after command", "finish"}));
  EXPECT_EQ(row(1), padded("Processing CALLERS.LOG"));
  EXPECT_EQ(row(3), padded("PROCESSING COMPLETE - CREATING BULLETIN"));
  EXPECT_EQ(screen.finalCursor, (CursorPosition{4, 1}));
  EXPECT_EQ(fs.files["SYSOP.RPT"].size(), 31u * 2 + 38 + 17 + 5 * 20 + 24 * 46);
  EXPECT_EQ(fs.openHandles(), 0u);
}

// A caller-log path that does not fit behind "Processing " starts on row 2, where the first
// progress line then writes over its start.
TEST_F(ProgramTest, LongCallerLogPathStartsOnRow2) {
  const std::string path = "LOGS/" + std::string(70, 'A');
  fs.files["CALLPLOT.CFG"] = "Night Owl\r\n" + path + "\r\n2\r\nBULLETIN.TXT\r\n";
  fs.files[path] = entryLine("14:05") + "\r\n";
  EXPECT_EQ(run(), kExitNormal);
  const std::string progress = "Processing Call # 1  Call at : 14 : 5  at  2400  baud on Node 1 ";
  EXPECT_EQ(row(1), padded("Processing "));
  EXPECT_EQ(row(2), padded(progress + path.substr(progress.size())));
  EXPECT_EQ(row(3), padded("PROCESSING COMPLETE - CREATING BULLETIN"));
  EXPECT_EQ(screen.finalCursor, (CursorPosition{4, 1}));
}

TEST_F(ProgramTest, TooBigToFitIsWrittenAtTheCursorAndEndsWithStatus7) {
  // The text space is asked for first; the file buffer second. Either missing refuses the run.
  for (int failingRequest : {1, 2}) {
    SCOPED_TRACE(failingRequest);
    int requests = 0;
    RunMemory tight(
        [&](std::size_t size) {
          return ++requests == failingRequest ? nullptr : std::malloc(size);
        },
        [](void* p) { std::free(p); });
    RecordingScreen tooBigScreen;
    ProgramServices services{fs,           tight,
                             tooBigScreen, 80,
                             {5, 11},      [&] { tooBigScreen.events.push_back("take over"); },
                             launcher,     {"COMSPEC=/bin/shell"}};
    EXPECT_EQ(runProgram(services), kExitTooBig);
    // Nothing was set up: no screen take-over, no file, no command.
    EXPECT_EQ(tooBigScreen.events, std::vector<std::string>{"finish"});
    EXPECT_EQ(fs.opens, 0);
    EXPECT_TRUE(launcher.calls.empty());
    EXPECT_EQ(tooBigScreen.finalRows.at(4),
              padded(std::string(10, ' ') + "Program too big to fit in memory"));
    EXPECT_EQ(tooBigScreen.finalCursor, (CursorPosition{5, 43}));
  }
}

struct ErrorCase {
  const char* name;
  std::string config;
  std::string log;
  int16_t code;
  Location location;
  // The row on which the message stands (the start cursor is row 1).
  int16_t messageRow;
};

// A run-time error: a line end, the message, no line end; the open file closed; exit status
// the error's code.
TEST_F(ProgramTest, ReportedErrorsGiveTheirCodeAsExitStatus) {
  const ErrorCase cases[] = {
      {"missing configuration", "", "", errc::kFileNotFound, loc::kConfigOpen, 2},
      {"three-line configuration", "Night Owl\r\nCALLERS.LOG\r\n2\r\n", "", errc::kInputPastEnd,
       loc::kConfigBulletin, 2},
      // The progress line on row 2 ends with a line end, so row 3 stays empty above the message.
      {"last line without a line end", kConfig, "called at 14:05\r\nx", errc::kInputPastEnd,
       loc::kLogRead, 4},
      {"node count 32767", "N\r\nCALLERS.LOG\r\n32767\r\nB\r\n", "", errc::kOutOfMemory,
       loc::kCreateNodeTable, 2},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs.files.clear();
    if (!c.config.empty()) fs.files["CALLPLOT.CFG"] = c.config;
    fs.files["CALLERS.LOG"] = c.log;
    screen = RecordingScreen{};
    launcher.calls.clear();

    EXPECT_EQ(run(), c.code);
    const std::string message =
        "Error " + std::to_string(c.code) + "  at pgm-ctr: " + std::to_string(c.location) + " ";
    EXPECT_EQ(row(c.messageRow), padded(message));
    EXPECT_EQ(screen.finalCursor,
              (CursorPosition{c.messageRow, static_cast<int16_t>(message.size() + 1)}));
    EXPECT_EQ(row(c.messageRow - 1), padded(""));
    EXPECT_EQ(row(c.messageRow + 1), padded(""));
    EXPECT_EQ(fs.openHandles(), 0u);
    EXPECT_TRUE(launcher.calls.empty());
    EXPECT_FALSE(fs.files.contains("SYSOP.RPT"));
  }
}

// Anything the program did not foresee (out of memory in a container, any other exception) is
// reported as an internal error with a location of its own, and the end steps still run: the
// screen is given back at the console's cursor, no file stays open.
TEST_F(ProgramTest, UnforeseenFailureIsAnInternalErrorWithTheEndSteps) {
  const std::vector<std::function<void()>> faults = {
      [] { throw std::bad_alloc(); },
      [] { throw std::runtime_error("unforeseen"); },
      [] { throw 42; },
  };
  for (std::size_t i = 0; i < faults.size(); ++i) {
    SCOPED_TRACE(i);
    screen = RecordingScreen{};
    launcher.fault = faults[i];
    EXPECT_EQ(run(), errc::kInternalError);
    EXPECT_EQ(row(3), padded("PROCESSING COMPLETE - CREATING BULLETIN"));
    const std::string message =
        "Error 51  at pgm-ctr: " + std::to_string(loc::kUnforeseenFailure) + " ";
    EXPECT_EQ(row(5), padded(message));
    EXPECT_EQ(screen.finalCursor, (CursorPosition{5, static_cast<int16_t>(message.size() + 1)}));
    // The screen was taken back from the command before the report.
    const std::vector<std::string> end(screen.events.end() - 3, screen.events.end());
    EXPECT_EQ(end, (std::vector<std::string>{"before command", "after command", "finish"}));
    EXPECT_EQ(fs.openHandles(), 0u);
    EXPECT_FALSE(fs.files["BULLETIN.TXT"].empty()) << "the reports were written before";
  }
}

TEST_F(ProgramTest, MessageHasNoFitRuleAndRunsOnIntoTheNextRow) {
  fs.files.clear();
  EXPECT_EQ(run({1, 1}, 20), errc::kFileNotFound);
  EXPECT_EQ(row(2), "Error 53  at pgm-ctr");
  EXPECT_EQ(row(3), padded(": 10 ", 20));
  EXPECT_EQ(screen.finalCursor, (CursorPosition{3, 6}));
}

TEST_F(ProgramTest, FailedWriteLeavesWhatWasWrittenAndClosesTheFile) {
  // Line 1 of SYSOP.RPT is five items; the disk takes the first two.
  fs.diskRoom = std::string("Node 1 calls :  2 ").size();
  EXPECT_EQ(run(), errc::kDiskFull);
  EXPECT_EQ(fs.files["SYSOP.RPT"], "Node 1 calls :  2 ");
  EXPECT_EQ(fs.openHandles(), 0u);
  EXPECT_FALSE(fs.files.contains("BULLETIN.TXT"));
}

// A log cut under the run (rotated by truncation) is not counted as if it were whole: the run
// ends with error 57 at the read that found the early end, and no report is written.
TEST_F(ProgramTest, LogThatShrinksWhileReadEndsWithError57) {
  const std::string first = entryLine("14:05") + "\r\n";
  fs.files["CALLERS.LOG"] = first + entryLine("09:40") + "\r\n" + entryLine("10:10") + "\r\n";
  fs.cutAfterOpen["CALLERS.LOG"] = first.size() + 20;
  EXPECT_EQ(run(), errc::kDeviceIoError);
  EXPECT_EQ(row(2).substr(0, 20), "Processing Call # 1 ");
  EXPECT_EQ(row(4), padded("Error 57  at pgm-ctr: " + std::to_string(loc::kLogRead) + " "));
  EXPECT_FALSE(fs.files.contains("SYSOP.RPT"));
  EXPECT_TRUE(launcher.calls.empty());
  EXPECT_EQ(fs.openHandles(), 0u);
}

// A report whose close fails (a deferred write the system could not make) ends the run at that
// close's own location; the file keeps what the system took. The configuration's and the log's
// closes come first and may fail without effect.
TEST_F(ProgramTest, FailedCloseOfAReportEndsTheRunAtItsLocation) {
  const OsStatus ok = OsStatus::ok();
  const OsStatus fault = OsStatus::failure(errc::kDeviceIoError);
  struct Case {
    std::deque<OsStatus> closes;
    int16_t code;
    Location location;
    bool bulletinWritten;
  };
  const Case cases[] = {
      {{fault, fault, OsStatus::shortWrite()}, errc::kDiskFull, loc::kSysopClose, false},
      {{ok, ok, ok, fault}, errc::kDeviceIoError, loc::kBulletinClose, true},
  };
  for (const Case& c : cases) {
    fs.files.erase("SYSOP.RPT");
    fs.files.erase("BULLETIN.TXT");
    fs.closeFaults = c.closes;
    screen = RecordingScreen{};
    launcher.calls.clear();
    EXPECT_EQ(run(), c.code);
    EXPECT_EQ(row(5), padded("Error " + std::to_string(c.code) +
                             "  at pgm-ctr: " + std::to_string(c.location) + " "));
    EXPECT_EQ(fs.files["SYSOP.RPT"].size(), 31u * 2 + 38 + 17 + 5 * 20 + 24 * 46);
    EXPECT_EQ(fs.files.contains("BULLETIN.TXT"), c.bulletinWritten);
    EXPECT_TRUE(launcher.calls.empty());
    EXPECT_EQ(fs.openHandles(), 0u);
  }
}

TEST_F(ProgramTest, CommandThatCannotStartIsReported) {
  launcher.result = OsStatus::failure(errc::kFileNotFound);
  EXPECT_EQ(run(), errc::kFileNotFound);
  EXPECT_EQ(launcher.calls.size(), 1u);
  EXPECT_EQ(row(5), padded("Error 53  at pgm-ctr: " + std::to_string(loc::kRunClear) + " "));
}

// After the report on the screen, one hint for humans: what failed, in words, on which file,
// named with the settings read before the error. A run without an error gives none.
TEST_F(ProgramTest, AnErrorAndOnlyAnErrorGivesOneHint) {
#ifdef _WIN32
  const std::string kSee = "see README.md beside callstats.exe)";
#else
  const std::string kSee = "see callstats(1))";
#endif
  struct Case {
    const char* name;
    std::string config;  // empty: no CALLPLOT.CFG
    std::string log;
    OsStatus launch;
    int16_t code;
    std::string hint;
  };
  const std::string good = entryLine("14:05") + "\r\n";
  const Case cases[] = {
      {"a normal run", kConfig, good, OsStatus::ok(), 0, ""},
      {"missing configuration", "", good, OsStatus::ok(), errc::kFileNotFound,
       "callstats: CALLPLOT.CFG not found in /srv/bbs; start callstats in the board's folder, or "
       "name that folder with -C DIR (error 53 at 10; " +
           kSee},
      {"last line without a line end", "Night Owl\r\nLOGS\\NIGHT.LOG\r\n2\r\nB.TXT\r\n", good + "x",
       OsStatus::ok(), errc::kInputPastEnd,
       "callstats: the caller log LOGS\\NIGHT.LOG in /srv/bbs ends in a line without a line end; "
       "the board may still be writing the log, or the log was cut short: run callstats once the "
       "board has closed the log (a later time for the nightly run), or end the log's last line "
       "with a line end (error 62 at 41; " +
           kSee},
      {"an interpreter that is not there", kConfig, good, OsStatus::failure(errc::kFileNotFound),
       errc::kFileNotFound,
       "callstats: the command interpreter /bin/shell (COMSPEC) not found; set COMSPEC to the full "
       "path of callstats-shell (error 53 at 30; " +
           kSee},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs.files.clear();
    if (!c.config.empty()) fs.files["CALLPLOT.CFG"] = c.config;
    fs.files["CALLERS.LOG"] = c.log;
    fs.files["LOGS\\NIGHT.LOG"] = c.log;
    launcher.result = c.launch;
    hints.clear();
    screen = RecordingScreen{};
    EXPECT_EQ(run(), c.code);
    EXPECT_EQ(hints,
              c.hint.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.hint});
  }
  // A break is a normal end: no hint either.
  screen = RecordingScreen{};
  screen.breakAtAsk = 4;
  hints.clear();
  EXPECT_EQ(run(), kExitNormal);
  EXPECT_TRUE(hints.empty());
}

TEST_F(ProgramTest, BreakEndsTheRunLikeItsNormalEnd) {
  // Asked at every text and number: the 4th ask is the progress line's first number, while the
  // caller log is open.
  screen.breakAtAsk = 4;
  EXPECT_EQ(run(), kExitNormal);
  EXPECT_EQ(row(2), padded("Processing Call #"));
  EXPECT_EQ(row(3), padded(""));
  EXPECT_EQ(screen.events.back(), "finish");
  EXPECT_EQ(fs.openHandles(), 0u);
  EXPECT_TRUE(launcher.calls.empty());
  EXPECT_FALSE(fs.files.contains("SYSOP.RPT"));
}

// "KYBD:" as the caller log, part of a line typed, then the break key: it interrupts the waiting
// read, and the run ends there like its normal end, as at any other break.
TEST_F(ProgramTest, BreakDuringAWaitingKeyboardReadEndsTheRunAtOnce) {
  fs.files["CALLPLOT.CFG"] = "Night Owl\r\nKYBD:\r\n2\r\nBULLETIN.TXT\r\n";
  fs.files["<keyboard>"] = "Ann Smi";
  // The configuration's read, the keyboard's first read (what was typed), then the break.
  fs.readFaults = {OsStatus::ok(), OsStatus::ok(), OsStatus::interrupted()};
  screen.breakAtAsk = 3;  // "Processing ", the path, then the test the interrupted read makes
  EXPECT_EQ(run(), kExitNormal);
  EXPECT_EQ(row(1), padded("Processing KYBD:"));
  EXPECT_EQ(row(2), padded(""));
  EXPECT_TRUE(launcher.calls.empty());
  EXPECT_FALSE(fs.files.contains("SYSOP.RPT"));
  EXPECT_EQ(fs.openHandles(), 0u);
}

// A break pressed while a long stretch of the log without entries is read ends the run at the
// next block, not at the next entry: here there is none, and the log's last line has no line end
// (error 62 at its end).
TEST_F(ProgramTest, BreakDuringAStretchWithoutEntriesEndsTheRunAtTheNextBlock) {
  std::string log = entryLine("14:05") + "\r\n";
  for (int line = 0; line < 2000; ++line) log += "   Read 39 messages in conference MODEMS\r\n";
  fs.files["CALLERS.LOG"] = log + "Ann Smith logged on";
  fs.readChunk = 4096;
  volatile std::sig_atomic_t raised = 1;
  screen.requestFlag = &raised;
  screen.fs = &fs;
  screen.breakAfterReads = 6;  // the configuration's reads, then a few of the log's
  EXPECT_EQ(run(), kExitNormal);
  EXPECT_TRUE(hints.empty());
  EXPECT_EQ(row(2).rfind("Processing Call # 1 ", 0), 0u) << row(2);
  EXPECT_LT(fs.readRequests.size(), log.size() / fs.readChunk);
  EXPECT_TRUE(launcher.calls.empty());
  EXPECT_FALSE(fs.files.contains("SYSOP.RPT"));
  EXPECT_EQ(fs.openHandles(), 0u);
}

// The reads of the run watch the screen's request flag, so that a read waiting for input comes
// back at a break noted before it began; the file system has it only while the run reads.
TEST_F(ProgramTest, ReadsWatchTheScreensRequestFlag) {
  volatile std::sig_atomic_t flag = 0;
  screen.requestFlag = &flag;
  EXPECT_EQ(run(), kExitNormal);
  using Flags = std::set<const volatile std::sig_atomic_t*>;
  EXPECT_EQ(fs.requestFlagsAtReads, Flags{&flag});
  EXPECT_EQ(fs.requestFlag, nullptr);
}

}  // namespace
}  // namespace callstats

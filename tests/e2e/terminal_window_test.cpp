// Real runs in the terminal windows people use (tmux): taller and wider than 80x25, resized while
// the scan runs, stopped with Ctrl+Z and continued with fg. The caller log is a FIFO that the test
// feeds, so each change of the window falls in the middle of the run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_dir.h"
#include "terminal_support.h"
#include "textio/core/locations.h"
#include "textio/core/run_time_error.h"

namespace callstats {
namespace {

using testing::readBytes;
using testing::ScratchDir;
using testing::shellQuoted;
using testing::TmuxSession;
using testing::writeBytes;

const std::string kConfig = "Window Board\r\nCALLERS.LOG\r\n2\r\nBULL.TXT\r\n";

// One call entry: the hour and minute behind the marker, the node on place 42, the speed on 47.
std::string entry(int call) {
  const int hour = call * 7 % 24;
  const int minute = call * 13 % 60;
  const auto twoDigits = [](int n) { return std::string(1, '0' + n / 10) + char('0' + n % 10); };
  std::string line =
      "Ann Smith called at " + twoDigits(hour) + ":" + twoDigits(minute) + " on 03-11-91";
  line.resize(10 + 42, ' ');
  line += std::to_string(call % 3) + " at " + (call % 2 == 0 ? "2400" : "300 ") + " baud\r\n";
  return line;
}

std::string entries(int from, int to) {
  std::string lines;
  for (int call = from; call <= to; ++call) lines += entry(call);
  return lines;
}

bool rowsContain(const std::vector<std::string>& rows, const std::string& text) {
  for (const std::string& row : rows) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

class TerminalWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    writeBytes(dir.path() / "CALLPLOT.CFG", kConfig);
  }

  std::string runCommand() const {
    return "COMSPEC=/bin/true " + shellQuoted(CALLSTATS_BINARY) + "; echo $? > " +
           shellQuoted((dir.path() / "status").string());
  }

  // Waits up to 10 seconds for `done`, polling the pane.
  static bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  void waitForEnd() {
    ASSERT_TRUE(TmuxSession::waitForFile(dir.path() / "status")) << "the run did not end";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(readBytes(dir.path() / "status"), "0\n");
  }

  // The caller log as a FIFO, held open for writing by the test (so its open never blocks) and
  // by nobody else (so its close ends the log).
  int openLogFifo() {
    const std::filesystem::path fifo = dir.path() / "CALLERS.LOG";
    EXPECT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    return open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  }

  static void feed(int fd, const std::string& bytes) {
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Rows 1 to 25 of an undisturbed 80x25 run on `log`, in a board folder of its own.
  static std::vector<std::string> undisturbedRows(const std::string& log) {
    ScratchDir board;
    writeBytes(board.path() / "CALLPLOT.CFG", kConfig);
    writeBytes(board.path() / "CALLERS.LOG", log);
    TmuxSession tmux(
        "undisturbed",
        "COMSPEC=/bin/true " + shellQuoted(CALLSTATS_BINARY) + "; touch ended; sleep 30",
        board.path());
    EXPECT_TRUE(TmuxSession::waitForFile(board.path() / "ended"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return tmux.rows();
  }

  ScratchDir dir;
};

// A window of 132x43 that holds a shell's earlier output: the run clears it whole and shows the
// console at the top left, nothing of the old output below row 25 stays.
TEST_F(TerminalWindowTest, TallWindowShowsTheConsoleAndNothingElse) {
  writeBytes(dir.path() / "CALLERS.LOG", entries(1, 40));
  const std::string oldOutput = "for i in $(seq 1 41); do echo old output $i; done; ";
  TmuxSession tmux("tall", oldOutput + runCommand() + "; sleep 30", dir.path(), 132, 43);
  waitForEnd();
  const std::vector<std::string> rows = tmux.rows();
  ASSERT_EQ(rows.size(), 43u);
  EXPECT_EQ(rows[0], "Processing CALLERS.LOG");
  EXPECT_EQ(rows[1].rfind("Processing Call # 40 ", 0), 0u) << rows[1];
  EXPECT_EQ(rows[2], "PROCESSING COMPLETE - CREATING BULLETIN");
  for (int row = 4; row <= 43; ++row) EXPECT_EQ(rows[row - 1], "") << row;
  EXPECT_EQ(tmux.cursor(), "4,1 shown");
}

// An early error in a tall window lands on the row below the terminal's cursor (row 42 of 43),
// as plain text: the earlier output above it stays where it is. (The hint on standard error goes
// to a file, so the screen is the program's alone.)
TEST_F(TerminalWindowTest, EarlyErrorInATallWindowStandsBelowTheTerminalsCursor) {
  std::filesystem::remove(dir.path() / "CALLPLOT.CFG");
  const std::string oldOutput = "for i in $(seq 1 41); do echo old output $i; done; ";
  TmuxSession tmux("tallerror",
                   oldOutput + "env -u COMSPEC " + shellQuoted(CALLSTATS_BINARY) +
                       " 2>hint; echo $? > " + shellQuoted((dir.path() / "status").string()) +
                       "; sleep 30",
                   dir.path(), 132, 43);
  ASSERT_TRUE(TmuxSession::waitForFile(dir.path() / "status"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(readBytes(dir.path() / "status"), std::to_string(errc::kFileNotFound) + "\n");
  const std::vector<std::string> rows = tmux.rows();
  const std::string message = "Error " + std::to_string(errc::kFileNotFound) +
                              "  at pgm-ctr: " + std::to_string(loc::kConfigOpen);
  EXPECT_EQ(rows[0], "old output 1");
  EXPECT_EQ(rows[40], "old output 41");
  EXPECT_EQ(rows[41], "");  // the terminal's cursor stood here
  EXPECT_EQ(rows[42], message);
  EXPECT_EQ(tmux.cursor(), "43," + std::to_string(message.size() + 2) + " shown");
}

// The window narrowed below the progress line's width and widened back while the scan runs: once
// it is back, the screen shows exactly what an undisturbed run shows, no stale or broken text.
TEST_F(TerminalWindowTest, ResizeDuringTheScanRepaints) {
  const int log = openLogFifo();
  ASSERT_GE(log, 0);
  TmuxSession tmux("resize", runCommand() + "; sleep 30", dir.path());
  feed(log, entries(1, 5));
  ASSERT_TRUE(waitFor([&] { return tmux.rows()[1].rfind("Processing Call # 4 ", 0) == 0; }))
      << tmux.rows()[1];
  tmux.resize(40, 25);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  feed(log, entries(6, 18));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::vector<std::string> narrowed = tmux.rows();
  tmux.resize(80, 25);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::vector<std::string> widened = tmux.rows();
  feed(log, entries(19, 20));
  close(log);
  waitForEnd();
  const std::vector<std::string> expected = undisturbedRows(entries(1, 20));
  EXPECT_EQ(tmux.rows(), expected);
  EXPECT_EQ(widened[0], "Processing CALLERS.LOG");
  EXPECT_EQ(widened[1].rfind("Processing Call # 17 ", 0), 0u) << widened[1];
  for (int row = 3; row <= 25; ++row) EXPECT_EQ(widened[row - 1], "") << row;
  // While narrow: what fits of the same rows, nothing else.
  std::string progress = undisturbedRows(entries(1, 17))[1].substr(0, 40);
  while (!progress.empty() && progress.back() == ' ') progress.pop_back();
  EXPECT_EQ(narrowed[0], "Processing CALLERS.LOG");
  EXPECT_EQ(narrowed[1], progress);
  for (int row = 3; row <= 25; ++row) EXPECT_EQ(narrowed[row - 1], "") << row;
}

// Ctrl+Z in an interactive shell, then fg: the shell's lines ("Stopped", the fg command) are gone
// once the run goes on, and the end is what an undisturbed run shows.
TEST_F(TerminalWindowTest, StopAndContinueRepaintsOverTheShellsLines) {
  const int log = openLogFifo();
  ASSERT_GE(log, 0);
  TmuxSession tmux("stop", "env PS1='$ ' bash --norc --noprofile -i", dir.path());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // One job, so that the status is written once the run has really ended.
  tmux.sendKeys(shellQuoted("sh -c " + shellQuoted(runCommand())) + " Enter");
  feed(log, entries(1, 3));
  ASSERT_TRUE(waitFor([&] { return tmux.rows()[1].rfind("Processing Call # 2 ", 0) == 0; }))
      << tmux.rows()[1];
  tmux.sendKeys("C-z");
  ASSERT_TRUE(waitFor([&] { return rowsContain(tmux.rows(), "Stopped"); })) << "no stop";
  tmux.sendKeys("fg Enter");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::vector<std::string> continued = tmux.rows();
  EXPECT_FALSE(rowsContain(continued, "Stopped")) << ::testing::PrintToString(continued);
  EXPECT_EQ(continued[0], "Processing CALLERS.LOG");
  EXPECT_EQ(continued[1].rfind("Processing Call # 2 ", 0), 0u) << continued[1];
  for (int row = 3; row <= 25; ++row) EXPECT_EQ(continued[row - 1], "") << row;
  feed(log, entries(4, 6));
  close(log);
  waitForEnd();
  std::vector<std::string> rows = tmux.rows();
  const std::vector<std::string> expected = undisturbedRows(entries(1, 6));
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 3),
            std::vector<std::string>(expected.begin(), expected.begin() + 3));
  EXPECT_EQ(rows[3], "$");  // the shell's prompt at the console's cursor
  for (int row = 5; row <= 25; ++row) EXPECT_EQ(rows[row - 1], "") << row;
}

// A FIFO as the caller log that no board ever opens for writing: the open itself waits. The break
// key ends the run there (status 0, no report) and SIGTERM ends it by the signal, the terminal
// given back in both cases.
TEST_F(TerminalWindowTest, SignalWhileTheLogsOpenWaitsEndsTheRun) {
  for (const bool breakKey : {true, false}) {
    SCOPED_TRACE(breakKey ? "Ctrl+C" : "SIGTERM");
    ScratchDir board;
    writeBytes(board.path() / "CALLPLOT.CFG", kConfig);
    ASSERT_EQ(mkfifo((board.path() / "CALLERS.LOG").c_str(), 0644), 0);
    const std::filesystem::path status = board.path() / "status";
    TmuxSession tmux(breakKey ? "fifobreak" : "fifoterm",
                     "trap : INT; echo $$ > shell; COMSPEC=/bin/true " +
                         shellQuoted(CALLSTATS_BINARY) + "; echo $? > " +
                         shellQuoted(status.string()) + "; sleep 30",
                     board.path());
    ASSERT_TRUE(waitFor([&] { return tmux.rows()[0] == "Processing CALLERS.LOG"; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (breakKey) {
      tmux.sendKeys("C-c");
    } else {
      const std::string pid = testing::commandOutput(
          "pgrep -P " + readBytes(board.path() / "shell") + " -f " + shellQuoted(CALLSTATS_BINARY));
      ASSERT_FALSE(pid.empty());
      ASSERT_EQ(kill(std::stoi(pid), SIGTERM), 0);
    }
    ASSERT_TRUE(TmuxSession::waitForFile(status)) << "the open went on waiting";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(readBytes(status), breakKey ? "0\n" : std::to_string(128 + SIGTERM) + "\n");
    EXPECT_FALSE(std::filesystem::exists(board.path() / "SYSOP.RPT"));
    const std::vector<std::string> rows = tmux.rows();
    EXPECT_EQ(rows[0], "Processing CALLERS.LOG") << ::testing::PrintToString(rows);
    if (breakKey) {
      EXPECT_EQ(tmux.cursor(), "2,1 shown");
    }
  }
}

}  // namespace
}  // namespace callstats

// Signals during a real run whose caller log is fed slowly, in tmux at 80x25: the log is a FIFO or
// a pipe that the test writes an entry into every 20 ms (so the run mostly waits for input, and
// now and then reads and shows an entry), or a large sparse disk file with few entries. The break
// key ends the run as a break (status 0, no reports, no command), the ending signals end it by the
// signal with the shell's report on a row of its own; the terminal's modes are given back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/emulation.h"
#include "support/scratch_dir.h"
#include "terminal_support.h"

namespace callstats {
namespace {

using testing::readBytes;
using testing::ScratchDir;
using testing::shellQuoted;
using testing::TmuxSession;
using testing::writeBytes;

// One call entry on node 1 at 2400 baud.
const std::string kEntry = [] {
  std::string line = "Ann Smith called at 14:05 on 03-11-91";
  line.resize(10 + 42, ' ');
  return line + "1 at 2400 baud\r\n";
}();

// Writes an entry into `fd` every 20 ms, for at most 10 seconds or until it is stopped; then
// closes `fd`, which ends the log.
class SlowFeeder {
 public:
  explicit SlowFeeder(int fd)
      : thread_([this, fd] {
          for (int entry = 0; entry < 500 && !stop_; ++entry) {
            if (write(fd, kEntry.data(), kEntry.size()) != static_cast<ssize_t>(kEntry.size())) {
              break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
          close(fd);
        }) {}
  ~SlowFeeder() {
    stop_ = true;
    thread_.join();
  }
  SlowFeeder(const SlowFeeder&) = delete;
  SlowFeeder& operator=(const SlowFeeder&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// How the log reaches the run.
enum class LogKind { kDiskFile, kFifo, kPipe };

class TerminalScanSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }

  // Starts the run on a log of `kind` in the board folder, through a shell that records the
  // terminal's modes before and after it and its exit status, and waits until the scan has shown
  // an entry. A COMSPEC that would record each command it was given stands ready.
  void start(const std::string& name, LogKind kind) {
    feeder.reset();
    tmux.reset();
    dir.reset();
    dir = std::make_unique<ScratchDir>();
    logName = kind == LogKind::kPipe ? "/dev/stdin" : "CALLERS.LOG";
    writeBytes(path("CALLPLOT.CFG"), "Board\r\n" + logName + "\r\n2\r\nBULL.TXT\r\n");
    writeBytes(path("record.sh"), "#!/bin/sh\necho \"$@\" >> " + quoted("commands") + "\n");
    std::filesystem::permissions(path("record.sh"), std::filesystem::perms::owner_all);
    std::string run = "COMSPEC=" + quoted("record.sh") + " " + shellQuoted(CALLSTATS_BINARY);
    int feed = -1;
    switch (kind) {
      case LogKind::kDiskFile:
        writeSparseLog();
        break;
      case LogKind::kFifo:
        feed = openFifo("CALLERS.LOG");
        break;
      case LogKind::kPipe:
        // The writer of the pipe does not take the break key for itself.
        feed = openFifo("feed");
        run = "(trap '' INT; exec cat " + quoted("feed") + ") | " + run;
        break;
    }
    ASSERT_TRUE(kind == LogKind::kDiskFile || feed >= 0);
    // The waiting shell is not ended by the break key itself.
    tmux = std::make_unique<TmuxSession>(
        name,
        "trap : INT; stty -a > " + quoted("modes-before") + "; echo $$ > " + quoted("shell") +
            "; ulimit -c 0; " + run + "; echo $? > " + quoted("status.new") + "; stty -a > " +
            quoted("modes-after") + "; mv " + quoted("status.new") + " " + quoted("status") +
            "; sleep 30",
        dir->path());
    if (feed >= 0) feeder = std::make_unique<SlowFeeder>(feed);
    bool shown = false;
    for (int i = 0; i < 200 && !shown; ++i) {
      shown = tmux->rows()[1].rfind("Processing Call # ", 0) == 0;
      if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(shown) << "the scan showed no entry";
  }

  // Waits until the run has ended; its exit status.
  std::string endStatus() {
    if (!TmuxSession::waitForFile(path("status"))) return "the run did not end";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return readBytes(path("status"));
  }

  void expectBreakEnd() {
    EXPECT_EQ(endStatus(), "0\n");
    EXPECT_FALSE(std::filesystem::exists(path("SYSOP.RPT"))) << "the run went on to the reports";
    EXPECT_FALSE(std::filesystem::exists(path("BULL.TXT")));
    EXPECT_FALSE(std::filesystem::exists(path("commands"))) << readBytes(path("commands"));
    const std::vector<std::string> rows = tmux->rows();
    EXPECT_EQ(rows[0], "Processing " + logName);
    EXPECT_EQ(rows[1].rfind("Processing Call # ", 0), 0u) << rows[1];
    for (int row = 3; row <= 25; ++row) EXPECT_EQ(rows[row - 1], "") << row;
    expectModesGivenBack();
  }

  void expectModesGivenBack() {
    EXPECT_EQ(readBytes(path("modes-after")), readBytes(path("modes-before")));
  }

  // The pid of the run, a child of the pane's shell.
  int runPid() const {
    const std::string pid = testing::commandOutput("pgrep -P " + readBytes(path("shell")) + " -f " +
                                                   shellQuoted(CALLSTATS_BINARY));
    return pid.empty() ? -1 : std::stoi(pid);
  }

  std::filesystem::path path(const std::string& name) const { return dir->path() / name; }
  std::string quoted(const std::string& name) const { return shellQuoted(path(name).string()); }

  // A FIFO in the board folder, held open for writing by the test (so no open of it waits).
  int openFifo(const std::string& name) const {
    if (mkfifo(path(name).c_str(), 0644) != 0) return -1;
    return open(path(name).c_str(), O_RDWR | O_CLOEXEC);
  }

  // 8 GiB with an entry every 256 MiB and nothing (zeros) between: the disk holds only the
  // entries, the scan takes seconds.
  void writeSparseLog() const {
    constexpr std::int64_t kStep = std::int64_t{256} << 20;
    std::fstream log(path("CALLERS.LOG"), std::ios::out | std::ios::binary);
    for (std::int64_t at = 0; at < 32 * kStep; at += kStep) {
      log.seekp(at);
      log << kEntry;
    }
    log.seekp(32 * kStep - 2);
    log << "\r\n";
  }

  std::unique_ptr<ScratchDir> dir;
  std::unique_ptr<TmuxSession> tmux;
  std::unique_ptr<SlowFeeder> feeder;
  std::string logName;
};

// Ctrl+C while the log is fed slowly: each time the run ends at once as a break, whatever it was
// doing when the key came (waiting for input, showing an entry, or about to wait).
TEST_F(TerminalScanSignalsTest, BreakKeyEndsASlowlyFedRunAsABreak) {
  const struct {
    const char* name;
    LogKind kind;
  } cases[] = {{"disk", LogKind::kDiskFile}, {"fifo", LogKind::kFifo}, {"pipe", LogKind::kPipe}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      start(std::string("break") + c.name + std::to_string(round), c.kind);
      std::this_thread::sleep_for(std::chrono::milliseconds(100 + 70 * round));
      tmux->sendKeys("C-c");
      expectBreakEnd();
    }
  }
}

// SIGTERM, SIGHUP or SIGQUIT while the scan waits for a FIFO fed slowly: the run ends by the
// signal, and the shell's report of it ("Terminated", "Hangup", "Quit") begins at column 1 of the
// row below the progress line, which stays whole.
TEST_F(TerminalScanSignalsTest, EndingSignalLeavesTheShellsReportBelowTheProgressLine) {
  for (int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    // qemu-user writes its own line about a signal that dumps core onto the terminal.
    if (signal == SIGQUIT && testing::kEmulated) continue;
    start("end" + std::to_string(signal), LogKind::kFifo);
    const int pid = runPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, signal), 0);
    EXPECT_EQ(endStatus(), std::to_string(128 + signal) + "\n");
    feeder.reset();
    const std::vector<std::string> rows = tmux->rows();
    EXPECT_EQ(rows[0], "Processing CALLERS.LOG");
    ASSERT_EQ(rows[1].rfind("Processing Call # ", 0), 0u) << rows[1];
    EXPECT_EQ(rows[1].substr(rows[1].size() - 6), "Node 1") << "the report stands behind it";
    ASSERT_FALSE(rows[2].empty()) << "no report of the signal";
    EXPECT_NE(rows[2][0], ' ') << rows[2];
    expectModesGivenBack();
    EXPECT_FALSE(std::filesystem::exists(path("SYSOP.RPT")));
  }
}

}  // namespace
}  // namespace callstats

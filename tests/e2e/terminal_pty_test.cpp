// The screen on a terminal without tmux: a pty of a chosen size as the driver's controlling
// terminal, with keys typed ahead, late answers and signals at chosen times.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_dir.h"

namespace callstats {
namespace {

const std::string kDriver = CALLSTATS_CONSOLE_DRIVER;

class TerminalPtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    slaveName = ptsname(master);
  }
  void TearDown() override {
    if (master >= 0) close(master);
  }

  // A folder for the files a scene writes ("ready").
  testing::ScratchDir scratch;

  void setSize(int columns, int rows) {
    struct winsize size {};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
  }

  // Starts the driver in a session of its own with the pty as its controlling terminal and as
  // standard output. With `ownTerminal` false the pty is only its standard output.
  // `term` is the TERM it gets.
  pid_t startDriver(const char* scene, bool ownTerminal = true, const char* term = "xterm") {
    const std::string termEntry = std::string("TERM=") + term;
    const pid_t child = fork();
    if (child == 0) {
      setsid();
      // The scene's files go to the scratch folder; no core file from SIGQUIT.
      if (chdir(scratch.path().c_str()) != 0) _exit(126);
      struct rlimit noCore {};
      setrlimit(RLIMIT_CORE, &noCore);
      const int slave = open(slaveName.c_str(), O_RDWR | (ownTerminal ? 0 : O_NOCTTY));
      dup2(slave, 0);
      dup2(slave, 1);
      char* environment[] = {const_cast<char*>(termEntry.c_str()),
                             const_cast<char*>("LC_ALL=C.UTF-8"), nullptr};
      execle(kDriver.c_str(), kDriver.c_str(), scene, static_cast<char*>(nullptr), environment);
      _exit(127);
    }
    return child;
  }

  // The terminal's modes, seen from its side.
  struct termios modes() {
    const int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    struct termios now {};
    tcgetattr(slave, &now);
    close(slave);
    return now;
  }

  // What waits in the terminal's input for the next program (the shell), read without waiting.
  std::string waitingInput() {
    const int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    struct termios raw {};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(slave, TCSANOW, &raw);
    std::string input;
    char buffer[512];
    for (ssize_t n; (n = read(slave, buffer, sizeof buffer)) > 0;) {
      input.append(buffer, static_cast<std::size_t>(n));
    }
    close(slave);
    return input;
  }

  // Reads the pty's output until `marker` has come or the time is up.
  std::string readUntil(std::string_view marker, int timeoutMs) {
    for (int waited = 0; shown.find(marker) == std::string::npos && waited < timeoutMs;
         waited += 20) {
      struct pollfd p {
        master, POLLIN, 0
      };
      if (poll(&p, 1, 20) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      shown.append(buffer, static_cast<std::size_t>(n));
    }
    return shown;
  }

  int exitStatus(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  int master = -1;
  std::string slaveName;
  std::string shown;
};

bool sameModes(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Text before the screen's first clear goes to the terminal's own cursor as plain text: nothing is
// asked of the terminal, no mode is changed, and the width comes from the terminal.
TEST_F(TerminalPtyTest, TextBeforeTheFirstClearIsPlainAndNothingIsAsked) {
  setSize(132, 40);
  const struct termios before = modes();
  const pid_t child = startDriver("width");
  EXPECT_EQ(exitStatus(child), 0);
  readUntil("W= 132 ", 2000);
  EXPECT_EQ(shown, "W= 132 ");
  EXPECT_TRUE(sameModes(modes(), before));
}

// A terminal on a slow link answers every cursor question 800 ms late, and keys were typed before
// the start: a run asks nothing, so no answer can reach the shell, and the keys typed ahead are
// there for the shell afterwards, whole.
TEST_F(TerminalPtyTest, LateAnswersNeverReachTheShellAndTypeAheadIsKept) {
  setSize(80, 25);
  ASSERT_EQ(write(master, "echo ok", 7), 7);
  const pid_t child = startDriver("attr");
  std::thread slowTerminal([this] {
    readUntil("\x1b[?25h", 3000);
    if (shown.find("\x1b[6n") == std::string::npos) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    (void)!write(master, "\x1b[1;1R", 6);
  });
  EXPECT_EQ(exitStatus(child), 0);
  slowTerminal.join();
  EXPECT_EQ(shown.find("\x1b[6n"), std::string::npos) << "a cursor question";
  EXPECT_NE(shown.find("plain"), std::string::npos) << shown;
  EXPECT_EQ(waitingInput(), "echo ok");
}

// A terminal that never answers, and a signal 0.2 s into a run that waits in a read: the break
// key ends the run normally (the cursor shown at the console's cursor), the others end it by the
// signal (the cursor shown at column 1 below the console's text, row 6); the modes are as they
// were found in every case.
TEST_F(TerminalPtyTest, SignalDuringTheRunLeavesTheModesAsFound) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    setSize(80, 25);
    shown.clear();
    const struct termios before = modes();
    const pid_t child = startDriver("wait");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(child, signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (signal == SIGINT) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    }
    EXPECT_TRUE(sameModes(modes(), before));
    readUntil("\x1b[?25h", 2000);
    const std::string giveBack =
        signal == SIGINT ? "\x1b[r\x1b[3;7H\x1b[?25h" : "\x1b[r\x1b[6H\x1b[?25h";
    EXPECT_NE(shown.find(giveBack), std::string::npos) << shown;
  }
}

// A terminal that cannot move its cursor gets the plain log, without a single escape sequence.
TEST_F(TerminalPtyTest, DumbTerminalGetsThePlainLog) {
  setSize(80, 25);
  const pid_t child = startDriver("attr", true, "dumb");
  EXPECT_EQ(exitStatus(child), 0);
  readUntil("plain\r\n", 2000);
  EXPECT_EQ(shown, "plain\r\n");
}

}  // namespace
}  // namespace callstats

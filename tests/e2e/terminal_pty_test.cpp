// The screen's start on a terminal without tmux: a pty of a chosen size as the driver's
// controlling terminal, answering the cursor question or not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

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

  void setSize(int columns, int rows) {
    struct winsize size {};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
  }

  // Starts the driver in a session of its own with the pty as its controlling terminal and as
  // standard output. With `ownTerminal` false the pty is only its standard output.
  pid_t startDriver(const char* scene, bool ownTerminal = true) {
    const pid_t child = fork();
    if (child == 0) {
      setsid();
      const int slave = open(slaveName.c_str(), O_RDWR | (ownTerminal ? 0 : O_NOCTTY));
      dup2(slave, 0);
      dup2(slave, 1);
      execl(kDriver.c_str(), kDriver.c_str(), scene, static_cast<char*>(nullptr));
      _exit(127);
    }
    return child;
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

TEST_F(TerminalPtyTest, WidthAndStartCursorComeFromTheTerminal) {
  setSize(132, 40);
  const pid_t child = startDriver("width");
  readUntil("\x1b[6n", 5000);
  ASSERT_NE(shown.find("\x1b[6n"), std::string::npos) << "no cursor question";
  ASSERT_EQ(write(master, "\x1b[30;9R", 7), 7);  // row 30 of a taller terminal: row 25 is used
  readUntil("\x1b[?25h", 5000);
  EXPECT_EQ(exitStatus(child), 0);
  EXPECT_NE(shown.find("\x1b[?25l\x1b[1;24r"), std::string::npos);  // the take-over
  EXPECT_NE(shown.find("\x1b[25;9HW= 132 "), std::string::npos) << shown;
  // At the end: region undone, cursor shown behind the text.
  EXPECT_NE(shown.find("\x1b[r\x1b[25;16H\x1b[?25h"), std::string::npos) << shown;
}

// Much type-ahead waits before the reply, and the reply comes in two pieces: the bytes before it
// are read past, the reply is read whole, and the input holds nothing afterwards.
TEST_F(TerminalPtyTest, ReplyBehindTypeAheadIsReadWholeAndNothingIsLeft) {
  setSize(80, 25);
  const std::string typeAhead(300, 'a');
  ASSERT_EQ(write(master, typeAhead.data(), typeAhead.size()), 300);
  const pid_t child = startDriver("width");
  readUntil("\x1b[6n", 5000);
  ASSERT_NE(shown.find("\x1b[6n"), std::string::npos) << "no cursor question";
  ASSERT_EQ(write(master, "\x1b[12;", 5), 5);
  usleep(100'000);
  ASSERT_EQ(write(master, "40R", 3), 3);
  readUntil("\x1b[?25h", 5000);
  EXPECT_EQ(exitStatus(child), 0);
  EXPECT_NE(shown.find("\x1b[12;40HW= 80 "), std::string::npos) << shown;
  // What is left in the terminal's input for the next program.
  const int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  struct termios modes {};
  tcgetattr(slave, &modes);
  cfmakeraw(&modes);
  tcsetattr(slave, TCSANOW, &modes);
  struct pollfd p {
    slave, POLLIN, 0
  };
  EXPECT_EQ(poll(&p, 1, 200), 0) << "input left behind";
  close(slave);
}

TEST_F(TerminalPtyTest, NoAnswerMeansRow1Column1) {
  setSize(80, 25);
  const pid_t child = startDriver("start");
  readUntil("\x1b[?25h", 10000);  // the question times out, then the driver goes on
  EXPECT_EQ(exitStatus(child), 0);
  EXPECT_NE(shown.find("\x1b[6n"), std::string::npos);
  EXPECT_NE(shown.find("\x1b[1H<here"), std::string::npos) << shown;
}

TEST_F(TerminalPtyTest, WithoutAControllingTerminalNothingIsAsked) {
  setSize(100, 30);
  const pid_t child = startDriver("width", false);
  readUntil("\x1b[?25h", 5000);
  EXPECT_EQ(exitStatus(child), 0);
  EXPECT_EQ(shown.find("\x1b[6n"), std::string::npos);
  EXPECT_NE(shown.find("\x1b[1HW= 100 "), std::string::npos) << shown;
}

}  // namespace
}  // namespace callstats

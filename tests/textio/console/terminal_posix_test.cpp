#include "textio/console/terminal_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>

#include "textio/console/vt_screen.h"

namespace callstats {
namespace {

// Reads what is there within `timeoutMs` (stops at the first quiet poll after data came).
std::string readAvailable(int fd, int timeoutMs) {
  std::string got;
  for (;;) {
    struct pollfd p {
      fd, POLLIN, 0
    };
    const int ready = poll(&p, 1, got.empty() ? timeoutMs : 50);
    if (ready <= 0) return got;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return got;
    got.append(buffer, static_cast<std::size_t>(n));
  }
}

// Reads until `marker` has come, or 5 seconds have passed.
std::string readUntil(int fd, std::string_view marker) {
  std::string got;
  for (int round = 0; round < 100 && got.find(marker) == std::string::npos; ++round) {
    got += readAvailable(fd, 50);
  }
  return got;
}

struct Pipe {
  Pipe() {
    int fds[2];
    if (pipe(fds) == 0) {
      readFd = fds[0];
      writeFd = fds[1];
    }
  }
  ~Pipe() {
    if (readFd >= 0) close(readFd);
    if (writeFd >= 0) close(writeFd);
  }
  int readFd = -1;
  int writeFd = -1;
};

// A pseudo-terminal: `slave` is what the program sees, `master` the terminal emulator's side.
struct Pty {
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  }
  ~Pty() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
  bool echo() const {
    struct termios modes {};
    tcgetattr(slave, &modes);
    return (modes.c_lflag & ECHO) != 0;
  }
  bool canonical() const {
    struct termios modes {};
    tcgetattr(slave, &modes);
    return (modes.c_lflag & ICANON) != 0;
  }
  int master = -1;
  int slave = -1;
};

sighandler_t currentHandler(int signal) {
  struct sigaction now {};
  sigaction(signal, nullptr, &now);
  return now.sa_handler;
}

TEST(PosixTerminalPortTest, OutputWaitsForFlushBeforeStart) {
  Pipe pipe;
  PosixTerminalPort port(pipe.writeFd);
  port.write("Program too big");
  EXPECT_EQ(readAvailable(pipe.readFd, 100), "");
  port.flush();
  EXPECT_EQ(readAvailable(pipe.readFd, 1000), "Program too big");
}

TEST(PosixTerminalPortTest, StartedPortSendsPendingOutputWithoutAFlush) {
  Pipe pipe;
  PosixTerminalPort port(pipe.writeFd);
  port.start();
  port.write("Calls: ");
  port.write(" 17 ");
  // Nothing more is written: the timer sends it (within 50 ms; the bound here is generous).
  EXPECT_EQ(readUntil(pipe.readFd, "17 "), "Calls:  17 ");
  port.write("more");
  EXPECT_EQ(readUntil(pipe.readFd, "more"), "more");
  port.release();
}

TEST(PosixTerminalPortTest, LargeOutputArrivesWholeAndInOrder) {
  Pipe pipe;
  fcntl(pipe.writeFd, F_SETPIPE_SZ, 1 << 20);
  PosixTerminalPort port(pipe.writeFd);
  std::string expected;
  for (int i = 0; i < 20000; ++i) expected += "line " + std::to_string(i) + "\n";
  for (std::size_t at = 0; at < expected.size(); at += 7) port.write(expected.substr(at, 7));
  port.flush();
  std::string got;
  while (got.size() < expected.size()) {
    const std::string more = readAvailable(pipe.readFd, 1000);
    if (more.empty()) break;
    got += more;
  }
  EXPECT_EQ(got, expected);
}

// Write calls that tests script: EINTR, short writes, a failure.
struct ScriptedWrites {
  static inline int interruptions = 0;
  static inline std::size_t chunk = 0;
  static inline bool failing = false;
  static inline int calls = 0;
  static ssize_t write(int fd, const void* data, std::size_t count) {
    ++calls;
    if (failing) {
      errno = EIO;
      return -1;
    }
    if (interruptions > 0) {
      --interruptions;
      errno = EINTR;
      return -1;
    }
    return ::write(fd, data, chunk == 0 ? count : std::min(count, chunk));
  }
};

TEST(PosixTerminalPortTest, InterruptedAndShortWritesAreRetried) {
  Pipe pipe;
  ScriptedWrites::interruptions = 3;
  ScriptedWrites::chunk = 2;
  ScriptedWrites::failing = false;
  PosixTerminalPort port(pipe.writeFd, -1, &ScriptedWrites::write);
  port.write("Processing LOG");
  port.flush();
  EXPECT_EQ(readAvailable(pipe.readFd, 1000), "Processing LOG");
}

TEST(PosixTerminalPortTest, FailedWritesAreDroppedAndLaterOutputStillGoes) {
  Pipe pipe;
  ScriptedWrites::interruptions = 0;
  ScriptedWrites::chunk = 0;
  ScriptedWrites::failing = true;
  ScriptedWrites::calls = 0;
  PosixTerminalPort port(pipe.writeFd, -1, &ScriptedWrites::write);
  port.write("lost");
  port.flush();
  EXPECT_EQ(ScriptedWrites::calls, 1);  // no retry of a real failure
  ScriptedWrites::failing = false;
  port.write("kept");
  port.flush();
  EXPECT_EQ(readAvailable(pipe.readFd, 1000), "kept");
}

TEST(PosixTerminalPortTest, ClosedPipeIsNoticedByNobody) {
  Pipe pipe;
  const sighandler_t before = currentHandler(SIGPIPE);
  {
    PosixTerminalPort port(pipe.writeFd);
    port.start();
    EXPECT_EQ(currentHandler(SIGPIPE), SIG_IGN);
    close(pipe.readFd);
    pipe.readFd = -1;
    port.write("nobody reads this");
    port.flush();  // EPIPE, dropped; SIGPIPE is ignored
    port.release();
  }
  EXPECT_EQ(currentHandler(SIGPIPE), before);
}

TEST(PosixTerminalPortTest, BreakKeyIsABreakRequestOnlyWhileTheProgramRuns) {
  Pipe pipe;
  const sighandler_t before = currentHandler(SIGINT);
  PosixTerminalPort port(pipe.writeFd);
  port.start();
  EXPECT_FALSE(port.takeBreakRequest());
  raise(SIGINT);
  EXPECT_TRUE(port.takeBreakRequest());
  EXPECT_FALSE(port.takeBreakRequest());  // once per press
  port.handOver();
  raise(SIGINT);  // a command runs: not the program's business
  port.takeBack();
  EXPECT_FALSE(port.takeBreakRequest());
  port.release();
  EXPECT_EQ(currentHandler(SIGINT), before);
}

TEST(PosixTerminalPortTest, TerminalModesAroundCommandsAndAtTheEnd) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  ASSERT_TRUE(pty.echo());
  {
    PosixTerminalPort port(pty.slave, pty.slave);
    EXPECT_TRUE(pty.echo()) << "the constructor touches nothing";
    port.start();
    EXPECT_FALSE(pty.echo());
    EXPECT_FALSE(pty.canonical());
    port.handOver();
    EXPECT_TRUE(pty.echo());
    EXPECT_TRUE(pty.canonical());
    port.takeBack();
    EXPECT_FALSE(pty.echo());
    // Keys typed meanwhile are dropped on request.
    ASSERT_EQ(write(pty.master, "abc", 3), 3);
    struct pollfd typed {
      pty.slave, POLLIN, 0
    };
    ASSERT_EQ(poll(&typed, 1, 2000), 1) << "the keys did not arrive";
    port.dropWaitingKeys();
    EXPECT_EQ(readAvailable(pty.slave, 100), "");
    // The port's destructor gives everything back when release was not called.
  }
  EXPECT_TRUE(pty.echo());
  EXPECT_TRUE(pty.canonical());
}

// The program in a child process on a pty, so that it can be stopped and ended by signals: the
// changes not sent yet go out, then the region is undone and the cursor shown at the console's
// cursor, wherever the last output left the terminal's cursor.
TEST(PosixTerminalPortTest, EndBySignalShowsTheScreenAndTheCursorAtTheConsolesCursor) {
  for (int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PosixTerminalPort port(pty.slave, pty.slave);
      VtScreen screen(port, 80);
      Console console(screen, 80, {1, 1});
      port.start(&screen);
      screen.start();
      console.moveCursor(2, 1, 1);
      console.showText("pending");
      console.moveCursor(7, 3, 1);
      raise(signal);
      _exit(3);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_TRUE(pty.echo());
    EXPECT_TRUE(pty.canonical());
    const std::string shown = readAvailable(pty.master, 500);
    EXPECT_NE(shown.find("\x1b[2Hpending\x1b[r\x1b[7;3H\x1b[?25h"), std::string::npos) << shown;
  }
}

// A frame source with fixed bytes: the port's side of the signals alone.
struct FixedFrames : FrameSource {
  bool takeFrame(std::string_view& bytes) override {
    if (busy) return false;
    bytes = std::exchange(frame, {});
    return true;
  }
  std::string_view takeRestore(bool) override { return "<restore>"; }
  std::string_view reapplyBytes() const override { return "<reapply>"; }
  std::string_view frame;
  bool busy = false;
};

TEST(PosixTerminalPortTest, TimerSendsTheFrameSourcesChanges) {
  Pipe pipe;
  FixedFrames frames;
  PosixTerminalPort port(pipe.writeFd);
  port.start(&frames);
  port.write("queued ");
  frames.frame = "frame";
  port.changesPending();
  // Nothing more is done: the timer sends the queued bytes, then the frame.
  EXPECT_EQ(readUntil(pipe.readFd, "frame"), "queued frame");
  port.release();
}

// The timer runs out while the screen is in the middle of a change: the frame is not lost, it goes
// at the screen's next change.
TEST(PosixTerminalPortTest, FrameOfABusyScreenGoesAtItsNextChange) {
  Pipe pipe;
  FixedFrames frames;
  PosixTerminalPort port(pipe.writeFd);
  port.start(&frames);
  frames.frame = "frame";
  frames.busy = true;
  port.changesPending();  // arms the timer
  EXPECT_EQ(readAvailable(pipe.readFd, 200), "") << "the timer found the screen busy";
  frames.busy = false;
  port.changesPending();
  EXPECT_EQ(readAvailable(pipe.readFd, 10), "frame") << "sent at once, not 50 ms later";
  port.release();
}

TEST(PosixTerminalPortTest, StopRestoresAndContinueAppliesAgain) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  Pipe toChild;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setpgid(0, 0);  // a group of its own, so that a stop is not discarded
    PosixTerminalPort port(pty.slave, pty.slave);
    FixedFrames frames;
    port.start(&frames);
    port.write("ready");
    port.flush();
    raise(SIGTSTP);
    port.write(port.takeContinued() ? "back" : "no continue seen");
    port.flush();
    char c;
    (void)!read(toChild.readFd, &c, 1);  // until the test has looked
    port.release();
    _exit(0);
  }
  std::string shown = readUntil(pty.master, "ready");
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_TRUE(pty.echo());
  shown += readAvailable(pty.master, 200);
  EXPECT_NE(shown.find("ready<restore>"), std::string::npos) << shown;

  kill(child, SIGCONT);
  const std::string after = readUntil(pty.master, "back");
  EXPECT_NE(after.find("<reapply>"), std::string::npos) << after;
  EXPECT_NE(after.find("back"), std::string::npos);
  EXPECT_FALSE(pty.echo());
  ASSERT_EQ(write(toChild.writeFd, "x", 1), 1);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_TRUE(pty.echo());
}

}  // namespace
}  // namespace callstats

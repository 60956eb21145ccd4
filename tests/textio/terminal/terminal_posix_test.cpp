#include "textio/terminal/terminal_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "textio/terminal/vt_screen.h"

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

// The frame timer's handler only notes that a frame is due: the queued bytes go at the program's
// next poll, never from the handler, however many ticks pass.
TEST(PosixTerminalPortTest, QueuedOutputGoesAtThePollAfterTheFrameTimer) {
  Pipe pipe;
  PosixTerminalPort port(pipe.writeFd);
  port.start();
  port.takeOver();
  port.write("Calls: ");
  port.write(" 17 ");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(readAvailable(pipe.readFd, 10), "") << "sent by a signal handler";
  port.poll();
  EXPECT_EQ(readAvailable(pipe.readFd, 1000), "Calls:  17 ");
  port.write("more");
  port.poll();  // the next frame is not due yet
  std::string got = readAvailable(pipe.readFd, 10);
  for (int round = 0; round < 100 && got.empty(); ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    port.poll();
    got = readAvailable(pipe.readFd, 10);
  }
  EXPECT_EQ(got, "more");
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
  EXPECT_TRUE(port.takeBreakRequest()) << "a break before the take-over counts too";
  port.takeOver();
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

// A break key pressed while the screen changes: the screen's polls (a frame, a cell written, a
// block read) act on the other signals but leave the break noted, with the flag that callers
// look at first still raised, until the break test takes it.
TEST(PosixTerminalPortTest, BreakOutlastsThePollsBeforeTheBreakTest) {
  Pipe pipe;
  PosixTerminalPort port(pipe.writeFd);
  VtScreen screen(port, 80);
  Console console(screen, 80, {1, 1});
  port.start(&screen);
  console.clearScreen();  // takes the terminal over
  struct Step {
    const char* what;
    void (*between)(PosixTerminalPort&, Console&);
  };
  const Step steps[] = {
      {"a poll", [](PosixTerminalPort& p, Console&) { p.poll(); }},
      {"a frame",
       [](PosixTerminalPort& p, Console&) {
         std::this_thread::sleep_for(std::chrono::milliseconds(120));
         p.poll();
       }},
      {"cells written", [](PosixTerminalPort&, Console& c) { c.writeCharacters("cells"); }},
      {"a line end", [](PosixTerminalPort&, Console& c) { c.showLineEnd(); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    raise(SIGINT);
    step.between(port, console);
    ASSERT_NE(port.requestFlag(), nullptr);
    EXPECT_NE(*port.requestFlag(), 0);
    EXPECT_THROW(console.showText("after"), ProgramBreak);
    EXPECT_FALSE(port.takeBreakRequest());  // taken once
  }
  port.release();
}

// Start installs only the break key's handler; the other signals get theirs at the take-over,
// before the modes change, and lose them for a command and at the end.
TEST(PosixTerminalPortTest, TerminalModesAndHandlersAroundCommandsAndAtTheEnd) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  ASSERT_TRUE(pty.echo());
  const sighandler_t termBefore = currentHandler(SIGTERM);
  {
    PosixTerminalPort port(pty.slave, pty.slave);
    EXPECT_TRUE(pty.echo()) << "the constructor touches nothing";
    port.start();
    EXPECT_TRUE(pty.echo()) << "start touches nothing";
    EXPECT_EQ(currentHandler(SIGTERM), termBefore);
    port.takeOver();
    EXPECT_FALSE(pty.echo());
    EXPECT_FALSE(pty.canonical());
    EXPECT_NE(currentHandler(SIGTERM), termBefore);
    port.handOver();
    EXPECT_TRUE(pty.echo());
    EXPECT_TRUE(pty.canonical());
    EXPECT_EQ(currentHandler(SIGTERM), termBefore);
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
  EXPECT_EQ(currentHandler(SIGTERM), termBefore);
}

// The program in a child process on a pty, so that it can be ended by signals. The handler only
// notes the signal: the child goes on until it polls; then the changes not sent yet go out, the
// region is undone, the cursor shown at column 1 of the row below the console's text and cursor
// (where the shell's report of the signal goes), the modes restored, and the child ends by the
// signal.
TEST(PosixTerminalPortTest, EndBySignalActsAtThePollAndShowsTheCursorBelowTheConsolesText) {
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
      screen.takeOver();
      console.moveCursor(2, 1, 1);
      console.writeCharacters("pending");
      console.moveCursor(7, 3, 1);
      raise(signal);
      (void)!::write(pty.slave, "[after raise]", 13);
      port.poll();
      _exit(3);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_TRUE(pty.echo());
    EXPECT_TRUE(pty.canonical());
    const std::string shown = readAvailable(pty.master, 500);
    const std::size_t after = shown.find("[after raise]");
    const std::size_t restore = shown.find("\x1b[2Hpending\x1b[r\x1b[8H\x1b[?25h");
    ASSERT_NE(after, std::string::npos) << shown;
    ASSERT_NE(restore, std::string::npos) << shown;
    EXPECT_LT(after, restore) << "the handler wrote";
  }
}

// A frame source with fixed bytes: the port's side of the signals alone.
struct FixedFrames : FrameSource {
  std::string_view takeFrame() override { return std::exchange(frame, {}); }
  std::string_view takeRestore() override { return "<restore>"; }
  void repaint(TerminalSize size) override {
    repainted = size;
    frame = "<repaint>";
  }
  std::string_view frame;
  std::optional<TerminalSize> repainted;
};

TEST(PosixTerminalPortTest, DueFrameSendsTheQueuedBytesThenTheFrameSourcesChanges) {
  Pipe pipe;
  FixedFrames frames;
  PosixTerminalPort port(pipe.writeFd);
  port.start(&frames);
  port.takeOver();
  port.write("queued ");
  frames.frame = "frame";
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  port.poll();
  EXPECT_EQ(readAvailable(pipe.readFd, 1000), "queued frame");
  port.release();
}

// A resize is noted by its handler and repaints at the next poll, for the terminal's new size.
TEST(PosixTerminalPortTest, ResizeRepaintsForTheNewSize) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  struct winsize size {};
  size.ws_row = 43;
  size.ws_col = 132;
  ASSERT_EQ(ioctl(pty.master, TIOCSWINSZ, &size), 0);
  FixedFrames frames;
  PosixTerminalPort port(pty.slave, pty.slave);
  port.start(&frames);
  port.takeOver();
  raise(SIGWINCH);
  EXPECT_FALSE(frames.repainted) << "the handler repainted";
  port.poll();
  ASSERT_TRUE(frames.repainted);
  EXPECT_EQ(*frames.repainted, (TerminalSize{43, 132}));
  EXPECT_EQ(readAvailable(pty.master, 1000), "<repaint>");
  port.release();
}

// A signal while a read waits: no handler restarts the read, so it comes back at once and the
// program's line acts on the signal (here: ends by it, with the modes restored).
TEST(PosixTerminalPortTest, SignalEndsAWaitingReadAtOnce) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  Pipe nothing;  // never written
  Pipe ready;
  struct termios before {};
  tcgetattr(pty.slave, &before);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PosixTerminalPort port(pty.slave, pty.slave);
    FixedFrames frames;
    port.start(&frames);
    port.takeOver();
    (void)!::write(ready.writeFd, "r", 1);
    char c;
    while (::read(nothing.readFd, &c, 1) < 0 && errno == EINTR) port.poll();
    _exit(3);
  }
  char c;
  ASSERT_EQ(read(ready.readFd, &c, 1), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  struct termios after {};
  tcgetattr(pty.slave, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof before.c_cc), 0);
  EXPECT_NE(readAvailable(pty.master, 500).find("<restore>"), std::string::npos);
}

TEST(PosixTerminalPortTest, StopRestoresAndContinueRepaints) {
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
    port.takeOver();
    port.write("ready");
    port.flush();
    raise(SIGTSTP);
    port.poll();  // gives the terminal back, stops, and repaints once continued
    port.write("back");
    port.flush();
    char c;
    // Until the test has looked; the frame timer interrupts the wait.
    while (read(toChild.readFd, &c, 1) < 0 && errno == EINTR) {
    }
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
  EXPECT_NE(after.find("<repaint>back"), std::string::npos) << after;
  EXPECT_FALSE(pty.echo());
  ASSERT_EQ(write(toChild.writeFd, "x", 1), 1);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_TRUE(pty.echo());
}

}  // namespace
}  // namespace callstats

// The screen on a POSIX system: standard output, the controlling terminal's modes, the signals.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "textio/console/console.h"
#include "textio/console/screen_backend.h"
#include "textio/console/terminal_port.h"

namespace callstats {

/// The write call the port makes; tests make it fail or be interrupted.
using WriteCall = ssize_t (*)(int fd, const void* data, std::size_t count);

/// The terminal port over file descriptors. Output is buffered; it is sent at `flush`, when the
/// buffer is full, and at the latest 50 ms after the first byte or change was queued (a one-shot
/// SIGALRM timer while the port is started). A failed write is dropped; EINTR is retried.
/// Only one port can be started at a time: the signal handlers serve the started one.
class PosixTerminalPort : public TerminalPort {
 public:
  /// Output to `outputFd`. `terminalFd` is the terminal whose modes the port changes (echo off,
  /// non-canonical input) or -1 for none (a log). Neither is closed by the port.
  explicit PosixTerminalPort(int outputFd, int terminalFd = -1, WriteCall writeCall = nullptr);
  ~PosixTerminalPort() override;

  PosixTerminalPort(const PosixTerminalPort&) = delete;
  PosixTerminalPort& operator=(const PosixTerminalPort&) = delete;

  /// Takes over: terminal modes, signal handlers (SIGINT → break request, and a blocking read
  /// it interrupts comes back; SIGTERM, SIGHUP and SIGQUIT give the terminal back and then end
  /// the program by the signal; SIGTSTP gives it back, SIGCONT applies the program's settings
  /// again; SIGPIPE ignored). `frames`, when given, is asked for the changes to send when the
  /// timer runs out, and for the bytes that give the terminal back at a stop or an end by a
  /// signal.
  void start(FrameSource* frames = nullptr);
  /// True between start and release.
  bool owning() const { return state_ == kOwned || state_ == kHandedOver; }

  void write(std::string_view bytes) override;
  void flush() override;
  void changesPending() override;
  void handOver() override;
  void takeBack() override;
  void release() override;
  bool takeBreakRequest() override;
  void dropWaitingKeys() override;
  bool takeContinued() override;

  /// Called from the signal handlers only.
  void onSignal(int signal);

 private:
  enum State : int { kIdle, kOwned, kHandedOver, kReleased };

  void sendBuffered();
  /// The queued bytes, then the frame source's changes (from the program's line).
  void sendFrameNow();
  void sendAll(const char* data, std::size_t length);
  void applyProgramModes();
  void applyOriginalModes();
  void installHandlers();
  void removeHandlers();
  void armTimer();
  void disarmTimer();

  int outputFd_;
  int terminalFd_;
  WriteCall writeCall_;
  bool haveModes_ = false;
  struct termios originalModes_ {};
  struct termios programModes_ {};
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  FrameSource* frames_ = nullptr;
  volatile sig_atomic_t state_ = kIdle;
  volatile sig_atomic_t inWrite_ = 0;
  volatile sig_atomic_t flushDue_ = 0;
  volatile sig_atomic_t timerArmed_ = 0;
  volatile sig_atomic_t breakRequests_ = 0;
  volatile sig_atomic_t continued_ = 0;
  struct sigaction saved_[8]{};
};

/// The program's screen: standard output as a terminal (VtScreen) or as a log (PlainLogScreen).
class PosixScreen {
 public:
  /// Looks at standard output: a terminal gives a VtScreen, anything else a PlainLogScreen.
  /// Learns W (the terminal's width, 80 otherwise) and the start cursor (asked of the terminal
  /// through /dev/tty with a short timeout; row 1, column 1 otherwise). Touches nothing on the
  /// screen yet.
  PosixScreen();
  /// Gives the terminal back if start() ran and the back-end's finish did not.
  ~PosixScreen();

  PosixScreen(const PosixScreen&) = delete;
  PosixScreen& operator=(const PosixScreen&) = delete;

  int16_t width() const { return width_; }
  CursorPosition startCursor() const { return startCursor_; }
  ScreenBackend& backend() { return *backend_; }

  /// Takes over: echo off, non-canonical input, attribute reset, cursor hidden, scrolling region
  /// rows 1 to 24, and the signal handlers of PosixTerminalPort::start.
  void start();

 private:
  bool isTerminal_ = false;
  int16_t width_ = 80;
  CursorPosition startCursor_;
  std::unique_ptr<PosixTerminalPort> port_;
  std::unique_ptr<ScreenBackend> backend_;
};

}  // namespace callstats

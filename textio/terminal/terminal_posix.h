// The screen on a POSIX system: standard output, the controlling terminal's modes, the signals.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "textio/charset/cp437.h"
#include "textio/console/console.h"
#include "textio/console/screen_backend.h"
#include "textio/terminal/buffered_port.h"
#include "textio/terminal/terminal_port.h"

namespace callstats {

/// The write call the port makes; tests make it fail or be interrupted.
using WriteCall = ssize_t (*)(int fd, const void* data, std::size_t count);

/// The terminal port over file descriptors. Output is buffered and sent at `flush`, when the
/// buffer is full, and at the first `poll` after the frame timer ran out (every 50 ms while the
/// terminal is taken over). A failed write is dropped; EINTR is retried.
///
/// The signal handlers only set flags; `poll` acts on them from the program's own line. None of
/// the handled signals restarts an interrupted call, so a read that waits (the keyboard, a pipe)
/// comes back and the file layer polls. Only one port can be started at a time.
class PosixTerminalPort final : public BufferedPort {
 public:
  /// Output to `outputFd`. `terminalFd` is the terminal whose modes the port changes (echo off,
  /// non-canonical input) or -1 for none (a log). Neither is closed by the port.
  explicit PosixTerminalPort(int outputFd, int terminalFd = -1, WriteCall writeCall = nullptr);
  ~PosixTerminalPort() override;

  PosixTerminalPort(const PosixTerminalPort&) = delete;
  PosixTerminalPort& operator=(const PosixTerminalPort&) = delete;

  /// Starts: the break key (SIGINT) becomes a break request and SIGPIPE is ignored; the terminal
  /// itself is not touched yet. `frames`, when given, is asked for the changes to send when a
  /// frame is due, for a repaint after a resize or a continue, and for the bytes that give the
  /// terminal back before a stop or an end by a signal.
  void start(FrameSource* frames = nullptr);
  void poll() override;
  /// The program's modes, then SIGTERM, SIGHUP and SIGQUIT (give the terminal back, then end by
  /// the signal), SIGTSTP (give it back, stop, take it again), SIGCONT and SIGWINCH (repaint)
  /// and the frame timer. Handlers come first, so no signal finds the modes changed without one.
  void takeOver() override;
  void handOver() override;
  void takeBack() override;
  void release() override;
  bool takeBreakRequest() override;
  const volatile std::sig_atomic_t* requestFlag() const override;
  void dropWaitingKeys() override;
  std::optional<TerminalSize> size() const override;

 private:
  /// What the signals noted while the terminal is taken over: an end, a stop, a repaint, a frame.
  void actOnSignals();
  WriteStep writeSome(std::string_view bytes) override;
  void repaint();
  /// The queued bytes, the frame source's restore bytes (`ending`: those before an end by a
  /// signal) and the modes as they were found.
  void giveBack(bool ending);
  void stopUntilContinued();
  [[noreturn]] void endBySignal(int signal);
  void applyProgramModes();
  void applyOriginalModes();
  void installTakeOverHandlers();
  void removeTakeOverHandlers();
  void armTimer();
  void disarmTimer();

  int outputFd_;
  int terminalFd_;
  WriteCall writeCall_;
  bool haveModes_ = false;
  struct termios originalModes_ {};
  struct termios programModes_ {};
  bool takeOverHandlers_ = false;
  struct sigaction savedBreak_ {};
  struct sigaction savedPipe_ {};
  struct sigaction saved_[7]{};
};

/// The program's screen: standard output as a terminal (VtScreen) or as a log (PlainLogScreen).
class PosixScreen {
 public:
  /// Looks at standard output: a terminal gives a VtScreen, anything else (and a terminal that
  /// cannot move its cursor, TERM=dumb) a PlainLogScreen. Learns W (the terminal's width, 80
  /// otherwise) and, for a terminal, the glyphs of the locale's character set (UTF-8 in a log).
  /// Touches nothing on the screen.
  PosixScreen();
  /// Gives the terminal back if it was taken over and the back-end's finish did not.
  ~PosixScreen();

  PosixScreen(const PosixScreen&) = delete;
  PosixScreen& operator=(const PosixScreen&) = delete;

  int16_t width() const { return width_; }
  /// The console's cursor at start: row 1, column 1, for the terminal is never asked (text
  /// before the first clear goes to the terminal's own cursor).
  CursorPosition startCursor() const { return {}; }
  ScreenBackend& backend() { return *backend_; }

  /// Starts the port (the break key); the terminal is taken over at the screen's first change.
  void start();

 private:
  bool isTerminal_ = false;
  int16_t width_ = 80;
  GlyphSet glyphs_ = GlyphSet::utf8();
  std::unique_ptr<PosixTerminalPort> port_;
  std::unique_ptr<ScreenBackend> backend_;
};

}  // namespace callstats

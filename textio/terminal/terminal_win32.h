// The terminal port on Windows: standard output, the console's modes, code page and cursor, the
// console control events.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "textio/terminal/buffered_port.h"
#include "textio/terminal/console_calls_win32.h"
#include "textio/terminal/terminal_port.h"

namespace callstats {

/// What the program sets on a console while it has it; 0 leaves a setting as found.
struct ConsoleSettings {
  uint32_t outputMode = 0;
  unsigned outputCodePage = 0;
};

/// The exit status of a run that a console control event (the window closed, a log-off, a
/// shutdown) ended while the program had the console: STATUS_CONTROL_C_EXIT, that of a process
/// the system ended for such an event.
inline constexpr uint32_t kControlEventExit = 0xC000013A;

/// How long a close, log-off or shutdown event waits in its handler for the program's own line
/// to give the console back. The system ends the process by itself a few seconds after a close.
inline constexpr uint32_t kEndEventWaitMilliseconds = 10'000;

/// The terminal port over a console or over a file or pipe. Output is buffered and sent at
/// `flush`, when the buffer is full, and at the first `poll` at least 50 ms after the last frame
/// while the console is taken over; the console's window is then also looked at, and a new size
/// repaints. A failed write is dropped.
///
/// The console control handler only sets flags (Ctrl+C and Ctrl+Break: a break request; close,
/// log-off, shutdown while the console is taken over: an end, after which the handler waits for
/// the program to give the console back and exit). `poll` acts on them from the program's own
/// line. Only one port can be started at a time.
class WindowsTerminalPort final : public BufferedPort {
 public:
  /// Output to `output`, a file, a pipe or a console screen buffer. For a console, `settings`
  /// are what the port sets from `takeOver` on; the mode and the cursor's shape as found are put
  /// back at every hand-over and at the end. A command runs with output code page 437, so that
  /// `TYPE` shows the bulletin's bytes as the PC's glyphs; the code page found comes back at the
  /// end. `input`, when it is a
  /// console, is what `dropWaitingKeys` empties. No handle is closed by the port.
  WindowsTerminalPort(ConsoleCalls& calls, OsHandle output, OsHandle input,
                      std::optional<ConsoleSettings> settings = std::nullopt);
  ~WindowsTerminalPort() override;

  WindowsTerminalPort(const WindowsTerminalPort&) = delete;
  WindowsTerminalPort& operator=(const WindowsTerminalPort&) = delete;

  /// Starts: the break keys become break requests; the console itself is not touched yet.
  /// `frames`, when given, is asked for the changes to send when a frame is due, for a repaint
  /// after a resize, and for the bytes that give the console back before an end by an event.
  void start(FrameSource* frames = nullptr);
  void poll() override;
  /// The program's settings and the frame timer; the end events now give the console back
  /// before the program ends.
  void takeOver() override;
  void handOver() override;
  void takeBack() override;
  void release() override;
  bool takeBreakRequest() override;
  const volatile std::sig_atomic_t* requestFlag() const override;
  void dropWaitingKeys() override;
  /// The console window's size.
  std::optional<TerminalSize> size() const override;

  /// What the console control handler does with an event (a CTRL_*_EVENT code) while a port is
  /// started; true when the event is handled, false to leave it to the system.
  static bool handleControlEvent(uint32_t event);

 private:
  /// WriteFile; a console gets its bytes in pieces.
  WriteStep writeSome(std::string_view bytes) override;
  /// The queued bytes, the frame source's restore bytes and the settings as they were found.
  void giveBack();
  void endByEvent();
  void applyProgramSettings();
  /// The mode and the cursor as found, and `codePage` (the one found, or the commands' one).
  void applyOriginalSettings(unsigned codePage);
  void setCodePage(unsigned codePage);

  ConsoleCalls& calls_;
  OsHandle output_;
  OsHandle input_;
  bool console_;
  bool inputIsConsole_ = false;
  ConsoleSettings settings_;
  bool haveMode_ = false;
  uint32_t originalMode_ = 0;
  unsigned originalCodePage_ = 0;
  unsigned codePage_ = 0;  // the output code page the port set last, 0 before it set one
  bool haveCursor_ = false;
  CursorShape originalCursor_;
  uint64_t lastFrame_ = 0;
  std::optional<TerminalSize> shownSize_;
};

/// The console output mode for the VT frames, made from the mode `found`: VT processing and
/// processed output on, and no wrap at the end of a row. The frames position the cursor after a
/// row's last column themselves, and without the wrap a character in row 25's last column never
/// scrolls the console.
uint32_t vtOutputMode(uint32_t found);

/// Whether `handle` is a console (its mode can be read).
bool isConsole(ConsoleCalls& calls, OsHandle handle);

}  // namespace callstats

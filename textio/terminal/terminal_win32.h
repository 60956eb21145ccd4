// The screen on Windows: standard output, the console's modes, code page and cursor, the
// console control events.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "textio/charset/cp437.h"
#include "textio/console/console.h"
#include "textio/console/screen_backend.h"
#include "textio/terminal/terminal_port.h"

namespace callstats {

/// A Win32 handle: a console screen buffer, the console's keyboard, a file or a pipe.
using OsHandle = void*;

/// A rectangle of console buffer cells, counted from 0, both edges included.
struct CellRect {
  int16_t left = 0;
  int16_t top = 0;
  int16_t right = 0;
  int16_t bottom = 0;
  int rows() const { return bottom - top + 1; }
  int columns() const { return right - left + 1; }
};

/// What GetConsoleScreenBufferInfo tells: the window's place in the buffer, the cursor's cell.
struct ConsoleWindow {
  CellRect window;
  int16_t cursorColumn = 0;
  int16_t cursorRow = 0;
};

/// The cursor's shape: its size (percent of a cell) and whether it shows.
struct CursorShape {
  uint32_t size = 25;
  bool visible = true;
};

/// Every console call the port and the screens make, so that tests can drive them without a
/// console. The real one is ConsoleCalls::system().
class ConsoleCalls {
 public:
  virtual ~ConsoleCalls() = default;

  /// The calls of the system (kernel32), for the program.
  static ConsoleCalls& system();

  virtual bool getMode(OsHandle handle, uint32_t& mode) = 0;
  virtual bool setMode(OsHandle handle, uint32_t mode) = 0;
  /// 0 when there is no console.
  virtual unsigned outputCodePage() = 0;
  virtual bool setOutputCodePage(unsigned codePage) = 0;
  virtual bool getCursorShape(OsHandle output, CursorShape& shape) = 0;
  virtual bool setCursorShape(OsHandle output, const CursorShape& shape) = 0;
  virtual bool getWindow(OsHandle output, ConsoleWindow& window) = 0;
  virtual bool setCursorPosition(OsHandle output, int16_t column, int16_t row) = 0;
  /// Puts `count` glyphs (UTF-16) with `attribute` into buffer row `row` from column `column` on.
  virtual bool writeCells(OsHandle output, int16_t row, int16_t column, const wchar_t* glyphs,
                          std::size_t count, uint16_t attribute) = 0;
  /// Moves the rows of `area` up by `rows` within it; its last `rows` rows become blanks with
  /// `attribute`. Nothing outside `area` changes.
  virtual bool scrollUp(OsHandle output, const CellRect& area, int rows, uint16_t attribute) = 0;
  /// Whether VT sequences written with VT processing on take effect: tried on a screen buffer of
  /// its own that is never shown (a console may take the mode and still write the sequences as
  /// characters).
  virtual bool vtSequencesTakeEffect() = 0;
  /// WriteFile: a console, a file or a pipe, the bytes as they are.
  virtual bool write(OsHandle output, const char* data, uint32_t length, uint32_t& written) = 0;
  virtual void flushInput(OsHandle input) = 0;
  /// Adds or removes the console control handler, which passes each event to
  /// WindowsTerminalPort::handleControlEvent.
  virtual bool setControlHandler(bool add) = 0;
  /// Milliseconds since the system started (GetTickCount64).
  virtual uint64_t milliseconds() = 0;
  virtual void sleep(uint32_t milliseconds) = 0;
  /// Ends the process (ExitProcess); a test's fake returns.
  virtual void exitProcess(uint32_t status) = 0;
};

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
class WindowsTerminalPort final : public TerminalPort {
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
  /// True from `takeOver` to `release`, hand-overs included.
  bool owning() const { return state_ == kOwned || state_ == kHandedOver; }

  void write(std::string_view bytes) override;
  void flush() override;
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
  enum State : int { kIdle, kStarted, kOwned, kHandedOver, kReleased };

  void sendBuffered();
  void sendFrame();
  /// The queued bytes, the frame source's restore bytes and the settings as they were found.
  void giveBack();
  void endByEvent();
  void sendAll(const char* data, std::size_t length);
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
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  FrameSource* frames_ = nullptr;
  State state_ = kIdle;
  uint64_t lastFrame_ = 0;
  std::optional<TerminalSize> shownSize_;
};

/// The console output mode for the VT frames, made from the mode `found`: VT processing and
/// processed output on, and no wrap at the end of a row. The frames position the cursor after a
/// row's last column themselves, and without the wrap a character in row 25's last column never
/// scrolls the console.
uint32_t vtOutputMode(uint32_t found);

/// The program's screen: standard output as a console, or as a file or pipe.
class WindowsScreen {
 public:
  /// How the screen is shown.
  enum class Kind : uint8_t {
    kVtFrames,      // a console that processes VT sequences: VtScreen in code page 437
    kConsoleCells,  // a console that does not: ConsoleCellScreen
    kLog,           // a file or a pipe: PlainLogScreen in UTF-8, as on Linux
  };

  /// Looks at standard output (GetStdHandle); see the other constructor.
  WindowsScreen();
  /// Looks at `output` and chooses the kind. Learns W (the console window's width, 80
  /// otherwise) and where the console's cursor stands. Nothing on the screen changes (the VT
  /// mode is tried and put back at once).
  WindowsScreen(ConsoleCalls& calls, OsHandle output, OsHandle input);
  /// Gives the console back if it was taken over and the back-end's finish did not.
  ~WindowsScreen();

  WindowsScreen(const WindowsScreen&) = delete;
  WindowsScreen& operator=(const WindowsScreen&) = delete;

  Kind kind() const { return kind_; }
  int16_t width() const { return width_; }
  /// Where the console's cursor stands in its window at start (row 1, column 1 for a log).
  CursorPosition startCursor() const { return startCursor_; }
  ScreenBackend& backend() { return *backend_; }

  /// Starts the port (the break keys); the console is taken over at the screen's first change.
  void start();

 private:
  Kind kind_ = Kind::kLog;
  int16_t width_ = 80;
  CursorPosition startCursor_;
  GlyphSet glyphs_ = GlyphSet::utf8();
  std::unique_ptr<WindowsTerminalPort> port_;
  std::unique_ptr<ScreenBackend> backend_;
  FrameSource* frames_ = nullptr;  // the back-end, when it draws frames
};

}  // namespace callstats

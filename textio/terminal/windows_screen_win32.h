// The program's screen on Windows: the back-end chosen for standard output, over the port.
#pragma once

#include <cstdint>
#include <memory>

#include "textio/charset/cp437.h"
#include "textio/console/console.h"
#include "textio/console/screen_backend.h"
#include "textio/terminal/console_calls_win32.h"
#include "textio/terminal/terminal_port.h"
#include "textio/terminal/terminal_win32.h"

namespace callstats {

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

// The choice of the screen on Windows: VT frames, the console's cells or the plain log.
#include "textio/terminal/windows_screen_win32.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>

#include "textio/charset/charset_win32.h"
#include "textio/terminal/cell_screen_win32.h"
#include "textio/terminal/plain_log_screen.h"
#include "textio/terminal/vt_screen.h"

namespace callstats {

namespace {

// Whether `output` shows VT frames: the mode is taken (tried and put back at once) and the
// sequences take effect.
bool showsVtFrames(ConsoleCalls& calls, OsHandle output, uint32_t found) {
  if (!calls.setMode(output, vtOutputMode(found))) return false;
  calls.setMode(output, found);
  return calls.vtSequencesTakeEffect();
}

}  // namespace

WindowsScreen::WindowsScreen()
    : WindowsScreen(ConsoleCalls::system(), GetStdHandle(STD_OUTPUT_HANDLE),
                    GetStdHandle(STD_INPUT_HANDLE)) {}

WindowsScreen::WindowsScreen(ConsoleCalls& calls, OsHandle output, OsHandle input) {
  uint32_t found = 0;
  if (!isConsole(calls, output) || !calls.getMode(output, found)) {
    // A file or a pipe: the log as on Linux, UTF-8.
    port_ = std::make_unique<WindowsTerminalPort>(calls, output, input);
    backend_ = std::make_unique<PlainLogScreen>(*port_, glyphs_);
    return;
  }
  ConsoleWindow window;
  if (calls.getWindow(output, window)) {
    const CellRect& w = window.window;
    if (w.columns() > 0) width_ = static_cast<int16_t>(std::min<int>(w.columns(), INT16_MAX));
    const int lastRow = std::clamp<int>(w.rows(), 1, kScreenRows);
    startCursor_.row = static_cast<int16_t>(std::clamp(window.cursorRow - w.top + 1, 1, lastRow));
    startCursor_.column =
        static_cast<int16_t>(std::clamp<int>(window.cursorColumn - w.left + 1, 1, width_));
  }
  if (showsVtFrames(calls, output, found)) {
    kind_ = Kind::kVtFrames;
    glyphs_ = glyphSetForCodePage(kConsoleFrameCodePage);
    port_ = std::make_unique<WindowsTerminalPort>(
        calls, output, input, ConsoleSettings{vtOutputMode(found), kConsoleFrameCodePage});
    auto screen = std::make_unique<VtScreen>(*port_, width_, glyphs_);
    frames_ = screen.get();
    backend_ = std::move(screen);
    return;
  }
  // The cells themselves; texts before the first clear go in the console's own code page.
  kind_ = Kind::kConsoleCells;
  glyphs_ = glyphSetForCodePage(calls.outputCodePage());
  port_ = std::make_unique<WindowsTerminalPort>(calls, output, input, ConsoleSettings{});
  auto screen = std::make_unique<ConsoleCellScreen>(*port_, calls, output, width_, glyphs_);
  frames_ = screen.get();
  backend_ = std::move(screen);
}

WindowsScreen::~WindowsScreen() {
  if (port_->owning() && frames_ != nullptr) port_->write(frames_->takeRestore());
  port_.reset();  // gives the settings and the control handler back
}

void WindowsScreen::start() { port_->start(frames_); }

}  // namespace callstats

// The screen on a Windows console without VT processing: the console's cells written directly.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "textio/charset/cp437.h"
#include "textio/console/console.h"
#include "textio/terminal/cell_grid.h"
#include "textio/terminal/console_calls_win32.h"
#include "textio/terminal/frame_screen.h"
#include "textio/terminal/terminal_port.h"

namespace callstats {

/// Shows the console in the cells of a Windows console screen buffer: rows 1 to 25 are the
/// window's first 25 rows, each cell the PC glyph of its code (codes 1 to 31 and 127 included)
/// with attribute 7, written with WriteConsoleOutputW whatever the code page.
///
/// It behaves as VtScreen does: until the first clear the console is left as found and texts go
/// to its own cursor as plain bytes (`plainGlyphs`, the console's code page); the first clear
/// hides the cursor and clears the window. From then on the console's changes are collected and
/// drawn as frames, only the cells that differ from what the window shows, a scroll of rows 1 to
/// 24 as a scroll of the buffer's cells (what other programs left there moves with it). Before a
/// command and at the end the console's cursor is put at the console's cursor; after a command
/// what it left stays until the program writes those cells again.
class ConsoleCellScreen : public FrameScreen {
 public:
  /// `port` is the port over `output`; `plainGlyphs` must outlive the screen.
  ConsoleCellScreen(TerminalPort& port, ConsoleCalls& calls, OsHandle output, int16_t width,
                    const GlyphSet& plainGlyphs);

  /// Draws the changes into the console itself; nothing is left for the port to send.
  std::string_view takeFrame() override;
  /// Draws the changes and puts the console's cursor at the console's cursor.
  std::string_view takeRestore() override;
  void repaint(TerminalSize size) override;

 private:
  /// Reads the window, blanks it, hides the cursor.
  void seize() override;
  /// Reads the window again and hides the cursor; every cell is unknown until written again.
  void resume() override;
  /// The window's place in the buffer and how much of the console it shows.
  void readWindow();
  /// Blanks every cell of the window; they are all known blanks afterwards.
  void clearWindow();
  void hideCursor();

  /// Into the target; the next frame draws what differs from the window.
  void putCells(int16_t row, int16_t column, std::string_view chars) override;
  /// Moves the target and counts a scroll of the buffer's cells for the next frame.
  void scrollCells() override;
  void clearCells() override;
  void draw();
  void sendScrolls(int scrolls);
  void drawRow(int16_t row);
  /// The column after the run of changes that starts at `from` (a changed, known cell).
  int16_t runEnd(int16_t row, int16_t from) const;
  void drawRun(int16_t row, int16_t from, int16_t to);

  /// Draws the changes, then puts the console's cursor at `cursor` (shown by the hand-over).
  void giveBack(CursorPosition cursor) override;
  void placeCursor(CursorPosition cursor);

  ConsoleCalls& calls_;
  OsHandle output_;
  // The window's cells in the buffer.
  CellRect window_{0, 0, 79, kScreenRows - 1};
  // The console's cells and the window's; its visible part is the part the window shows.
  CellGrid grid_;
  std::unique_ptr<wchar_t[]> run_;
};

}  // namespace callstats

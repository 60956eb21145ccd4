// The screen on a VT/xterm terminal: rows 1 to 25 of the console are rows 1 to 25 of the terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "textio/console/console.h"
#include "textio/terminal/frame_screen.h"
#include "textio/terminal/terminal_port.h"
#include "textio/terminal/vt_frame.h"

namespace callstats {

/// Shows the console on a terminal with the common VT/xterm sequences and the glyphs of the
/// terminal's character set.
///
/// Until the console first clears the screen, the terminal is left as it was found: what the
/// console writes then (only an error message can be written so early) goes to the terminal's
/// own cursor as plain text, a line end as CR LF, and the terminal scrolls by itself. The first
/// clear takes the terminal over: attribute reset, cursor hidden, the whole display cleared (so
/// a taller or wider terminal shows the console at its top left and nothing else) and rows 1 to
/// 24 made the scrolling region, so a scroll leaves row 25 alone. From then on the console's
/// changes are collected and sent as frames (only the cells that differ from what the terminal
/// shows): when a frame is due, before a command and at the end. A resize or a continue after a
/// stop repaints the whole screen.
class VtScreen : public FrameScreen {
 public:
  /// The program's settings again after a command: attribute reset, cursor hidden, the region
  /// (which homes the cursor). What the command left on the screen stays.
  static constexpr std::string_view kTakeBack = "\x1b[0m\x1b[?25l\x1b[1;24r";

  /// Cells are shown as `glyphs` gives them (it must outlive the screen).
  VtScreen(TerminalPort& port, int16_t width, const GlyphSet& glyphs = GlyphSet::utf8());

  /// Sends the changes collected so far now (a due frame does this during a run).
  void sendChanges();

  std::string_view takeFrame() override;
  std::string_view takeRestore() override;
  std::string_view takeEndRestore() override;
  void repaint(TerminalSize size) override;

 private:
  void seize() override;
  void putCells(int16_t row, int16_t column, std::string_view chars) override;
  void scrollCells() override;
  void clearCells() override;
  void giveBack(CursorPosition cursor) override;
  void resume() override;

  /// Renders the changes between the pending repaint bytes and `before`, and `after`, and queues
  /// them.
  void queueFrame(std::string_view after = {});
  /// Region reset, cursor shown at `cursor`, into `out` (room for 32 bytes).
  static std::size_t giveBackSequence(char* out, CursorPosition cursor);
  /// The restore bytes with `giveBack` (at most 32 bytes) behind the changes.
  std::string_view restoreWith(std::string_view giveBack);
  /// Prepares a full repaint for a terminal of `size`: the bytes that clear it and set the
  /// program's settings go first in the next frame.
  void prepareRepaint(TerminalSize size);

  VtFrame frame_;
  char repaint_[48] = {};
  std::size_t repaintLength_ = 0;
  char restore_[32] = {};
  char endRestore_[32] = {};
};

}  // namespace callstats

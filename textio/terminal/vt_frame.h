// What a VT/xterm terminal should show and what it shows: the bytes that bring it up to date.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "textio/charset/cp437.h"
#include "textio/terminal/cell_grid.h"

namespace callstats {

/// Two pictures of a terminal's rows 1 to 25: the one the console's changes ask for (`target`)
/// and the one the bytes sent so far have made (`shown`). A cell that nothing of the program has
/// touched holds what other programs left there, unknown to both; it is never written. `render`
/// gives the bytes that make `shown` equal `target` with few bytes: only the cells that differ,
/// a cursor move only where unchanged cells cost more to write again, a row erase where a row
/// turns mostly blank, and a scroll of rows 1 to 24 (the scrolling region) as a real scroll, so
/// that what other programs left on the screen moves with it.
///
/// The terminal may be smaller than the console (a resize): only the cells inside it are
/// written, and scrolls become rewrites when the scrolling region does not fit. Rendering
/// allocates nothing (a buffer reserved at construction).
class VtFrame {
 public:
  /// `width` is W, at least 1; cells are written as `glyphs` gives them (it must outlive the
  /// frame).
  explicit VtFrame(int16_t width, const GlyphSet& glyphs = GlyphSet::utf8());

  int16_t width() const { return grid_.width(); }

  /// `chars` (code page 437) now stand in row `row` from column `column` on, within the row.
  void put(int16_t row, int16_t column, std::string_view chars) { grid_.put(row, column, chars); }
  /// Rows 2 to 24 move up by one row, row 24 becomes blank; row 25 stays.
  void scroll() { grid_.scroll(); }
  /// Every cell of rows 1 to 25 is blank.
  void clear() { grid_.clear(); }
  /// Another program had the screen: nothing on it is known, neither is the cursor. What the
  /// program wrote before stays untouched until it writes those cells again.
  void forget();
  /// The terminal's cursor has moved without the renderer (a hand-over sequence).
  void cursorUnknown() { cursorKnown_ = false; }
  /// The terminal now has `rows` rows and `columns` columns; cells beyond them are not written.
  void setTerminalSize(int rows, int columns) { grid_.setVisible(rows, columns); }
  /// The terminal has just been cleared whole: every cell shows a blank (the cells nothing of
  /// the program touched included), and the next render draws every cell that is not one.
  void terminalCleared();
  /// True when the terminal has room for the scrolling region (rows 1 to 24).
  bool regionFits() const { return grid_.visibleRows() >= kRegionRows; }
  /// The console's rows that the terminal shows: 1 to this one.
  int16_t visibleRows() const { return grid_.visibleRows(); }

  /// True when `render` has something to send.
  bool dirty() const { return grid_.dirty(); }
  /// The bytes that make the terminal show `target`, between `before` and `after` (hand-over
  /// sequences); afterwards `shown` is `target`. The bytes stay valid until the next call.
  std::string_view render(std::string_view before = {}, std::string_view after = {});

  /// The glyph code a cell will show, or -1 when it is unknown (tests).
  int targetCell(int16_t row, int16_t column) const;

  /// The cursor position sequence "ESC [ row ; column H" ("ESC [ row H" for column 1).
  static std::size_t cursorTo(char* out, int16_t row, int16_t column);

 private:
  static constexpr int16_t kRegionRows = 24;

  void append(std::string_view bytes);
  void moveTo(int16_t row, int16_t column);
  /// To `column` right of the cursor on its row, by writing the cells between again or by a
  /// forward move, whichever is shorter; false when a cursor position is shorter still.
  bool moveRight(int16_t column);
  /// The bytes that writing the cells of `row` from `from` to before `to` again would take, or
  /// more than `limit` (counting stops there; an unknown cell is never written).
  std::size_t rewriteCost(int16_t row, int16_t from, int16_t to, std::size_t limit) const;
  void sendScrolls(int scrolls);
  void renderRow(int16_t row);
  void eraseRowWhenCheaper(int16_t row);

  CellGrid grid_;
  const GlyphSet* glyphs_;
  // The terminal's cursor, when known; after a write into column W the terminal waits to wrap.
  bool cursorKnown_ = false;
  int16_t row_ = 1;
  int16_t column_ = 1;
  std::unique_ptr<char[]> out_;
  std::size_t capacity_ = 0;
  std::size_t length_ = 0;
};

}  // namespace callstats

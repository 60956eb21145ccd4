// The difference between what a terminal should show and what it shows, as VT/xterm bytes.
#include "textio/terminal/vt_frame.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "textio/charset/cp437.h"
#include "textio/console/console.h"

namespace callstats {

namespace {

constexpr uint16_t kBlank = CellGrid::kBlank;
constexpr uint16_t kUnknown = CellGrid::kUnknown;
constexpr std::string_view kEraseRow = "\x1b[2K";
// The longest cursor position sequence: "ESC [ 32767 ; 32767 H".
constexpr std::size_t kMaxMove = 14;
// The longest glyph of code page 437 in any glyph set (UTF-8).
constexpr std::size_t kMaxGlyph = 3;

std::size_t digitCount(int value) {
  return value < 10 ? 1 : value < 100 ? 2 : value < 1000 ? 3 : 5;
}

std::size_t cursorToLength(int16_t row, int16_t column) {
  return 3 + digitCount(row) + (column == 1 ? 0 : 1 + digitCount(column));
}

// "ESC [ n C": n columns to the right ("ESC [ C" for one).
std::size_t forwardLength(int n) { return n == 1 ? 3 : 3 + digitCount(n); }

}  // namespace

VtFrame::VtFrame(int16_t width, const GlyphSet& glyphs) : grid_(width), glyphs_(&glyphs) {
  const std::size_t cells = static_cast<std::size_t>(kScreenRows) * grid_.width();
  // Worst case: every cell a glyph behind a move of its own, every row erased, a scroll, and room
  // for the hand-over sequences that callers append.
  capacity_ = cells * (kMaxGlyph + kMaxMove) + kScreenRows * (kMaxMove + kEraseRow.size()) +
              kMaxMove + kScrollingRows + 256;
  out_.reset(new char[capacity_]);
}

void VtFrame::forget() {
  grid_.forget();
  cursorKnown_ = false;
}

void VtFrame::terminalCleared() {
  grid_.deviceCleared();
  cursorKnown_ = false;
}

int VtFrame::targetCell(int16_t row, int16_t column) const {
  const uint16_t code = grid_.target(row, column);
  return code == kUnknown ? -1 : code;
}

std::size_t VtFrame::cursorTo(char* out, int16_t row, int16_t column) {
  char* p = out;
  *p++ = '\x1b';
  *p++ = '[';
  p = std::to_chars(p, p + 5, row).ptr;
  if (column != 1) {
    *p++ = ';';
    p = std::to_chars(p, p + 5, column).ptr;
  }
  *p++ = 'H';
  return static_cast<std::size_t>(p - out);
}

void VtFrame::append(std::string_view bytes) {
  // The capacity covers the worst case; the check only keeps a wrong width from overrunning.
  const std::size_t n = std::min(bytes.size(), capacity_ - length_);
  if (n == 0) return;
  std::memcpy(out_.get() + length_, bytes.data(), n);
  length_ += n;
}

std::size_t VtFrame::rewriteCost(int16_t row, int16_t from, int16_t to, std::size_t limit) const {
  std::size_t cost = 0;
  for (int16_t c = from; c < to && cost <= limit; ++c) {
    const uint16_t code = grid_.target(row, c);
    if (code == kUnknown) return limit + 1;  // what another program left there stays untouched
    cost += glyphs_->glyph(static_cast<uint8_t>(code)).size();
  }
  return cost;
}

bool VtFrame::moveRight(int16_t column) {
  const int gap = column - column_;
  const std::size_t forward = forwardLength(gap);
  const std::size_t position = cursorToLength(row_, column);
  // Over unchanged cells: write them again when that is no longer than a move.
  if (rewriteCost(row_, column_, column, std::min(forward, position)) <=
      std::min(forward, position)) {
    for (int16_t c = column_; c < column; ++c) {
      append(glyphs_->glyph(static_cast<uint8_t>(grid_.target(row_, c))));
    }
  } else if (forward < position) {
    char digits[8];
    append("\x1b[");
    if (gap > 1) {
      append(
          {digits, static_cast<std::size_t>(std::to_chars(digits, digits + 8, gap).ptr - digits)});
    }
    append("C");
  } else {
    return false;
  }
  column_ = column;
  return true;
}

void VtFrame::moveTo(int16_t row, int16_t column) {
  if (cursorKnown_ && row == row_) {
    if (column == column_) return;
    if (column > column_ && moveRight(column)) return;
  }
  char sequence[kMaxMove];
  append({sequence, cursorTo(sequence, row, column)});
  cursorKnown_ = true;
  row_ = row;
  column_ = column;
}

void VtFrame::sendScrolls(int scrolls) {
  // No region to scroll: the terminal keeps showing the rows unmoved, and the rows are written
  // where they differ from it.
  if (!regionFits()) return;
  // A line feed on the region's last row scrolls rows 1 to 24 and keeps the column.
  char sequence[kMaxMove];
  append({sequence, cursorTo(sequence, kScrollingRows, 1)});
  for (int i = 0; i < scrolls; ++i) append("\n");
  grid_.shownScrolled(scrolls);
  cursorKnown_ = true;
  row_ = kScrollingRows;
  column_ = 1;
}

void VtFrame::eraseRowWhenCheaper(int16_t row) {
  // Erasing the row saves writing the blanks that differ, and costs writing again the other
  // cells that already show right. Only a row whose every cell is known may be erased.
  std::size_t blanksSaved = 0;
  std::size_t rewriteCost = 0;
  for (int16_t c = 1; c <= grid_.visibleColumns(); ++c) {
    const uint16_t want = grid_.target(row, c);
    if (want == kUnknown) return;
    const uint16_t has = grid_.shown(row, c);
    if (want == kBlank) {
      if (has != kBlank) ++blanksSaved;
    } else if (has == want) {
      rewriteCost += glyphs_->glyph(static_cast<uint8_t>(want)).size();
    }
  }
  if (blanksSaved <= kMaxMove + kEraseRow.size() + rewriteCost) return;
  moveTo(row, cursorKnown_ && row_ == row ? column_ : 1);
  append(kEraseRow);
  grid_.rowShownBlank(row);
}

void VtFrame::renderRow(int16_t row) {
  eraseRowWhenCheaper(row);
  const int16_t columns = grid_.visibleColumns();
  for (int16_t c = 1; c <= columns; ++c) {
    const uint16_t want = grid_.target(row, c);
    uint16_t& has = grid_.shown(row, c);
    if (want == kUnknown || want == has) continue;
    moveTo(row, c);
    append(glyphs_->glyph(static_cast<uint8_t>(want)));
    has = want;
    if (column_ == columns) {
      cursorKnown_ = false;  // the terminal may wait to wrap: the next cell positions it
    } else {
      ++column_;
    }
  }
}

std::string_view VtFrame::render(std::string_view before, std::string_view after) {
  length_ = 0;
  append(before);
  if (!before.empty()) cursorKnown_ = false;
  if (grid_.dirty()) {
    if (const int scrolls = grid_.takeScrolls(); scrolls > 0) sendScrolls(scrolls);
    for (int16_t row = 1; row <= grid_.visibleRows(); ++row) renderRow(row);
    grid_.drawn();
  }
  append(after);
  if (!after.empty()) cursorKnown_ = false;
  return {out_.get(), length_};
}

}  // namespace callstats

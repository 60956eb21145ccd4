// VT/xterm sequences for the console: the take-over, the frames of changes, the hand-overs.
#include "textio/terminal/vt_screen.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace callstats {

namespace {

constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kWholeScreenRegion = "\x1b[r";  // homes the cursor
// Attribute reset, cursor hidden, whole screen as the region, the display cleared.
constexpr std::string_view kClearAll = "\x1b[0m\x1b[?25l\x1b[r\x1b[H\x1b[2J";
constexpr std::string_view kRegion = "\x1b[1;24r";  // homes the cursor
// The program's settings without the region (a terminal too short for it).
constexpr std::string_view kSettings = "\x1b[0m\x1b[?25l";

}  // namespace

VtScreen::VtScreen(TerminalPort& port, int16_t width, const GlyphSet& glyphs)
    : FrameScreen(port, glyphs), frame_(width, glyphs) {}

void VtScreen::prepareRepaint(TerminalSize size) {
  frame_.setTerminalSize(size.rows, size.columns);
  frame_.terminalCleared();
  std::memcpy(repaint_, kClearAll.data(), kClearAll.size());
  repaintLength_ = kClearAll.size();
  if (frame_.regionFits()) {
    std::memcpy(repaint_ + repaintLength_, kRegion.data(), kRegion.size());
    repaintLength_ += kRegion.size();
  }
}

void VtScreen::seize() {
  prepareRepaint(port_.size().value_or(TerminalSize{kScreenRows, frame_.width()}));
}

void VtScreen::queueFrame(std::string_view after) {
  const std::string_view before(repaint_, repaintLength_);
  repaintLength_ = 0;
  port_.write(frame_.render(before, after));
}

void VtScreen::sendChanges() { queueFrame(); }

void VtScreen::putCells(int16_t row, int16_t column, std::string_view chars) {
  frame_.put(row, column, chars);
}

void VtScreen::scrollCells() { frame_.scroll(); }

void VtScreen::clearCells() { frame_.clear(); }

std::size_t VtScreen::giveBackSequence(char* out, CursorPosition cursor) {
  char* p = out;
  std::memcpy(p, kWholeScreenRegion.data(), kWholeScreenRegion.size());
  p += kWholeScreenRegion.size();
  p += VtFrame::cursorTo(p, cursor.row, cursor.column);
  std::memcpy(p, kShowCursor.data(), kShowCursor.size());
  p += kShowCursor.size();
  return static_cast<std::size_t>(p - out);
}

void VtScreen::giveBack(CursorPosition cursor) {
  char sequence[32];
  queueFrame({sequence, giveBackSequence(sequence, cursor)});
}

void VtScreen::resume() {
  // What the command left on the screen stays; the program's cells are drawn again only where it
  // writes them again, and the next cell written positions the cursor. The terminal may have been
  // resized meanwhile.
  if (const std::optional<TerminalSize> size = port_.size()) {
    frame_.setTerminalSize(size->rows, size->columns);
  }
  frame_.forget();
  queueFrame(frame_.regionFits() ? kTakeBack : kSettings);
}

std::string_view VtScreen::takeFrame() {
  if (console_ != nullptr) console_->showHeld();
  const std::string_view before(repaint_, repaintLength_);
  repaintLength_ = 0;
  return frame_.render(before, {});
}

std::string_view VtScreen::takeRestore() {
  if (state_ != State::kOwned) return {};
  if (console_ != nullptr) console_->showHeld();
  const CursorPosition cursor = console_ != nullptr ? console_->cursor() : CursorPosition{};
  return restoreWith({restore_, giveBackSequence(restore_, cursor)});
}

namespace {

// The first row below the console's text and below its cursor's row (that row itself when the
// cursor stands in its column 1): so a report written there leaves every row of text whole.
int16_t rowBelowText(const Console& console) {
  const CursorPosition cursor = console.cursor();
  const int16_t first = cursor.column > 1 ? static_cast<int16_t>(cursor.row + 1) : cursor.row;
  for (int16_t row = kScreenRows; row >= first; --row) {
    if (console.rowText(row).find_first_not_of(' ') != std::string_view::npos) {
      return static_cast<int16_t>(row + 1);
    }
  }
  return first;
}

}  // namespace

std::string_view VtScreen::takeEndRestore() {
  if (state_ != State::kOwned) return {};
  if (console_ == nullptr) return takeRestore();
  console_->showHeld();
  const int16_t row = rowBelowText(*console_);
  const int16_t lastRow = frame_.visibleRows();
  // Below the last row the terminal shows, a line feed from it scrolls the whole screen (the
  // region is undone first) and leaves the cursor on a fresh row.
  char* p = endRestore_;
  std::memcpy(p, kWholeScreenRegion.data(), kWholeScreenRegion.size());
  p += kWholeScreenRegion.size();
  p += VtFrame::cursorTo(p, std::min(row, lastRow), 1);
  if (row > lastRow) *p++ = '\n';
  std::memcpy(p, kShowCursor.data(), kShowCursor.size());
  p += kShowCursor.size();
  return restoreWith({endRestore_, static_cast<std::size_t>(p - endRestore_)});
}

std::string_view VtScreen::restoreWith(std::string_view giveBack) {
  const std::string_view before(repaint_, repaintLength_);
  repaintLength_ = 0;
  return frame_.render(before, giveBack);
}

void VtScreen::repaint(TerminalSize size) {
  if (state_ == State::kOwned) prepareRepaint(size);
}

}  // namespace callstats

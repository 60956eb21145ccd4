// VT/xterm sequences for the console's changes.
#include "textio/console/vt_screen.h"

#include <algorithm>
#include <charconv>

#include "textio/console/cp437.h"

namespace callstats {

namespace {

constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kScrollingRegion = "\x1b[1;24r";  // homes the cursor
constexpr std::string_view kWholeScreenRegion = "\x1b[r";    // homes the cursor
constexpr std::string_view kEraseRow = "\x1b[2K";

// A decimal number of 1 to 5 digits at the start of `text`, taken off it.
std::optional<int> takeNumber(std::string_view& text) {
  int value = 0;
  std::size_t digits = 0;
  while (digits < text.size() && digits < 6 && text[digits] >= '0' && text[digits] <= '9') {
    value = value * 10 + (text[digits] - '0');
    ++digits;
  }
  if (digits == 0 || digits > 5) return std::nullopt;
  text.remove_prefix(digits);
  return value;
}

}  // namespace

std::optional<CursorPosition> parseCursorReport(std::string_view reply) {
  // The last complete reply counts; keys typed before it are skipped.
  for (std::size_t at = reply.rfind("\x1b["); at != std::string_view::npos;
       at = at == 0 ? std::string_view::npos : reply.rfind("\x1b[", at - 1)) {
    std::string_view rest = reply.substr(at + 2);
    const std::optional<int> row = takeNumber(rest);
    if (!row || rest.empty() || rest.front() != ';') continue;
    rest.remove_prefix(1);
    const std::optional<int> column = takeNumber(rest);
    if (!column || rest.empty() || rest.front() != 'R') continue;
    if (*row < 1 || *column < 1) continue;
    return CursorPosition{static_cast<int16_t>(std::min(*row, 32767)),
                          static_cast<int16_t>(std::min(*column, 32767))};
  }
  return std::nullopt;
}

VtScreen::VtScreen(TerminalPort& port, int16_t width) : port_(port), width_(width) {}

void VtScreen::start() {
  pending_.append(kHideCursor).append(kScrollingRegion);
  cursorKnown_ = false;
  send();
  port_.flush();
}

void VtScreen::appendCursorTo(int16_t row, int16_t column) {
  char digits[16];
  pending_.append("\x1b[");
  pending_.append(digits, std::to_chars(digits, digits + sizeof digits, row).ptr);
  if (column != 1) {
    pending_.push_back(';');
    pending_.append(digits, std::to_chars(digits, digits + sizeof digits, column).ptr);
  }
  pending_.push_back('H');
  cursorKnown_ = true;
  row_ = row;
  column_ = column;
}

void VtScreen::cellsWritten(int16_t row, int16_t column, std::string_view chars) {
  if (port_.takeContinued()) cursorKnown_ = false;
  if (!cursorKnown_ || row != row_ || column != column_) appendCursorTo(row, column);
  appendCp437Glyphs(pending_, chars);
  column_ = static_cast<int16_t>(column_ + chars.size());
  if (column_ > width_) cursorKnown_ = false;
  send();
}

void VtScreen::scrolled() {
  // A line feed on the region's last row scrolls rows 1 to 24 and keeps the column.
  appendCursorTo(kScrollingRows, 1);
  pending_.push_back('\n');
  send();
}

void VtScreen::cleared() {
  // Row by row, so that a taller terminal keeps what stands below row 25.
  for (int16_t row = 1; row <= kScreenRows; ++row) {
    appendCursorTo(row, 1);
    pending_.append(kEraseRow);
  }
  send();
}

void VtScreen::beep() {
  pending_.push_back('\a');
  send();
}

void VtScreen::giveBack(const Console& console) {
  pending_.append(kWholeScreenRegion);
  appendCursorTo(console.cursor().row, console.cursor().column);
  pending_.append(kShowCursor);
  cursorKnown_ = false;
  send();
  port_.flush();
}

void VtScreen::beforeCommand(const Console& console) {
  giveBack(console);
  port_.handOver();
}

void VtScreen::afterCommand() {
  port_.takeBack();
  // The command may have left the cursor anywhere: the next cell written positions it.
  pending_.append(kHideCursor).append(kScrollingRegion);
  cursorKnown_ = false;
  send();
}

void VtScreen::finish(const Console& console) {
  giveBack(console);
  port_.release();
}

void VtScreen::send() {
  port_.write(pending_);
  pending_.clear();
}

}  // namespace callstats

// The console model: the cells, the cursor rules, the control codes and the break test.
#include "textio/console/console.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "textio/core/number_text.h"

namespace callstats {

namespace {

constexpr uint8_t kBlank = ' ';
constexpr int16_t kTabWidth = 8;

enum : uint8_t {
  kBell = 7,
  kTab = 9,
  kLineFeed = 10,
  kHome = 11,
  kFormFeed = 12,
  kCarriageReturn = 13,
  kCursorRight = 28,
  kCursorLeft = 29,
  kCursorUp = 30,
  kCursorDown = 31,
};

// The codes with an effect of their own; every other code is put into a cell.
constexpr std::array<bool, 256> kControlCodes = [] {
  std::array<bool, 256> table{};
  for (uint8_t code : {kBell, kTab, kLineFeed, kHome, kFormFeed, kCarriageReturn, kCursorRight,
                       kCursorLeft, kCursorUp, kCursorDown}) {
    table[code] = true;
  }
  return table;
}();

// The characters of printedNumberText(value): the sign character, the digits, one blank.
int printedLength(int16_t value) {
  const int magnitude = value < 0 ? -static_cast<int>(value) : value;
  const int digits = magnitude < 10      ? 1
                     : magnitude < 100   ? 2
                     : magnitude < 1000  ? 3
                     : magnitude < 10000 ? 4
                                         : 5;
  return digits + 2;
}

bool isControl(char c) { return kControlCodes[static_cast<unsigned char>(c)]; }

constexpr bool controlTableMatches() {
  for (int code = 0; code < 256; ++code) {
    const char c = static_cast<char>(static_cast<unsigned char>(code));
    if (kControlCodes[static_cast<std::size_t>(code)] != isConsoleControl(c)) return false;
  }
  return true;
}
static_assert(controlTableMatches(), "isConsoleControl names the codes of the table");

}  // namespace

Console::Console(ScreenBackend& backend, int16_t width, CursorPosition start)
    : backend_(backend),
      width_(std::max<int16_t>(width, 1)),
      cells_(static_cast<std::size_t>(kScreenRows) * width_, kBlank) {
  cursor_.row = std::clamp<int16_t>(start.row, 1, kScreenRows);
  cursor_.column = std::clamp<int16_t>(start.column, 1, width_);
  backend_.attach(this);
  breakRequestFlag_ = backend_.breakRequestFlag();
}

Console::~Console() { backend_.detach(this); }

uint8_t Console::cell(int16_t row, int16_t column) const {
  showHeld();
  return cells_[(row - 1) * width_ + (column - 1)];
}

std::string_view Console::rowText(int16_t row) const {
  showHeld();
  return {reinterpret_cast<const char*>(&cells_[(row - 1) * width_]),
          static_cast<std::size_t>(width_)};
}

void Console::clearScreen() {
  showHeld();
  std::fill(cells_.begin(), cells_.end(), kBlank);
  cursor_ = {1, 1};
  backend_.cleared();
}

void Console::moveCursor(int16_t row, int16_t column, Location loc) {
  showHeld();
  if (row < 1 || row > kScreenRows || column < 1 || column > width_) {
    raiseRunTimeError(errc::kIllegalFunctionCall, loc);
  }
  cursor_ = {row, column};
}

void Console::showText(std::string_view text) {
  showHeld();
  breakTest();
  fitText(text.size());
  writeCharacters(text);
}

void Console::showNumber(int16_t value) {
  showHeld();
  breakTest();
  const Text printed = printedNumberText(value);
  fitText(printed.size());
  writeCharacters(printed);
}

void Console::showLineEnd() {
  showHeld();
  lineEnd();
}

void Console::breakTest() {
  if (backend_.takeBreakRequest()) breakPending_ = true;
  if (!breakPending_) return;
  breakPending_ = false;
  backend_.dropWaitingKeys();
  throw ProgramBreak{};
}

void Console::fitText(std::size_t length) {
  if (static_cast<std::size_t>(cursor_.column - 1) + length > static_cast<std::size_t>(width_)) {
    lineEnd();
  }
}

void Console::writeCharacters(std::string_view text) {
  showHeld();
  std::size_t i = 0;
  while (i < text.size()) {
    if (!isControl(text[i])) {
      std::size_t end = i + 1;
      while (end < text.size() && !isControl(text[end])) ++end;
      putCharacters(text.substr(i, end - i));
      i = end;
      continue;
    }
    switch (static_cast<uint8_t>(text[i])) {
      case kBell:
        backend_.beep();
        break;
      case kTab: {
        // Up to the next tab stop (columns 9, 17, ...); the end of the row ends it too.
        const int16_t blanks = std::min<int16_t>(kTabWidth - (cursor_.column - 1) % kTabWidth,
                                                 width_ - cursor_.column + 1);
        static constexpr char kBlanks[kTabWidth + 1] = "        ";
        putCharacters(std::string_view(kBlanks, static_cast<std::size_t>(blanks)));
        break;
      }
      case kLineFeed:
      case kCarriageReturn:
        lineEnd();
        break;
      case kHome:
        cursor_ = {1, 1};
        break;
      case kFormFeed:
        clearScreen();
        break;
      // At a border of the screen the cursor stays where it is.
      case kCursorRight:
        if (cursor_.column < width_) ++cursor_.column;
        break;
      case kCursorLeft:
        if (cursor_.column > 1) --cursor_.column;
        break;
      case kCursorUp:
        if (cursor_.row > 1) --cursor_.row;
        break;
      case kCursorDown:
        if (cursor_.row < kScreenRows) ++cursor_.row;
        break;
    }
    ++i;
  }
}

void Console::putCharacters(std::string_view chars) {
  while (!chars.empty()) {
    const std::size_t room = static_cast<std::size_t>(width_ - cursor_.column + 1);
    const std::string_view piece = chars.substr(0, room);
    std::memcpy(rowCells(cursor_.row) + (cursor_.column - 1), piece.data(), piece.size());
    backend_.cellsWritten(cursor_.row, cursor_.column, piece);
    cursor_.column = static_cast<int16_t>(cursor_.column + piece.size());
    if (cursor_.column > width_) lineEnd();
    chars.remove_prefix(piece.size());
  }
}

void Console::lineEnd() {
  backend_.lineEnded();
  if (cursor_.row < kScrollingRows) {
    cursor_ = {static_cast<int16_t>(cursor_.row + 1), 1};
    return;
  }
  // Rows 24 and 25 scroll the area of rows 1 to 24; row 25 keeps its content.
  std::memmove(rowCells(1), rowCells(2), static_cast<std::size_t>(kScrollingRows - 1) * width_);
  std::memset(rowCells(kScrollingRows), kBlank, static_cast<std::size_t>(width_));
  cursor_ = {kScrollingRows, 1};
  backend_.scrolled();
}

void Console::showItems(std::span<const ShowItem> items) {
  showHeld();
  CellRun run{cursor_.row, cursor_.column};
  for (const ShowItem& item : items) {
    if (backend_.takeBreakRequest()) breakPending_ = true;
    if (breakPending_) {
      passToBackend(run);  // what the items before this one wrote
      breakTest();
    }
    if (item.isNumber()) {
      showItemCharacters(PrintedNumber(item.numberValue()).text(), true, run);
    } else {
      showItemCharacters(item.textValue(), item.isPlain(), run);
    }
  }
  passToBackend(run);
}

// Plain characters that stay on the row without reaching its end go straight into the cells and
// extend `run`; anything else takes the way of showText, after `run` is passed on.
void Console::showItemCharacters(std::string_view chars, bool plain, CellRun& run) {
  const auto before = static_cast<std::size_t>(cursor_.column - 1);
  if (plain && before + chars.size() < static_cast<std::size_t>(width_)) {
    if (!chars.empty()) std::memcpy(rowCells(cursor_.row) + before, chars.data(), chars.size());
    cursor_.column = static_cast<int16_t>(cursor_.column + chars.size());
    return;
  }
  passToBackend(run);
  fitText(chars.size());
  writeCharacters(chars);
  run = {cursor_.row, cursor_.column};
}

void Console::passToBackend(const CellRun& run) {
  if (run.row != cursor_.row || run.column == cursor_.column) return;
  backend_.cellsWritten(run.row, run.column,
                        std::string_view(rowCells(run.row) + (run.column - 1),
                                         static_cast<std::size_t>(cursor_.column - run.column)));
}

// A line of another row or format, or one begun while another is open: the lines held so far
// are written first.
void Console::beginOtherLine(int16_t row, std::span<const ShowItem> format) {
  showHeld();
  heldRow_ = row;
  heldFormat_ = format;
  formatTextLength_ = 0;
  formatPlain_ = true;
  for (const ShowItem& item : format) {
    if (item.isNumber()) continue;
    formatTextLength_ = static_cast<int16_t>(formatTextLength_ + item.textValue().size());
    formatPlain_ = formatPlain_ && item.isPlain();
  }
  line_ = HeldLine{};
  lineOpen_ = true;
}

// The break test before each of the next `count` items, as showItems makes it.
void Console::testLineItems(std::size_t count) {
  const volatile std::sig_atomic_t* const flag = breakRequestFlag_;
  for (std::size_t i = 0; i < count; ++i) {
    // A frame taken inside the break test writes the items before this one.
    if ((flag == nullptr || *flag != 0) && backend_.takeBreakRequest()) breakPending_ = true;
    if (breakPending_) {
      showHeld();
      breakTest();
    }
    ++line_.items;
  }
}

void Console::endLine() {
  line_.length = lineLength(line_);
  // A line that stays on its row without a scroll covers every held line not longer than it.
  const bool staysOnRow = formatPlain_ && heldRow_ < kScrollingRows && line_.length < width_;
  if (line_.begun || !staysOnRow || !backend_.showsCellsOnly()) {
    writeHeld();
    lineOpen_ = false;
    lineEnd();
    return;
  }
  while (heldCount_ != 0 && held_[heldCount_ - 1].length <= line_.length) --heldCount_;
  if (heldCount_ == kHeldLines) writeHeld();
  held_[heldCount_++] = line_;
  lineOpen_ = false;
}

int16_t Console::lineLength(const HeldLine& line) const {
  int length = formatTextLength_;
  for (std::size_t slot = 0; slot < line.slots; ++slot) {
    length += printedLength(line.values[slot]);
  }
  return static_cast<int16_t>(length);
}

void Console::writeLineItems(const HeldLine& line, std::size_t from, std::size_t to) {
  CellRun run{cursor_.row, cursor_.column};
  std::size_t slot = 0;
  for (std::size_t i = 0; i < to; ++i) {
    const ShowItem& item = heldFormat_[i];
    if (item.isNumber()) {
      const int16_t value = line.values[slot++];
      if (i >= from) showItemCharacters(PrintedNumber(value).text(), true, run);
    } else if (i >= from) {
      showItemCharacters(item.textValue(), item.isPlain(), run);
    }
  }
  passToBackend(run);
}

// Oldest first, each from column 1 of the row: the screen as the lines written one after the
// other leave it. A frame taken meanwhile finds nothing held.
void Console::writeHeld() {
  if (writingHeld_) return;
  writingHeld_ = true;
  const std::array<HeldLine, kHeldLines> lines = held_;
  const std::size_t count = heldCount_;
  heldCount_ = 0;
  for (const HeldLine& line : std::span(lines.data(), count)) {
    cursor_ = {heldRow_, 1};
    writeLineItems(line, 0, line.items);
    lineEnd();
  }
  if (lineOpen_) {
    if (!line_.begun) {
      line_.begun = true;
      cursor_ = {heldRow_, 1};
    }
    const std::size_t from = line_.shown;
    line_.shown = line_.items;
    writeLineItems(line_, from, line_.items);
  }
  writingHeld_ = false;
}

}  // namespace callstats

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
}

Console::~Console() { backend_.detach(this); }

uint8_t Console::cell(int16_t row, int16_t column) const {
  return cells_[(row - 1) * width_ + (column - 1)];
}

std::string_view Console::rowText(int16_t row) const {
  return {reinterpret_cast<const char*>(&cells_[(row - 1) * width_]),
          static_cast<std::size_t>(width_)};
}

void Console::clearScreen() {
  std::fill(cells_.begin(), cells_.end(), kBlank);
  cursor_ = {1, 1};
  backend_.cleared();
}

void Console::moveCursor(int16_t row, int16_t column, Location loc) {
  if (row < 1 || row > kScreenRows || column < 1 || column > width_) {
    raiseRunTimeError(errc::kIllegalFunctionCall, loc);
  }
  cursor_ = {row, column};
}

void Console::showText(std::string_view text) {
  breakTest();
  fitText(text.size());
  writeCharacters(text);
}

void Console::showNumber(int16_t value) {
  breakTest();
  const Text printed = printedNumberText(value);
  fitText(printed.size());
  writeCharacters(printed);
}

void Console::showLineEnd() { lineEnd(); }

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

}  // namespace callstats

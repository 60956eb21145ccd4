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

// What lineItems looks at while a break is pending or when the back-end has no flag.
const volatile std::sig_atomic_t kAlwaysRaised = 1;

constexpr uint64_t kLanes = 0x0001000100010001;  // 1 in each 16-bit lane
constexpr uint64_t kTops = 0x8000 * kLanes;

// The magnitudes of the 16-bit lanes of `lanes` (at most 32768 each): a negative lane is turned
// into its complement plus 1.
uint64_t laneMagnitudes(uint64_t lanes) {
  const uint64_t negative = (lanes & kTops) >> 15;
  return (lanes ^ (negative * 0xFFFF)) + negative;
}

// 1 in each lane whose magnitude is at least the lane's power of ten in `powers`: adding
// 32768 minus the power carries such a lane, and only such a lane, into its top bit.
uint64_t lanesReaching(uint64_t magnitudes, uint64_t powers) {
  return ((magnitudes + (kTops - powers)) & kTops) >> 15;
}

}  // namespace

Console::Console(ScreenBackend& backend, int16_t width, CursorPosition start)
    : backend_(backend),
      width_(std::max<int16_t>(width, 1)),
      cells_(static_cast<std::size_t>(kScreenRows) * width_, kBlank) {
  cursor_.row = std::clamp<int16_t>(start.row, 1, kScreenRows);
  cursor_.column = std::clamp<int16_t>(start.column, 1, width_);
  backend_.attach(this);
  breakRequestFlag_ = backend_.breakRequestFlag();
  notePending(false);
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

void Console::notePending(bool pending) {
  breakPending_ = pending;
  itemsFlag_ = pending || breakRequestFlag_ == nullptr ? &kAlwaysRaised : breakRequestFlag_;
}

void Console::breakTest() {
  if (backend_.takeBreakRequest()) notePending(true);
  if (!breakPending_) return;
  notePending(false);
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
    if (backend_.takeBreakRequest()) notePending(true);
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
  bool plain = true;
  for (const ShowItem& item : format) {
    if (item.isNumber()) continue;
    formatTextLength_ = static_cast<int16_t>(formatTextLength_ + item.textValue().size());
    plain = plain && item.isPlain();
  }
  formatHoldable_ = plain && row < kScrollingRows;
  line_ = HeldLine{};
  lineOpen_ = true;
}

// The break test before each of the next `count` items, as showItems makes it.
void Console::testLineItems(std::size_t count) {
  const volatile std::sig_atomic_t* const flag = breakRequestFlag_;
  for (std::size_t i = 0; i < count; ++i) {
    // A frame taken inside the break test writes the items before this one.
    if ((flag == nullptr || *flag != 0) && backend_.takeBreakRequest()) notePending(true);
    if (breakPending_) {
      showHeld();
      breakTest();
    }
    ++line_.items;
  }
}

void Console::endLine() {
  const int numbers = numberCharacters(line_);
  const auto length = static_cast<int16_t>(formatTextLength_ + numbers);
  // A line that stays on its row without a scroll covers every held line not longer than it.
  // While lines are held, the back-end's answer that let them be held stands.
  const bool staysOnRow = formatHoldable_ && length < width_;
  if (line_.begun || !staysOnRow || (heldCount_ == 0 && !backend_.showsCellsOnly())) {
    writeHeld();
    lineOpen_ = false;
    lineEnd();
    return;
  }
  // The lengths decrease, so the lines kept are the first ones: those longer than this one. A
  // byte of heldLengths_ above `mark` reaches its top bit when 127 - mark is added (the bytes
  // are at most 43: no carry), one that is not (0 included) does not.
  constexpr uint64_t kBytes = 0x0101010101010101;
  const auto mark = static_cast<uint64_t>(numbers + 1);
  const uint64_t kept = ((heldLengths_ + (127 - mark) * kBytes) >> 7) & kBytes;
  auto count = static_cast<std::size_t>((kept * kBytes) >> 56);
  uint64_t lengths = heldLengths_ & (kept * 0xFF);
  if (count == kHeldLines) {
    writeHeld();  // leaves none held
    count = 0;
    lengths = 0;
  }
  heldLengths_ = lengths | (mark << (8 * count));
  held_[count] = line_;
  heldCount_ = static_cast<uint8_t>(count + 1);
  lineOpen_ = false;
}

int Console::numberCharacters(const HeldLine& line) const {
  // printedNumberText's characters: the sign character, a digit and the blank, and one more
  // digit for each of 10, 100, 1000 and 10000 that the magnitude reaches. The slots not given
  // hold 0 (a line starts with all of them 0), so every slot can be tested and only the given
  // ones take three.
  static_assert(kLineSlots == 6);
  uint64_t first = 0;  // slots 0 to 3, one to a lane
  std::memcpy(&first, line.values.data(), sizeof first);
  const uint64_t magnitudes = (first & kTops) != 0 ? laneMagnitudes(first) : first;
  uint64_t reached =
      lanesReaching(magnitudes, 10 * kLanes) + lanesReaching(magnitudes, 100 * kLanes) +
      lanesReaching(magnitudes, 1000 * kLanes) + lanesReaching(magnitudes, 10000 * kLanes);
  // Slots 4 and 5 add digits only when one of them reaches 10 or is negative (never in a line of
  // five numbers whose last is a digit, as the progress line).
  if (static_cast<uint16_t>(line.values[4]) > 9 || line.values[5] != 0) {
    uint32_t last = 0;
    std::memcpy(&last, line.values.data() + 4, sizeof last);
    const uint64_t lastMagnitudes = laneMagnitudes(last);
    const uint64_t lastTwice = lastMagnitudes | (lastMagnitudes << 32);  // lanes 2 and 3 free
    reached += lanesReaching(lastTwice, 10 * 0x10001 + (100 * 0x10001ull << 32)) +
               lanesReaching(lastTwice, 1000 * 0x10001 + (10000 * 0x10001ull << 32));
  }
  const auto longer = static_cast<int>((reached * kLanes) >> 48);  // the lanes' sum
  return 3 * line.slots + longer;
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
  heldLengths_ = 0;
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

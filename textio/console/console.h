// The text screen: 25 rows of W cells, the console's own cursor, the keyboard break flag.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "textio/console/screen_backend.h"
#include "textio/core/run_time_error.h"
#include "textio/core/text.h"

namespace callstats {

inline constexpr int16_t kScreenRows = 25;
/// The scrolling area is rows 1 to this row; row 25 lies outside it.
inline constexpr int16_t kScrollingRows = 24;

/// Thrown by `showText` and `showNumber` when a keyboard break is pending: the program then
/// ends exactly as at its normal end, with no message.
struct ProgramBreak {};

struct CursorPosition {
  int16_t row = 1;     // 1 to 25
  int16_t column = 1;  // 1 to W
  friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

/// True for the codes that the console acts on instead of putting them into a cell.
constexpr bool isConsoleControl(char c) {
  // 7 the beep, 9 to 13 the tab, line ends, home and clear, 28 to 31 the cursor moves.
  const auto code = static_cast<unsigned char>(c);
  return code == 7 || (code >= 9 && code <= 13) || (code >= 28 && code <= 31);
}

/// One item of `Console::showItems`: a text as for `showText`, or a number as for `showNumber`.
/// An item made in a constant expression knows at compile time whether its text is plain.
class ShowItem {
 public:
  static constexpr ShowItem text(std::string_view text) {
    bool plain = true;
    for (char c : text) plain = plain && !isConsoleControl(c);
    return ShowItem(text, 0, false, plain);
  }
  static constexpr ShowItem number(int16_t value) { return ShowItem({}, value, true, true); }
  /// A number item of a line format (`Console::beginLine`): its value comes with the line.
  static constexpr ShowItem slot() { return number(0); }

  constexpr bool isNumber() const { return isNumber_; }
  /// No control codes: every character goes into a cell.
  constexpr bool isPlain() const { return plain_; }
  constexpr std::string_view textValue() const { return text_; }
  constexpr int16_t numberValue() const { return number_; }

 private:
  constexpr ShowItem(std::string_view text, int16_t number, bool isNumber, bool plain)
      : text_(text), number_(number), isNumber_(isNumber), plain_(plain) {}

  std::string_view text_;
  int16_t number_;
  bool isNumber_;
  bool plain_;
};

/// The screen model. Every change is passed on to the backend, which shows it (a terminal, a
/// plain log, or nothing in tests). The model starts blank: what the screen held before the
/// program started is not known to it.
class Console {
 public:
  /// `width` is W (at least 1); `start` is where the system's cursor stands (kept on the screen).
  Console(ScreenBackend& backend, int16_t width, CursorPosition start);
  ~Console();

  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  int16_t width() const { return width_; }
  CursorPosition cursor() const {
    showHeld();
    return cursor_;
  }
  /// The character in a cell (row 1 to 25, column 1 to W).
  uint8_t cell(int16_t row, int16_t column) const;
  /// Row `row` as text, trailing blanks included.
  std::string_view rowText(int16_t row) const;

  void clearScreen();
  /// Error 5 when the row is not 1 to 25 or the column not 1 to W.
  void moveCursor(int16_t row, int16_t column, Location loc);
  /// Break test, fit rule, then the characters at the cursor.
  void showText(std::string_view text);
  void showNumber(int16_t value);
  void showLineEnd();
  /// The items in order, exactly as `showText` and `showNumber` one after the other: the break
  /// test before each item, then its fit rule and its characters. Plain items that follow each
  /// other on a row reach the backend as one write.
  void showItems(std::span<const ShowItem> items);
  /// The characters at the cursor with no break test and no fit rule (the error report, the
  /// screen device).
  void writeCharacters(std::string_view text);

  /// A line written from column 1 of one row and ended by a line end, again and again (a
  /// progress line): `beginLine`, `lineItems` for its items in one or more batches, `endLine` do
  /// what `moveCursor(row, 1)`, `showItems` and `showLineEnd` do, break tests included, but the
  /// cells are written only when the screen is looked at or changed otherwise: at any other
  /// operation of the console, when its rows, cells or cursor are read, and when the back-end
  /// calls `showHeld` (a frame, a hand-over, the end). A held line that a later one covers whole
  /// is never written; lines that would not stay on their row are written at once.
  ///
  /// `format` holds the line's items, at most kLineSlots of them numbers (made with
  /// ShowItem::slot), and must outlive the console.
  void beginLine(int16_t row, std::span<const ShowItem> format, Location loc) {
    if (row < 1 || row > kScreenRows) raiseRunTimeError(errc::kIllegalFunctionCall, loc);
    // The common case, the same line again: only the new line's state.
    if (!lineOpen_ && row == heldRow_ && format.data() == heldFormat_.data() &&
        format.size() == heldFormat_.size()) {
      line_ = HeldLine{};
      lineOpen_ = true;
      return;
    }
    beginOtherLine(row, format);
  }
  /// The next `count` items of the line; `values` fill their number slots in order.
  void lineItems(std::size_t count, std::initializer_list<int16_t> values) {
    std::size_t slot = line_.slots;
    for (int16_t value : values) line_.values[slot++] = value;
    line_.slots = static_cast<uint8_t>(slot);
    // No break asked for: the break tests between the items find nothing to do.
    if (*itemsFlag_ == 0) {
      line_.items = static_cast<uint8_t>(line_.items + count);
      return;
    }
    testLineItems(count);
  }
  void endLine();
  /// Writes the held lines into the cells and passes them to the back-end.
  void showHeld() const {
    // The held lines belong to the screen already; putting them into the cells changes nothing
    // a reader can tell, so a const reader may do it (a Console is never made const).
    if (heldCount_ != 0 || lineOpen_) const_cast<Console*>(this)->writeHeld();
  }

  static constexpr std::size_t kLineSlots = 6;

  void setBreakPending() { notePending(true); }
  /// The break test alone: ends the run (throws ProgramBreak) when a break is pending. For a
  /// read that the break key interrupted, so that it ends the run at once.
  void endOnBreak() {
    showHeld();
    breakTest();
  }
  /// As endOnBreak, but only when the back-end's request flag is raised (never for a back-end
  /// without one): cheap enough for every block of a long read.
  void endOnRaisedBreak() {
    if (breakRequestFlag_ != nullptr && *breakRequestFlag_ != 0) endOnBreak();
  }
  bool breakPending() const { return breakPending_; }

  ScreenBackend& backend() { return backend_; }

 private:
  void breakTest();
  /// Sets breakPending_, and itemsFlag_ with it.
  void notePending(bool pending);
  void beginOtherLine(int16_t row, std::span<const ShowItem> format);
  void testLineItems(std::size_t count);
  void fitText(std::size_t length);
  /// Puts ordinary characters (no control codes) at the cursor, a line end after column W.
  void putCharacters(std::string_view chars);
  void lineEnd();
  /// The cells of one row from `column` up to the cursor, put into the model by showItems and
  /// not yet passed to the backend.
  struct CellRun {
    int16_t row;
    int16_t column;
  };
  void showItemCharacters(std::string_view chars, bool plain, CellRun& run);
  void passToBackend(const CellRun& run);

  /// One line of the held format: its values and how much of it exists.
  struct HeldLine {
    std::array<int16_t, kLineSlots> values{};
    uint8_t slots = 0;   // values given so far
    uint8_t items = 0;   // items whose break test has passed
    uint8_t shown = 0;   // items already in the cells (begun only)
    bool begun = false;  // the cursor was moved to the row and items from `shown` on follow it
  };
  /// The items from `from` up to `to` of `line` into the cells, as showItems would with no
  /// break tests.
  void writeLineItems(const HeldLine& line, std::size_t from, std::size_t to);
  void writeHeld();
  /// The characters of the numbers of `line`, each with its sign character and blank.
  int numberCharacters(const HeldLine& line) const;
  char* rowCells(int16_t row) { return reinterpret_cast<char*>(&cells_[(row - 1) * width_]); }

  ScreenBackend& backend_;
  int16_t width_;
  CursorPosition cursor_;
  std::vector<uint8_t> cells_;
  bool breakPending_ = false;

  // The held lines: complete lines of strictly decreasing length (oldest first), then the line
  // being written when lineOpen_. All of them use heldFormat_ on heldRow_.
  static constexpr std::size_t kHeldLines = 8;
  std::span<const ShowItem> heldFormat_;
  int16_t heldRow_ = 0;
  int16_t formatTextLength_ = 0;  // the characters of the format's texts
  // No text of the format holds a control code and the row is above the scrolling rows.
  bool formatHoldable_ = false;
  const volatile std::sig_atomic_t* breakRequestFlag_ = nullptr;  // the back-end's
  // What lineItems looks at: the back-end's request flag, or a flag that is always raised while
  // a break is pending and for a back-end without a flag (every item is then tested).
  const volatile std::sig_atomic_t* itemsFlag_ = nullptr;
  bool lineOpen_ = false;
  bool writingHeld_ = false;
  uint8_t heldCount_ = 0;
  std::array<HeldLine, kHeldLines> held_{};
  // One byte for each held line, the first line's lowest: its characters beyond the format's
  // texts, plus 1 (at most 7 for each number slot). 0 behind the last held line.
  uint64_t heldLengths_ = 0;
  static_assert(kHeldLines == sizeof(uint64_t) && 7 * kLineSlots + 1 < 128);
  HeldLine line_;
};

}  // namespace callstats

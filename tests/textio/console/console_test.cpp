/*
 * Drives a Console over a recording backend and checks the model it keeps: the cursor, the cells,
 * and the errors and breaks it raises. A typical test places the cursor with `at`, writes through
 * showText, showNumber or writeCharacters, and then compares the cursor and the trimmed rows.
 * showText and showNumber test for a break and apply the fit rule before they write, while
 * writeCharacters does neither. The cases of a table share one Console, so each sets up the
 * cursor, and where it matters the screen, before it writes.
 */
#include "textio/console/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/recording_screen.h"
#include "support/scratch_dir.h"
#include "textio/core/locations.h"

namespace callstats {
namespace {

using testing::errorOf;
using testing::ErrorSeen;
using testing::RecordingBackend;
using testing::trimmedRow;

// For moves that are expected to succeed. Tests of a failing move pass another location, to see
// that the error carries it.
constexpr Location kAnyLoc = loc::kProgressCursor;

// "R1" to "R25": what numberRows puts on each row.
std::string rowLabel(int16_t row) {
  std::string label = "R";
  label += std::to_string(row);
  return label;
}

class ConsoleTest : public ::testing::Test {
 protected:
  // Declared before `console`, which is constructed with it: members are initialised in
  // declaration order.
  RecordingBackend backend;
  Console console{backend, 80, {1, 1}};

  // Makes no break test, so it can also place the cursor while a break is pending.
  void at(int16_t row, int16_t column) { console.moveCursor(row, column, kAnyLoc); }
  /// Writes "1", "2", ... into column 1 of rows 1 to 25.
  void numberRows() {
    // The labels are at most 3 characters, so even the one on row 25 stays clear of column 80 and
    // nothing scrolls. Whatever stands behind a label is kept.
    for (int16_t row = 1; row <= kScreenRows; ++row) {
      at(row, 1);
      console.showText(rowLabel(row));
    }
  }
};

// The fit rule and the line end after column W, with W = 80.
TEST_F(ConsoleTest, FitRuleAndWrap) {
  struct Case {
    const char* name;
    CursorPosition start;
    std::string text;
    CursorPosition end;
    // (row, trimmed content) pairs that must hold afterwards.
    std::vector<std::pair<int16_t, std::string>> rows;
  };
  const std::string ten(10, 'a');
  const std::string eleven(11, 'b');
  const std::string full(80, 'c');
  const std::string longer = std::string(80, 'd') + "e";
  // A text fits when column - 1 + length is at most 80. From column 71, 70 + 10 = 80 fits and 70 +
  // 11 = 81 does not. The 81 characters do not fit even from column 1, so row 1 stays empty, the
  // d's fill row 2 and the "e" lands on row 3.
  const Case cases[] = {
      {"10 chars from column 71 end in 80",
       {5, 71},
       ten,
       {6, 1},
       {{5, std::string(70, ' ') + ten}, {6, ""}}},
      {"11 chars from column 71 start on the next row",
       {5, 71},
       eleven,
       {6, 12},
       {{5, ""}, {6, eleven}}},
      {"80 chars from column 1 stay on the row", {1, 1}, full, {2, 1}, {{1, full}, {2, ""}}},
      {"81 chars from column 1 make a line end first",
       {1, 1},
       longer,
       {3, 2},
       {{1, ""}, {2, std::string(80, 'd')}, {3, "e"}}},
      {"empty text makes no line end at column 80", {7, 80}, "", {7, 80}, {}},
      {"1 char at column 80 fits and wraps",
       {7, 80},
       "x",
       {8, 1},
       {{7, std::string(79, ' ') + "x"}}},
      {"2 chars at column 80 start on the next row", {7, 80}, "xy", {8, 3}, {{7, ""}, {8, "xy"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows 5 and 7 are used by several cases, so leftovers would spoil the row checks.
    console.clearScreen();
    at(c.start.row, c.start.column);
    console.showText(c.text);
    EXPECT_EQ(console.cursor(), c.end);
    for (const auto& [row, content] : c.rows) EXPECT_EQ(trimmedRow(console, row), content);
  }
}

// 75 + 5 = 80 fits, and reaching column 80 moves the cursor to row 4 at once. The explicit line
// end then starts from row 4, which is why that row stays empty.
TEST_F(ConsoleTest, TextEndingInColumnWThenLineEndLeavesAnEmptyRow) {
  at(3, 1);
  console.showText("short");
  at(3, 76);
  console.showText("12345");
  EXPECT_EQ(console.cursor(), (CursorPosition{4, 1}));
  console.showLineEnd();
  EXPECT_EQ(console.cursor(), (CursorPosition{5, 1}));
  EXPECT_EQ(trimmedRow(console, 4), "");
  EXPECT_EQ(trimmedRow(console, 3), "short" + std::string(70, ' ') + "12345");
}

TEST_F(ConsoleTest, NumbersCountSignAndTrailingBlankForTheFitRule) {
  struct Case {
    int16_t value;
    int16_t column;
    CursorPosition end;
    const char* rowText;  // trimmed content of the row the number landed on
  };
  // A number takes a blank or minus sign, its digits and a trailing blank, so 12345 and -32768
  // both need 7 characters.
  const Case cases[] = {
      {12345, 74, {2, 1}, " 12345"},  // 73 + 7 = 80: fits, ends in column 80
      {12345, 75, {2, 8}, " 12345"},  // 74 + 7 = 81: the next row
      {-32768, 74, {2, 1}, "-32768"}, {7, 78, {2, 1}, " 7"},  // " 7 " is 3 characters
      {7, 79, {2, 4}, " 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    console.clearScreen();
    at(1, c.column);
    console.showNumber(c.value);
    EXPECT_EQ(console.cursor(), c.end);
    // End column 1 means the number filled row 1 and wrapped. A number moved to row 2 takes at
    // least 3 characters, so it ends in column 4 or later.
    const int16_t row = c.end.column == 1 ? 1 : 2;
    const std::string expected =
        row == 1 ? std::string(c.column - 1, ' ') + c.rowText : std::string(c.rowText);
    EXPECT_EQ(trimmedRow(console, row), expected);
  }
}

// The second text covers columns 1 to 13, so its "9" replaces just the "1" of 12345.
TEST_F(ConsoleTest, ShortTextOverLongerLeavesTheTailVisible) {
  at(2, 1);
  console.showText("Calls seen: 12345 node 3");
  at(2, 1);
  console.showText("Calls seen: 9");
  EXPECT_EQ(trimmedRow(console, 2), "Calls seen: 92345 node 3");
  // A line end does not erase behind the cursor either.
  at(2, 5);
  console.showLineEnd();
  EXPECT_EQ(trimmedRow(console, 2), "Calls seen: 92345 node 3");
}

TEST_F(ConsoleTest, LineEndOnRows24And25ScrollsRows1To24AndKeepsRow25) {
  for (int16_t from : {int16_t{24}, int16_t{25}}) {
    SCOPED_TRACE(from);
    // The first pass leaves the labels shifted up by one. Without the clear, writing "R9" over the
    // "R10" on row 9 would give "R90".
    console.clearScreen();
    numberRows();
    at(from, 3);
    console.showLineEnd();
    EXPECT_EQ(console.cursor(), (CursorPosition{24, 1}));
    EXPECT_EQ(trimmedRow(console, 1), "R2");  // row 1's content is lost
    EXPECT_EQ(trimmedRow(console, 23), "R24");
    EXPECT_EQ(trimmedRow(console, 24), "");  // the new row is blank
    EXPECT_EQ(trimmedRow(console, 25), "R25");
  }
  // A line end on row 23 only moves the cursor.
  console.clearScreen();
  numberRows();
  at(23, 9);
  console.showLineEnd();
  EXPECT_EQ(console.cursor(), (CursorPosition{24, 1}));
  EXPECT_EQ(trimmedRow(console, 1), "R1");
}

// "x" and "y" fill columns 79 and 80 of row 25. The line end then scrolls rows 1 to 24, which
// takes "R24" to row 23, and "z" opens the blank row 24.
TEST_F(ConsoleTest, WritingPastColumnWOnRow25ScrollsAndMovesToRow24) {
  numberRows();
  at(25, 79);
  console.writeCharacters("xyz");
  EXPECT_EQ(console.cursor(), (CursorPosition{24, 2}));
  EXPECT_EQ(trimmedRow(console, 25), "R25" + std::string(75, ' ') + "xy");
  EXPECT_EQ(trimmedRow(console, 24), "z");
  EXPECT_EQ(trimmedRow(console, 23), "R24");
}

TEST_F(ConsoleTest, MoveCursorLimits) {
  struct Case {
    int16_t row;
    int16_t column;
    bool valid;
  };
  const Case cases[] = {
      {1, 1, true},  {25, 80, true}, {2, 1, true},   {0, 1, false},       {26, 1, false},
      {1, 0, false}, {1, 81, false}, {-1, 5, false}, {25, -32768, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
    // A known position inside the screen, so that a refused move can be seen to leave the cursor
    // alone.
    at(10, 10);
    const ErrorSeen seen = errorOf([&] { console.moveCursor(c.row, c.column, loc::kHomeCursor); });
    if (c.valid) {
      EXPECT_EQ(seen, ErrorSeen{});
      EXPECT_EQ(console.cursor(), (CursorPosition{c.row, c.column}));
    } else {
      EXPECT_EQ(seen, (ErrorSeen{errc::kIllegalFunctionCall, loc::kHomeCursor}));
      EXPECT_EQ(console.cursor(), (CursorPosition{10, 10}));
    }
  }
}

TEST_F(ConsoleTest, MoveCursorChangesNothingOnTheScreen) {
  at(2, 1);
  console.showText("Processing");
  at(2, 1);
  EXPECT_EQ(trimmedRow(console, 2), "Processing");
}

TEST_F(ConsoleTest, TabStopsEveryEightColumns) {
  struct Case {
    int16_t column;
    CursorPosition end;
  };
  // Stops are columns 1, 9, 17 and so on up to 73. From column 8 the next is 9, and from 9 it is
  // 17. From 73 it would be 81, so the tab blanks up to column 80 and goes on to the next row.
  const Case cases[] = {
      {1, {1, 9}},   {2, {1, 9}},  {8, {1, 9}},  {9, {1, 17}},
      {72, {1, 73}}, {73, {2, 1}}, {80, {2, 1}},  // the last stop passes column W
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    console.clearScreen();
    // The marks make the tab's blanks visible. Filling the row wraps the cursor to row 2, so it
    // has to be moved back.
    console.writeCharacters(std::string(80, '#'));
    at(1, c.column);
    console.writeCharacters("\t");
    EXPECT_EQ(console.cursor(), c.end);
    // The tab writes blanks over what stood there.
    const int16_t last = c.end.row == 1 ? c.end.column - 1 : 80;
    for (int16_t col = c.column; col <= last; ++col) EXPECT_EQ(console.cell(1, col), ' ') << col;
    // The tab stops short of its target column, so the mark there survives.
    if (c.end.row == 1) {
      EXPECT_EQ(console.cell(1, c.end.column), '#');
    }
  }
}

TEST_F(ConsoleTest, ControlCodes) {
  struct Case {
    const char* name;
    CursorPosition start;
    std::string text;
    CursorPosition end;
  };
  // Cursor moves stop at the screen's edges and do not wrap. Moving down can enter row 25 without
  // the scroll that a line end on row 24 makes.
  const Case cases[] = {
      {"line feed", {3, 5}, "\n", {4, 1}},
      {"carriage return", {3, 5}, "\r", {4, 1}},
      {"home", {3, 5}, "\x0b", {1, 1}},
      {"bell does not move", {3, 5}, "\x07", {3, 5}},
      {"right", {3, 5}, "\x1c", {3, 6}},
      {"left", {3, 5}, "\x1d", {3, 4}},
      {"up", {3, 5}, "\x1e", {2, 5}},
      {"down", {3, 5}, "\x1f", {4, 5}},
      {"right at column W stays", {3, 80}, "\x1c", {3, 80}},
      {"left at column 1 stays", {3, 1}, "\x1d", {3, 1}},
      {"up at row 1 stays", {1, 5}, "\x1e", {1, 5}},
      {"down at row 25 stays", {25, 5}, "\x1f", {25, 5}},
      {"down from row 24 reaches row 25", {24, 5}, "\x1f", {25, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    numberRows();
    at(c.start.row, c.start.column);
    console.writeCharacters(c.text);
    EXPECT_EQ(console.cursor(), c.end);
    // None of them changes a cell or scrolls.
    for (int16_t row = 1; row <= kScreenRows; ++row) {
      EXPECT_EQ(trimmedRow(console, row), rowLabel(row));
    }
  }
  // The events are not cleared between cases, so this counts beeps over the whole table: one, from
  // the bell case.
  EXPECT_EQ(std::count(backend.events.begin(), backend.events.end(), "beep"), 1);
}

TEST_F(ConsoleTest, FormFeedClearsAndOtherLowCodesAreCells) {
  numberRows();
  at(10, 10);
  // The literal is split because "b" is a hex digit and would otherwise become part of the \x0c
  // escape.
  console.writeCharacters(
      std::string("a\x0c"
                  "b",
                  3));
  EXPECT_EQ(console.cursor(), (CursorPosition{1, 2}));
  EXPECT_EQ(trimmedRow(console, 1), "b");
  EXPECT_EQ(trimmedRow(console, 10), "");
  // Codes 0, 1, 8, 27 and 127 are ordinary cells.
  const std::string cells("\x00\x01\x08\x1b\x7f", 5);
  console.writeCharacters(cells);
  EXPECT_EQ(console.rowText(1).substr(1, 5), cells);
  EXPECT_EQ(console.cursor(), (CursorPosition{1, 7}));
}

TEST_F(ConsoleTest, ClearScreenBlanksEverythingAndHomes) {
  numberRows();
  at(12, 40);
  console.clearScreen();
  EXPECT_EQ(console.cursor(), (CursorPosition{1, 1}));
  for (int16_t row = 1; row <= kScreenRows; ++row) EXPECT_EQ(trimmedRow(console, row), "");
}

// Line ends, writeCharacters, clears and cursor moves leave a pending break alone. The next
// showText or showNumber throws before it writes, clears the flag and drops the waiting keys.
TEST_F(ConsoleTest, BreakPendingWaitsForTheNextTextOrNumber) {
  for (bool number : {false, true}) {
    SCOPED_TRACE(number ? "showNumber" : "showText");
    console.clearScreen();
    // The whole event list is compared below, so the first pass's "drop keys" must go.
    backend.events.clear();
    console.setBreakPending();
    at(5, 5);
    console.showLineEnd();
    console.writeCharacters("Error 62 ");
    console.clearScreen();
    at(4, 7);
    EXPECT_EQ(console.cursor(), (CursorPosition{4, 7}));
    EXPECT_TRUE(console.breakPending());

    EXPECT_THROW(number ? console.showNumber(42) : console.showText("more"), ProgramBreak);
    EXPECT_EQ(console.cursor(), (CursorPosition{4, 7}));
    EXPECT_EQ(trimmedRow(console, 4), "");
    EXPECT_FALSE(console.breakPending());
    EXPECT_EQ(backend.events, std::vector<std::string>{"drop keys"});
    console.showText("after");  // the flag was cleared
    EXPECT_EQ(trimmedRow(console, 4), "      after");
  }
}

TEST_F(ConsoleTest, BreakKeyPressedAtTheBackendIsSeenByTheNextText) {
  backend.breakPressed = true;
  at(3, 3);  // no break test here
  EXPECT_TRUE(backend.breakPressed);
  // The throw uses up the key press, so the next showText writes normally.
  EXPECT_THROW(console.showText("x"), ProgramBreak);
  EXPECT_EQ(trimmedRow(console, 3), "");
  EXPECT_NO_THROW(console.showText("y"));
}

// 74 + 26 = 100 would make showText start on row 6. Here the first 6 characters fill row 5 and the
// other 20 go to row 6, leaving the cursor in column 21.
TEST_F(ConsoleTest, WriteCharactersHasNoFitRule) {
  at(5, 75);
  console.writeCharacters("Error 62  at pgm-ctr: 204 ");
  EXPECT_EQ(trimmedRow(console, 5), std::string(74, ' ') + "Error");
  EXPECT_EQ(trimmedRow(console, 6), "62  at pgm-ctr: 204");
  EXPECT_EQ(console.cursor(), (CursorPosition{6, 21}));
}

TEST(ConsoleWidthTest, OtherWidthsAndStartCursor) {
  testing::RecordingBackend backend;
  Console narrow(backend, 40, {30, 99});  // a start outside the screen is kept on it
  EXPECT_EQ(narrow.cursor(), (CursorPosition{25, 40}));
  narrow.moveCursor(1, 31, kAnyLoc);
  narrow.showText("0123456789");  // 30 + 10 = 40: fits
  EXPECT_EQ(narrow.cursor(), (CursorPosition{2, 1}));
  // 31 + 10 = 41 passes column 40, so the text moves to row 2 and ends before column 11.
  narrow.moveCursor(1, 32, kAnyLoc);
  narrow.showText("0123456789");
  EXPECT_EQ(narrow.cursor(), (CursorPosition{2, 11}));
  // The column limit follows the console's width. Unlike the start cursor, a move outside it is
  // refused, not clamped.
  EXPECT_EQ(errorOf([&] { narrow.moveCursor(1, 41, loc::kHomeCursor); }),
            (ErrorSeen{errc::kIllegalFunctionCall, loc::kHomeCursor}));
  EXPECT_EQ(errorOf([&] { narrow.moveCursor(1, 40, loc::kHomeCursor); }), ErrorSeen{});
}

}  // namespace
}  // namespace callstats

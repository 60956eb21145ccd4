/*
 * Runs a Console on a VtScreen that writes to a RecordingPort, and checks the bytes that arrive
 * there. Some tests compare these bytes literally, which fixes the choice and order of the
 * sequences; others feed them to MiniTerminal, which keeps its own cells, cursor and scrolling
 * region, and check its state. take() hands over what was recorded since the previous call, so
 * several tests call it once to drop the setup output. The last test covers parseCursorReport
 * alone, without a screen.
 */
#include "textio/console/vt_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "recording_screen.h"
#include "textio/console/cp437.h"
#include "textio/core/locations.h"

namespace callstats {
namespace {

using testing::RecordingPort;

constexpr Location kAnyLoc = loc::kProgressCursor;

// A terminal of 25 rows that understands the sequences a VtScreen may send, and flags any other.
// The recording port's "<name>" markers are skipped (the tests write no '<').
class MiniTerminal {
 public:
  explicit MiniTerminal(int width) : width_(width) {
    for (auto& row : cells_) row.assign(static_cast<std::size_t>(width), " ");
  }

  // No partial state is kept between calls, so `bytes` must end on a whole sequence; one that is
  // cut off is recorded as a problem.
  void feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c == '<') {
        i = bytes.find('>', i) + 1;
      } else if (c == 0x1b) {
        i = escape(bytes, i + 1);
      } else if (c == '\n') {
        lineFeed();
        ++i;
      } else if (c == '\a') {
        ++bells;
        ++i;
      } else if (c < 0x20) {
        fail("unexpected control byte " + std::to_string(c));
        ++i;
      } else {
        // The lead byte gives the length of a UTF-8 glyph: for ░ it is 0xE2, so three bytes go
        // into one cell.
        std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        put(std::string(bytes.substr(i, length)));
        i += length;
      }
    }
  }

  const std::string& glyph(int row, int column) const { return cells_[row - 1][column - 1]; }

  int row = 1;
  int column = 1;
  bool cursorVisible = true;
  int top = 1;
  int bottom = 25;
  int bells = 0;
  // Violations are collected here and fail nothing by themselves; a test has to compare the list
  // with an empty one.
  std::vector<std::string> problems;

 private:
  void fail(std::string problem) { problems.push_back(std::move(problem)); }

  // `i` is the index just after the escape byte; the result is the index of the first byte not
  // consumed, where feed() goes on.
  std::size_t escape(std::string_view bytes, std::size_t i) {
    if (i >= bytes.size()) {
      fail("escape at the end");
      return i;
    }
    if (bytes[i] == '7') {
      saved_ = {row, column};
      return i + 1;
    }
    if (bytes[i] == '8') {
      row = saved_[0];
      column = saved_[1];
      pendingWrap_ = false;
      return i + 1;
    }
    if (bytes[i] != '[') {
      fail("unknown escape");
      return i + 1;
    }
    ++i;
    std::string params;
    while (i < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[i])) ||
                                bytes[i] == ';' || bytes[i] == '?')) {
      params.push_back(bytes[i++]);
    }
    if (i >= bytes.size()) {
      fail("unfinished sequence");
      return i;
    }
    const char final = bytes[i];
    std::vector<int> numbers;
    {
      std::string digits;
      // The added ';' closes the last number, and an empty number becomes 0: "1;24" gives {1, 24}
      // and no parameters give {0}, so numbers[0] always exists.
      for (char p : params + ";") {
        if (p == ';') {
          numbers.push_back(digits.empty() ? 0 : std::stoi(digits));
          digits.clear();
        } else if (p != '?') {
          digits.push_back(p);
        }
      }
    }
    if (params == "?25" && final == 'l') {
      cursorVisible = false;
    } else if (params == "?25" && final == 'h') {
      cursorVisible = true;
    } else if (final == 'H') {
      row = numbers[0] == 0 ? 1 : numbers[0];
      column = numbers.size() < 2 || numbers[1] == 0 ? 1 : numbers[1];
      pendingWrap_ = false;
    } else if (final == 'r') {
      top = params.empty() ? 1 : numbers[0];
      bottom = params.empty() ? 25 : numbers[1];
      // Setting or undoing the region also moves the cursor home, so a position sent before it
      // would be lost.
      row = 1;
      column = 1;
      pendingWrap_ = false;
    } else if (params == "2" && final == 'K') {
      for (auto& cell : cells_[row - 1]) cell = " ";
    } else {
      fail("unknown sequence " + params + final);
    }
    return i + 1;
  }

  void lineFeed() {
    pendingWrap_ = false;
    // Only rows top to bottom shift. With the region 1 to 24, row 25 keeps its cells, and a line
    // feed there moves nothing.
    if (row == bottom) {
      for (int r = top; r < bottom; ++r) cells_[r - 1] = cells_[r];
      cells_[bottom - 1].assign(static_cast<std::size_t>(width_), " ");
    } else if (row < 25) {
      ++row;
    }
  }

  void put(std::string glyph) {
    // Filling the last column leaves the cursor on it. The next character needs a new position or
    // a line feed first, or it counts as a problem.
    if (pendingWrap_) fail("a character wrapped at the end of a row");
    cells_[row - 1][column - 1] = std::move(glyph);
    if (column == width_) {
      pendingWrap_ = true;
    } else {
      ++column;
    }
  }

  int width_;
  bool pendingWrap_ = false;
  std::array<int, 2> saved_ = {1, 1};
  std::array<std::vector<std::string>, 25> cells_;
};

class VtScreenTest : public ::testing::Test {
 protected:
  // Built in this order because the screen takes the port and the console takes the screen.
  // start() is left to the tests, since one of them needs output made before it.
  RecordingPort port;
  VtScreen screen{port, 80};
  Console console{screen, 80, {1, 1}};
};

// Whatever the console does, the terminal shows the model's cells with their glyphs.
TEST_F(VtScreenTest, TerminalShowsTheModelAfterRandomOperations) {
  MiniTerminal terminal(80);
  screen.start();
  std::mt19937 random(20241222);
  // The explicit length 17 keeps the zero byte at the end in the alphabet.
  const std::string alphabet = std::string("abc XYZ 0123\xB0\xDB\xC4\x01\x00", 17);
  const std::string controls = "\a\t\n\r\x0b\x1c\x1d\x1e\x1f";
  for (int step = 0; step < 3000; ++step) {
    // Of 100 values, 55 show a text, 15 a number, 15 move the cursor, 14 end a line and 1 clears
    // the screen.
    const int what = static_cast<int>(random() % 100);
    if (what < 55) {
      std::string text(random() % 30, ' ');
      for (char& c : text) {
        c = random() % 12 == 0 ? controls[random() % controls.size()]
                               : alphabet[random() % alphabet.size()];
      }
      if (random() % 50 == 0) text += '\x0c';
      console.showText(text);
    } else if (what < 70) {
      console.showNumber(static_cast<int16_t>(random()));
    } else if (what < 85) {
      console.moveCursor(static_cast<int16_t>(1 + random() % 25),
                         static_cast<int16_t>(1 + random() % 80), kAnyLoc);
    } else if (what < 99) {
      console.showLineEnd();
    } else {
      console.clearScreen();
    }
    terminal.feed(port.take());
  }
  // A cursor move alone sends nothing, so the terminal's cursor may lag behind until finish()
  // positions it; the cursor and region checks below need this call.
  screen.finish(console);
  terminal.feed(port.take());
  EXPECT_EQ(terminal.problems, std::vector<std::string>{});
  for (int16_t row = 1; row <= kScreenRows; ++row) {
    for (int16_t column = 1; column <= 80; ++column) {
      ASSERT_EQ(terminal.glyph(row, column), cp437Glyph(console.cell(row, column)))
          << row << "," << column;
    }
  }
  EXPECT_GT(terminal.bells, 0);
  EXPECT_TRUE(terminal.cursorVisible);
  EXPECT_EQ(terminal.top, 1);
  EXPECT_EQ(terminal.bottom, 25);
  EXPECT_EQ(terminal.row, console.cursor().row);
  EXPECT_EQ(terminal.column, console.cursor().column);
}

TEST_F(VtScreenTest, StartHidesTheCursorAndSetsTheScrollingRegion) {
  screen.start();
  EXPECT_EQ(port.take(), "\x1b[?25l\x1b[1;24r<flush>");
}

TEST_F(VtScreenTest, SendsOnlyChangesWithGlyphs) {
  screen.start();
  port.take();
  console.moveCursor(3, 5, kAnyLoc);
  console.showText("A\x01");
  console.showText("\xB0");  // goes on where the last one ended: no positioning
  console.moveCursor(1, 1, kAnyLoc);
  console.showText("x");
  // The column is left out when it is 1: row 3, column 5 gives "3;5" but row 1, column 1 just "1".
  EXPECT_EQ(port.take(), "\x1b[3;5HA☺░\x1b[1Hx");
}

TEST_F(VtScreenTest, AfterAStopTheNextOutputPositionsTheCursorAgain) {
  screen.start();
  console.moveCursor(2, 1, kAnyLoc);
  console.showText("Processing Call #");
  port.take();
  port.continued = true;  // stopped with Ctrl+Z, then continued: the shell moved the cursor
  console.showNumber(12);
  console.showText(" ");
  // The text filled columns 1 to 17, so the number goes to column 18, although without the stop no
  // positioning would be needed.
  EXPECT_EQ(port.take(), "\x1b[2;18H 12  ");
}

TEST_F(VtScreenTest, ScrollOfTheModelScrollsTheRegionOnly) {
  screen.start();
  console.moveCursor(25, 1, kAnyLoc);
  port.take();
  console.showLineEnd();
  // The console's cursor is on row 25, but the line feed must be sent from row 24, the region's
  // last row, or nothing would scroll.
  EXPECT_EQ(port.take(), "\x1b[24H\n");
  console.moveCursor(10, 1, kAnyLoc);
  console.showLineEnd();  // no scroll: nothing to send
  EXPECT_EQ(port.take(), "");
}

TEST_F(VtScreenTest, CommandHandOverAndTakeBack) {
  screen.start();
  console.moveCursor(3, 7, kAnyLoc);
  console.showText("abc");
  port.take();
  screen.beforeCommand(console);
  // Region undone, cursor shown at the console's cursor, everything sent, then the hand-over.
  EXPECT_EQ(port.take(), "\x1b[r\x1b[3;10H\x1b[?25h<flush><hand over>");
  screen.afterCommand();
  EXPECT_EQ(port.take(), "<take back>\x1b[?25l\x1b[1;24r");
  // The command may have moved the terminal's cursor: the next output positions it again,
  // and nothing is repainted.
  console.showText("d");
  EXPECT_EQ(port.take(), "\x1b[3;10Hd");
}

TEST_F(VtScreenTest, FinishShowsTheCursorAtTheConsoleCursor) {
  screen.start();
  console.moveCursor(20, 1, kAnyLoc);
  console.showText("PROCESSING COMPLETE - CREATING BULLETIN");
  console.showLineEnd();
  port.take();
  screen.finish(console);
  EXPECT_EQ(port.take(), "\x1b[r\x1b[21H\x1b[?25h<flush><release>");
}

TEST_F(VtScreenTest, WriteBeforeStartReachesTheTerminalAtFinish) {
  // The start check writes its message before the screen is taken over.
  MiniTerminal terminal(80);
  Console early(screen, 80, {5, 3});
  early.writeCharacters("Program too big to fit in memory");
  screen.finish(early);
  terminal.feed(port.take());
  EXPECT_EQ(terminal.problems, std::vector<std::string>{});
  EXPECT_EQ(terminal.glyph(5, 3), "P");
  EXPECT_EQ(terminal.row, 5);
  // 32 characters from column 3 leave the cursor at column 35.
  EXPECT_EQ(terminal.column, 35);
  EXPECT_TRUE(terminal.cursorVisible);
}

TEST(ParseCursorReportTest, Replies) {
  struct Case {
    std::string reply;
    std::optional<CursorPosition> position;
  };
  // A row or column that is missing or zero gives no position, nor does a six-digit row; 30;200 is
  // accepted although it lies outside 25 rows of 80 columns.
  const std::vector<Case> cases = {
      {"\x1b[12;40R", CursorPosition{12, 40}},
      {"\x1b[1;1R", CursorPosition{1, 1}},
      {"ab\x1b[3;7R", CursorPosition{3, 7}},            // typed keys before the reply
      {"\x1b[A\x1b[30;200R", CursorPosition{30, 200}},  // an arrow key, then the reply
      {"\x1b[12;40", std::nullopt},
      {"\x1b[;40R", std::nullopt},
      {"\x1b[0;1R", std::nullopt},
      {"\x1b[12R", std::nullopt},
      {"", std::nullopt},
      {"\x1b[123456;1R", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.reply));
    EXPECT_EQ(parseCursorReport(c.reply), c.position);
  }
}

}  // namespace
}  // namespace callstats

#include "textio/terminal/vt_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/recording_screen.h"
#include "textio/charset/cp437.h"
#include "textio/core/locations.h"

namespace callstats {
namespace {

using testing::RecordingBackend;
using testing::RecordingPort;

constexpr Location kAnyLoc = loc::kProgressCursor;

// A terminal of 25 rows that understands the sequences a VtScreen may send, and flags any other.
// The recording port's "<name>" markers are skipped (the tests write no '<').
class MiniTerminal {
 public:
  explicit MiniTerminal(int width) : width_(width) {
    for (auto& row : cells_) row.assign(static_cast<std::size_t>(width), " ");
  }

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
        std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        put(std::string(bytes.substr(i, length)));
        i += length;
      }
    }
  }

  const std::string& glyph(int row, int column) const { return cells_[row - 1][column - 1]; }
  /// Puts `glyph` into every cell: what other programs left on the screen.
  void fill(const std::string& glyph) {
    for (auto& row : cells_) row.assign(static_cast<std::size_t>(width_), glyph);
  }
  /// The first cell where the two terminals differ, as "row,column", or "" when none does.
  std::string firstDifference(const MiniTerminal& other) const {
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= width_; ++c) {
        if (glyph(r, c) != other.glyph(r, c)) {
          return std::to_string(r) + "," + std::to_string(c) + ": " + glyph(r, c) + " against " +
                 other.glyph(r, c);
        }
      }
    }
    return "";
  }

  int row = 1;
  int column = 1;
  bool cursorVisible = true;
  int top = 1;
  int bottom = 25;
  int bells = 0;
  int attributeResets = 0;
  std::vector<std::string> problems;

 private:
  void fail(std::string problem) { problems.push_back(std::move(problem)); }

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
      for (char p : params + ";") {
        if (p == ';') {
          numbers.push_back(digits.empty() ? 0 : std::stoi(digits));
          digits.clear();
        } else if (p != '?') {
          digits.push_back(p);
        }
      }
    }
    if (final == 'm') {
      if (params.empty() || params == "0")
        ++attributeResets;
      else
        fail("attribute " + params);
    } else if (final == 'C') {
      column = std::min(width_, column + (numbers[0] == 0 ? 1 : numbers[0]));
      pendingWrap_ = false;
    } else if (params == "?25" && final == 'l') {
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
      row = 1;
      column = 1;
      pendingWrap_ = false;
    } else if (params == "2" && final == 'J') {
      for (auto& cells : cells_) cells.assign(static_cast<std::size_t>(width_), " ");
    } else if (params == "2" && final == 'K') {
      for (auto& cell : cells_[row - 1]) cell = " ";
    } else {
      fail("unknown sequence " + params + final);
    }
    return i + 1;
  }

  void lineFeed() {
    pendingWrap_ = false;
    if (row == bottom) {
      for (int r = top; r < bottom; ++r) cells_[r - 1] = cells_[r];
      cells_[bottom - 1].assign(static_cast<std::size_t>(width_), " ");
    } else if (row < 25) {
      ++row;
    }
  }

  void put(std::string glyph) {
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

// The plain way to show the console: every change sent as it happens, each cell write behind a
// cursor position, a scroll as a line feed on row 24, a clear as 25 row erases. The frames of
// VtScreen must give the same screen at every point where they are sent.
class DirectScreen : public ScreenBackend {
 public:
  void start() { out.append("\x1b[0m\x1b[?25l\x1b[r\x1b[H\x1b[2J\x1b[1;24r"); }
  void cellsWritten(int16_t row, int16_t column, std::string_view chars) override {
    moveTo(row, column);
    appendCp437Glyphs(out, chars);
  }
  void scrolled() override { out.append("\x1b[24H\n"); }
  void cleared() override {
    for (int16_t row = 1; row <= kScreenRows; ++row) {
      moveTo(row, 1);
      out.append("\x1b[2K");
    }
  }
  void beep() override { out.append("\a"); }
  void beforeCommand(const Console& console) override { giveBack(console); }
  void afterCommand() override { out.append(VtScreen::kTakeBack); }
  void finish(const Console& console) override { giveBack(console); }

  std::string out;

 private:
  void moveTo(int16_t row, int16_t column) {
    out.append("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
  }
  void giveBack(const Console& console) {
    out.append("\x1b[r");
    moveTo(console.cursor().row, console.cursor().column);
    out.append("\x1b[?25h");
  }
};

// Passes every call on to two back-ends; the first one answers the questions.
class TeeScreen : public ScreenBackend {
 public:
  TeeScreen(ScreenBackend& first, ScreenBackend& second) : first_(first), second_(second) {}
  void attach(const Console* console) override { first_.attach(console); }
  void detach(const Console* console) override { first_.detach(console); }
  void cellsWritten(int16_t row, int16_t column, std::string_view chars) override {
    first_.cellsWritten(row, column, chars);
    second_.cellsWritten(row, column, chars);
  }
  void scrolled() override {
    first_.scrolled();
    second_.scrolled();
  }
  void cleared() override {
    first_.cleared();
    second_.cleared();
  }
  void beep() override {
    first_.beep();
    second_.beep();
  }
  void beforeCommand(const Console& console) override {
    first_.beforeCommand(console);
    second_.beforeCommand(console);
  }
  void afterCommand() override {
    first_.afterCommand();
    second_.afterCommand();
  }
  void finish(const Console& console) override {
    first_.finish(console);
    second_.finish(console);
  }

 private:
  ScreenBackend& first_;
  ScreenBackend& second_;
};

// What a command might write: text at random places, line feeds at the bottom of the whole
// screen (so everything scrolls), an erased row.
std::string commandOutput(std::mt19937& random) {
  std::string out;
  for (int piece = static_cast<int>(random() % 6); piece > 0; --piece) {
    switch (random() % 4) {
      case 0:
        out += "\x1b[25H\n";
        break;
      case 1:
        out += "\x1b[" + std::to_string(1 + random() % 25) + "H\x1b[2K";
        break;
      default:
        out += "\x1b[" + std::to_string(1 + random() % 25) + ";" +
               std::to_string(1 + random() % 70) + "Hcmd" + std::to_string(random() % 100);
    }
  }
  return out;
}

// Random console operations, with frames sent at random points and commands that write over the
// screen, on a screen that other programs filled before: at every frame, hand-over and at the end
// the terminal fed by VtScreen shows what the terminal fed by the plain stream shows.
TEST(VtScreenFrameTest, FramesShowWhatThePlainStreamShowsAfterRandomOperations) {
  for (uint32_t seed : {20241222u, 7u, 99u, 123456u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    MiniTerminal framed(80);
    MiniTerminal plain(80);
    framed.fill("#");
    plain.fill("#");
    RecordingPort port;
    VtScreen screen(port, 80);
    DirectScreen direct;
    TeeScreen tee(screen, direct);
    Console console(
        tee, 80,
        {static_cast<int16_t>(1 + random() % 25), static_cast<int16_t>(1 + random() % 80)});
    screen.takeOver();
    direct.start();
    const auto compare = [&](const char* where, int step) {
      framed.feed(port.take());
      plain.feed(std::exchange(direct.out, {}));
      ASSERT_EQ(framed.firstDifference(plain), "") << where << " at step " << step;
    };
    const std::string alphabet = std::string("abc XYZ 0123\xB0\xDB\xC4\x01\x00", 17);
    const std::string controls = "\a\t\n\r\x0b\x1c\x1d\x1e\x1f";
    std::size_t framedBytes = 0;
    std::size_t plainBytes = 0;
    for (int step = 0; step < 3000; ++step) {
      const int what = static_cast<int>(random() % 100);
      if (what < 50) {
        std::string text(random() % 30, ' ');
        for (char& c : text) {
          c = random() % 12 == 0 ? controls[random() % controls.size()]
                                 : alphabet[random() % alphabet.size()];
        }
        if (random() % 80 == 0) text += '\x0c';
        console.showText(text);
      } else if (what < 65) {
        console.showNumber(static_cast<int16_t>(random()));
      } else if (what < 80) {
        console.moveCursor(static_cast<int16_t>(1 + random() % 25),
                           static_cast<int16_t>(1 + random() % 80), kAnyLoc);
      } else if (what < 92) {
        console.showLineEnd();
      } else if (what < 93) {
        console.clearScreen();
      } else if (what < 99) {
        screen.sendChanges();
        framedBytes += port.output.size();
        plainBytes += direct.out.size();
        compare("frame", step);
      } else {
        tee.beforeCommand(console);
        compare("before a command", step);
        EXPECT_EQ(framed.row, plain.row);
        EXPECT_EQ(framed.column, plain.column);
        const std::string command = commandOutput(random);
        framed.feed(command);
        plain.feed(command);
        tee.afterCommand();
        compare("after a command", step);
      }
    }
    tee.finish(console);
    compare("end", 3000);
    EXPECT_EQ(framed.problems, std::vector<std::string>{});
    EXPECT_EQ(framed.row, console.cursor().row);
    EXPECT_EQ(framed.column, console.cursor().column);
    EXPECT_TRUE(framed.cursorVisible);
    EXPECT_EQ(framed.top, 1);
    EXPECT_EQ(framed.bottom, 25);
    EXPECT_GT(framed.bells, 0);
    EXPECT_EQ(framed.bells, plain.bells);
    EXPECT_LT(framedBytes, plainBytes);
  }
}

class VtScreenTest : public ::testing::Test {
 protected:
  // Takes the terminal over and drops what that sends.
  void start() {
    screen.takeOver();
    screen.sendChanges();
    port.take();
  }

  RecordingPort port;
  VtScreen screen{port, 80};
  Console console{screen, 80, {1, 1}};
};

constexpr std::string_view kTakeOverBytes = "\x1b[0m\x1b[?25l\x1b[r\x1b[H\x1b[2J\x1b[1;24r";

// Until the first clear the terminal is left alone: an early error message goes to the
// terminal's own cursor as plain text, its line end as CR LF, and nothing is taken over.
TEST_F(VtScreenTest, BeforeTheFirstClearTextGoesPlainToTheTerminalsCursor) {
  console.showLineEnd();
  console.writeCharacters("Error 53  at pgm-ctr: 10 ");
  EXPECT_FALSE(screen.tookOver());
  screen.finish(console);
  EXPECT_EQ(port.take(), "\r\nError 53  at pgm-ctr: 10 <flush><release>");
}

TEST_F(VtScreenTest, FirstClearTakesOverAndClearsTheWholeDisplay) {
  console.writeCharacters("Program too big");  // plain, before the clear
  console.clearScreen();
  EXPECT_TRUE(screen.tookOver());
  console.showText("Processing CALLERS.LOG");
  screen.sendChanges();
  // Attribute reset, cursor hidden, region reset, display cleared, region 1 to 24; the clear
  // itself then costs nothing.
  EXPECT_EQ(port.take(), "Program too big<flush>" + std::string(kTakeOverBytes) +
                             "\x1b[1HProcessing CALLERS.LOG");
}

TEST_F(VtScreenTest, ChangesWaitForTheFrameAndGoAsGlyphs) {
  start();
  console.moveCursor(3, 5, kAnyLoc);
  console.showText("A\x01");
  console.showText("\xB0");  // goes on where the last one ended: no positioning
  console.moveCursor(1, 1, kAnyLoc);
  console.showText("x");
  EXPECT_EQ(port.take(), "");
  screen.sendChanges();
  EXPECT_EQ(port.take(), "\x1b[1Hx\x1b[3;5HA☺░");
  screen.sendChanges();
  EXPECT_EQ(port.take(), "") << "nothing changed";
}

// Many progress lines between two frames: only the cells that differ from the last frame go,
// with a short move over unchanged cells or a write of them where that is shorter.
TEST_F(VtScreenTest, ProgressLinesSendOnlyTheCellsThatDiffer) {
  start();
  const auto progress = [&](int16_t call, int16_t minute) {
    console.moveCursor(2, 1, kAnyLoc);
    console.showText("Processing Call #");
    console.showNumber(call);
    console.showText(" ");
    console.showText("Call at :");
    console.showNumber(9);
    console.showText(":");
    console.showNumber(minute);
    console.showLineEnd();
  };
  progress(1, 5);
  screen.sendChanges();
  // The trailing blank is not sent: the take-over cleared the display.
  EXPECT_EQ(port.take(), "\x1b[2HProcessing Call # 1  Call at : 9 : 5");
  for (int16_t call = 2; call <= 500; ++call) progress(call, 5);
  progress(501, 7);
  screen.sendChanges();
  // "# 1  Call at : 9 : 5" became "# 501  Call at : 9 : 7": from column 19 on the line moved.
  EXPECT_EQ(port.take(), "\x1b[2;19H501  Call at : 9 : 7");
  progress(502, 7);
  screen.sendChanges();
  EXPECT_EQ(port.take(), "\x1b[2;21H2");
  progress(512, 9);
  screen.sendChanges();
  EXPECT_EQ(port.take(), "\x1b[2;20H1\x1b[17C9");
  progress(614, 9);
  screen.sendChanges();
  EXPECT_EQ(port.take(), "\x1b[2;19H614") << "one unchanged cell is written again, not skipped";
}

TEST_F(VtScreenTest, ScrollIsARealScrollOfTheRegion) {
  start();
  console.moveCursor(24, 1, kAnyLoc);
  console.showText("bottom");
  screen.sendChanges();
  port.take();
  console.moveCursor(25, 1, kAnyLoc);
  console.showLineEnd();
  console.showLineEnd();
  console.moveCursor(10, 1, kAnyLoc);
  console.showLineEnd();  // no scroll
  screen.sendChanges();
  EXPECT_EQ(port.take(), "\x1b[24H\n\n");
}

TEST_F(VtScreenTest, ClearErasesTheRowsThatShowSomething) {
  start();
  console.clearScreen();
  screen.sendChanges();
  EXPECT_EQ(port.take(), "") << "the take-over cleared the display already";
  console.moveCursor(4, 1, kAnyLoc);
  console.showText("row four, long enough to be erased rather than overwritten");
  screen.sendChanges();
  port.take();
  console.clearScreen();
  console.showText("top");
  screen.sendChanges();
  EXPECT_EQ(port.take(), "\x1b[1Htop\x1b[4H\x1b[2K");
}

TEST_F(VtScreenTest, CommandHandOverAndTakeBack) {
  start();
  console.moveCursor(3, 7, kAnyLoc);
  console.showText("abc");
  screen.beforeCommand(console);
  // The changes, region undone, cursor shown at the console's cursor, all sent, the hand-over.
  EXPECT_EQ(port.take(), "\x1b[3;7Habc\x1b[r\x1b[3;10H\x1b[?25h<flush><hand over>");
  screen.afterCommand();
  EXPECT_EQ(port.take(), "<take back>\x1b[0m\x1b[?25l\x1b[1;24r");
  // The command may have written anywhere: the next output positions the cursor again, writes
  // the cells it changes and nothing else.
  console.showText("d");
  screen.sendChanges();
  EXPECT_EQ(port.take(), "\x1b[3;10Hd");
}

TEST_F(VtScreenTest, FinishShowsTheCursorAtTheConsoleCursor) {
  start();
  console.moveCursor(20, 1, kAnyLoc);
  console.showText("PROCESSING COMPLETE - CREATING BULLETIN");
  console.showLineEnd();
  screen.finish(console);
  EXPECT_EQ(
      port.take(),
      "\x1b[20HPROCESSING COMPLETE - CREATING BULLETIN\x1b[r\x1b[21H\x1b[?25h<flush><release>");
}

// What the port sends before the program stops or ends by a signal.
TEST_F(VtScreenTest, RestoreSendsTheChangesAndPutsTheCursorAtTheConsoleCursor) {
  start();
  console.moveCursor(2, 1, kAnyLoc);
  console.showText("Call");
  console.moveCursor(9, 4, kAnyLoc);
  EXPECT_EQ(screen.takeRestore(), "\x1b[2HCall\x1b[r\x1b[9;4H\x1b[?25h");
  EXPECT_EQ(screen.takeFrame(), "") << "the restore sent the changes";
}

// What the port sends before the program ends by a signal: the changes, then the cursor shown at
// column 1 of the first row below the console's text and its cursor, so that the shell's report
// of the signal leaves every row whole; below row 25 a line feed from it scrolls the screen.
TEST_F(VtScreenTest, EndRestorePutsTheCursorBelowTheConsolesText) {
  struct Case {
    const char* what;
    void (*draw)(Console&);
    std::string_view restore;
  };
  const Case cases[] = {
      {"the cursor behind a progress line",
       [](Console& c) {
         c.showText("Processing CALLERS.LOG");
         c.moveCursor(2, 1, kAnyLoc);
         c.showText("Processing Call # 7 ");
       },
       "\x1b[1HProcessing CALLERS.LOG\x1b[2HProcessing Call # 7\x1b[r\x1b[3H\x1b[?25h"},
      {"the cursor in column 1 of an empty row",
       [](Console& c) {
         c.showText("Processing CALLERS.LOG");
         c.showLineEnd();
       },
       "\x1b[1HProcessing CALLERS.LOG\x1b[r\x1b[2H\x1b[?25h"},
      {"text below the cursor",
       [](Console& c) {
         c.moveCursor(5, 1, kAnyLoc);
         c.showText("last output");
         c.moveCursor(3, 7, kAnyLoc);
       },
       "\x1b[5Hlast output\x1b[r\x1b[6H\x1b[?25h"},
      {"text on row 25",
       [](Console& c) {
         c.moveCursor(25, 1, kAnyLoc);
         c.showText("row 25");
         c.moveCursor(2, 1, kAnyLoc);
       },
       "\x1b[25Hrow 25\x1b[r\x1b[25H\n\x1b[?25h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingPort port;
    VtScreen screen{port, 80};
    Console console{screen, 80, {1, 1}};
    screen.takeOver();
    screen.sendChanges();
    port.take();
    c.draw(console);
    EXPECT_EQ(screen.takeEndRestore(), c.restore);
    EXPECT_EQ(screen.takeFrame(), "") << "the restore sent the changes";
  }
}

// A continue after a stop or a resize: the display is cleared and every cell the program wrote
// is drawn again; only what fits a smaller terminal is written, and without room for the
// scrolling region a scroll is written as rows, not sent as a line feed.
TEST_F(VtScreenTest, RepaintDrawsEverythingThatFitsTheTerminal) {
  start();
  console.moveCursor(2, 1, kAnyLoc);
  console.showText("Processing Call # 7 ");
  console.moveCursor(25, 1, kAnyLoc);
  console.showText("row 25");
  screen.sendChanges();
  port.take();

  screen.repaint({25, 80});
  EXPECT_EQ(screen.takeFrame(),
            std::string(kTakeOverBytes) + "\x1b[2HProcessing Call # 7\x1b[25Hrow 25");

  screen.repaint({20, 12});  // narrower than the line, too short for rows 1 to 24
  EXPECT_EQ(screen.takeFrame(), "\x1b[0m\x1b[?25l\x1b[r\x1b[H\x1b[2J\x1b[2HProcessing C");
  console.moveCursor(24, 1, kAnyLoc);
  console.showLineEnd();  // rows 1 to 24 scroll: row 2's text moves to row 1
  EXPECT_EQ(screen.takeFrame(), "\x1b[1HProcessing C\x1b[2H" + std::string(12, ' '));

  screen.repaint({43, 132});  // taller and wider: the console at the top left, nothing else
  EXPECT_EQ(screen.takeFrame(),
            std::string(kTakeOverBytes) + "\x1b[1HProcessing Call # 7\x1b[25Hrow 25");
}

// The terminal is narrower than the console: a cell in its last column may leave it waiting to
// wrap, so the next cell is positioned rather than written behind it.
TEST_F(VtScreenTest, NarrowTerminalsLastColumnPositionsTheNextCell) {
  start();
  screen.repaint({25, 5});
  screen.takeFrame();
  console.moveCursor(3, 1, kAnyLoc);
  console.showText("abcdefgh");
  console.moveCursor(4, 1, kAnyLoc);
  console.showText("z");
  EXPECT_EQ(screen.takeFrame(), "\x1b[3Habcde\x1b[4Hz");
}

// A terminal whose character set is not UTF-8: plain text and frames alike write each glyph as
// the terminal's glyph set gives it, cost included (one byte a cell), and never a UTF-8 byte.
TEST(VtScreenGlyphsTest, TextAndFramesUseTheTerminalsGlyphSet) {
  RecordingPort port;
  const GlyphSet ascii = GlyphSet::asciiStandIns();
  VtScreen screen(port, 80, ascii);
  Console console(screen, 80, {1, 1});
  console.writeCharacters("\xDB\x82");
  console.clearScreen();
  console.moveCursor(2, 1, kAnyLoc);
  console.writeCharacters("\xC9\xCD\xBB \xB0\xDB\x01");
  screen.sendChanges();
  EXPECT_EQ(port.take(), "#e<flush>\x1b[0m\x1b[?25l\x1b[r\x1b[H\x1b[2J\x1b[1;24r\x1b[2H+-+ :#o");
}

}  // namespace
}  // namespace callstats

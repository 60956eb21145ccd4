// Held lines (beginLine, lineItems, endLine) against moveCursor, showItems and showLineEnd: the
// same model, the same screen on the back-end, the same end by a break, for lines that cover
// each other in any order, lines that do not stay on their row, and frames taken at any time.
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <string>
#include <vector>

#include "support/recording_screen.h"
#include "textio/console/console.h"
#include "textio/core/locations.h"

namespace callstats {
namespace {

// A line of the shape of a progress line: three numbers, then two more after a text.
constexpr ShowItem kFormat[] = {
    ShowItem::text("Line #"), ShowItem::slot(),       ShowItem::text(" "), ShowItem::text("at :"),
    ShowItem::slot(),         ShowItem::text(":"),    ShowItem::slot(),    ShowItem::text(" on "),
    ShowItem::slot(),         ShowItem::text(" end"), ShowItem::slot()};
constexpr std::size_t kFirstItems = 3;  // the first batch, with the first value
constexpr int16_t kValues[] = {0, 7, -9, 42, 999, -1000, 32767, -32768};

// One line's five values.
using LineValues = std::array<int16_t, 5>;

// Shows what the console passes on, takes a frame (reads the model through showHeld) at the
// `frameAt`-th break test and asks for a break at the `breakAt`-th (0: never).
class ShownScreen : public ScreenBackend {
 public:
  ShownScreen(int16_t width, int breakAt, int frameAt)
      : width_(width), breakAt_(breakAt), frameAt_(frameAt), rows(kScreenRows, blank()) {}

  void attach(const Console* console) override { console_ = console; }
  void cellsWritten(int16_t row, int16_t column, std::string_view chars) override {
    rows[row - 1].replace(column - 1, chars.size(), chars);
  }
  void scrolled() override {
    rows.erase(rows.begin());
    rows.insert(rows.begin() + (kScrollingRows - 1), blank());
  }
  bool takeBreakRequest() override {
    ++tests_;
    if (tests_ == frameAt_) console_->showHeld();
    return tests_ == breakAt_;
  }

  std::string blank() const { return std::string(width_, ' '); }

 private:
  int16_t width_;
  int breakAt_;
  int frameAt_;
  int tests_ = 0;
  const Console* console_ = nullptr;

 public:
  std::vector<std::string> rows;
};

struct Outcome {
  std::vector<std::string> model;
  std::vector<std::string> shown;  // what the back-end shows once the console passed all on
  CursorPosition cursor;
  bool ended = false;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
  *os << (o.ended ? "ended by a break" : "not ended") << ", cursor " << o.cursor.row << ","
      << o.cursor.column;
  for (std::size_t r = 0; r < o.model.size(); ++r) {
    *os << "\n  row " << r + 1 << " model [" << o.model[r] << "] shown [" << o.shown[r] << "]";
  }
}

struct Sequence {
  int16_t width = 80;
  int16_t row = 2;
  std::vector<LineValues> lines;
  std::vector<bool> lookAfter;  // read a row after line i (a render point), else nothing
  int breakAt = 0;
  int frameAt = 0;
};

std::vector<ShowItem> filled(const LineValues& values, std::size_t from, std::size_t to) {
  std::vector<ShowItem> items;
  std::size_t slot = 0;
  for (std::size_t i = 0; i < to; ++i) {
    const ShowItem& item = kFormat[i];
    const ShowItem value = item.isNumber() ? ShowItem::number(values[slot++]) : item;
    if (i >= from) items.push_back(value);
  }
  return items;
}

Outcome play(const Sequence& run, bool held) {
  ShownScreen screen(run.width, run.breakAt, run.frameAt);
  Console console(screen, run.width, {1, 1});
  // Text on the rows around the line's row, so that a tail shows through where it is not covered.
  for (int16_t r = 1; r <= kScreenRows; ++r) {
    console.moveCursor(r, 1, loc::kProgressCursor);
    console.writeCharacters(
        std::string(static_cast<std::size_t>(run.width) - 1, static_cast<char>('a' + r % 26)));
  }
  Outcome out;
  try {
    for (std::size_t i = 0; i < run.lines.size(); ++i) {
      const LineValues& v = run.lines[i];
      if (held) {
        console.beginLine(run.row, kFormat, loc::kProgressCursor);
        console.lineItems(kFirstItems, {v[0]});
        console.lineItems(std::size(kFormat) - kFirstItems, {v[1], v[2], v[3], v[4]});
        console.endLine();
      } else {
        console.moveCursor(run.row, 1, loc::kProgressCursor);
        console.showItems(filled(v, 0, kFirstItems));
        console.showItems(filled(v, kFirstItems, std::size(kFormat)));
        console.showLineEnd();
      }
      if (i < run.lookAfter.size() && run.lookAfter[i]) (void)console.rowText(run.row);
    }
  } catch (const ProgramBreak&) {
    out.ended = true;
  }
  out.cursor = console.cursor();
  for (int16_t r = 1; r <= kScreenRows; ++r) out.model.emplace_back(console.rowText(r));
  out.shown = screen.rows;
  return out;
}

void expectHeldAsWritten(const Sequence& run) {
  const Outcome held = play(run, true);
  ASSERT_EQ(held, play(run, false)) << "width " << run.width << ", row " << run.row << ", break at "
                                    << run.breakAt << ", frame at " << run.frameAt;
}

LineValues same(int16_t value) { return {value, value, value, value, value}; }

// Lines that grow, shrink and grow again: each shorter line leaves the tails of every longer
// one before it visible, a longer one covers them, and equal lengths cover each other.
TEST(HeldLinesTest, OverlayOfLongerAndShorterLines) {
  const std::vector<std::vector<LineValues>> sequences = {
      {same(-32768), same(999), same(0), same(42), same(-9)},
      {same(0), same(-32768)},
      {same(-32768), same(0), same(-32768), same(7)},
      {same(42), same(42), same(42)},
      {{-32768, 0, 0, 0, 0}, {0, 0, 0, 0, -32768}, {0, -1000, 0, 0, 0}, {7, 7, 7, 7, 7}},
  };
  for (const auto& lines : sequences) {
    for (int16_t row : {2, 23, 24, 25}) {
      expectHeldAsWritten({.width = 80, .row = row, .lines = lines, .lookAfter = {}});
    }
  }
}

// More lines of strictly decreasing length than are held at a time.
TEST(HeldLinesTest, ManyDecreasingLines) {
  std::vector<LineValues> lines;
  for (int16_t magnitude = 30000; magnitude > 0; magnitude = static_cast<int16_t>(magnitude / 3)) {
    for (int16_t sign : {-1, 1}) {
      lines.push_back({static_cast<int16_t>(sign * magnitude), 0, 0, 0, 0});
      lines.push_back({0, 0, 0, 0, static_cast<int16_t>(sign * magnitude)});
    }
  }
  expectHeldAsWritten({.width = 80, .row = 2, .lines = lines, .lookAfter = {}});
}

// A line's length counts the digits of each number: at every power of ten, in every slot and
// with either sign, one more digit makes a line that covers the one before it, one less a line
// that leaves its last character visible.
TEST(HeldLinesTest, NumbersOnBothSidesOfEveryPowerOfTenInEverySlot) {
  for (const int power : {10, 100, 1000, 10000}) {
    for (const int sign : {1, -1}) {
      for (std::size_t slot = 0; slot < std::tuple_size_v<LineValues>; ++slot) {
        LineValues below = same(0);
        LineValues reaching = same(0);
        below[slot] = static_cast<int16_t>(sign * (power - 1));
        reaching[slot] = static_cast<int16_t>(sign * power);
        SCOPED_TRACE("power " + std::to_string(power * sign) + ", slot " + std::to_string(slot));
        expectHeldAsWritten({.width = 80, .row = 2, .lines = {reaching, below}, .lookAfter = {}});
        expectHeldAsWritten({.width = 80, .row = 2, .lines = {below, reaching}, .lookAfter = {}});
        expectHeldAsWritten(
            {.width = 80, .row = 2, .lines = {reaching, below, same(0)}, .lookAfter = {}});
      }
    }
  }
}

// The same for the last two slots of a line of six numbers: a shorter line over a longer one
// leaves the longer one's last character, as the lines written one after the other do.
TEST(HeldLinesTest, SixNumbersOnBothSidesOfEveryPowerOfTen) {
  static constexpr ShowItem kSix[] = {ShowItem::text("#"), ShowItem::slot(), ShowItem::slot(),
                                      ShowItem::slot(),    ShowItem::slot(), ShowItem::slot(),
                                      ShowItem::slot()};
  for (const int power : {10, 100, 1000, 10000}) {
    for (const int sign : {1, -1}) {
      for (const std::size_t slot : {4, 5}) {
        std::vector<std::array<int16_t, 6>> lines(2);
        lines[0][slot] = static_cast<int16_t>(sign * power);
        lines[1][slot] = static_cast<int16_t>(sign * (power - 1));
        ShownScreen heldScreen(80, 0, 0);
        ShownScreen writtenScreen(80, 0, 0);
        Console held(heldScreen, 80, {1, 1});
        Console written(writtenScreen, 80, {1, 1});
        for (Console* console : {&held, &written}) {  // text where a tail can show through
          console->moveCursor(2, 1, loc::kProgressCursor);
          console->writeCharacters(std::string(79, 'x'));
        }
        for (const auto& v : lines) {
          held.beginLine(2, kSix, loc::kProgressCursor);
          held.lineItems(std::size(kSix), {v[0], v[1], v[2], v[3], v[4], v[5]});
          held.endLine();
          written.moveCursor(2, 1, loc::kProgressCursor);
          std::vector<ShowItem> items = {ShowItem::text("#")};
          for (const int16_t value : v) items.push_back(ShowItem::number(value));
          written.showItems(items);
          written.showLineEnd();
        }
        SCOPED_TRACE("power " + std::to_string(power * sign) + ", slot " + std::to_string(slot));
        EXPECT_EQ(held.rowText(2), written.rowText(2));
        EXPECT_EQ(heldScreen.rows, writtenScreen.rows);
      }
    }
  }
}

// Narrow screens where some lines reach or pass column W (a line end there, a wrap onto the next
// row), random lines, render points and frames, and a break at every break test.
TEST(HeldLinesTest, RandomLinesWidthsFramesAndBreaks) {
  std::mt19937 random(26);
  auto value = [&] { return kValues[random() % std::size(kValues)]; };
  for (int round = 0; round < 300; ++round) {
    Sequence run;
    run.width = static_cast<int16_t>(std::array{80, 44, 40, 36, 30}[random() % 5]);
    run.row = static_cast<int16_t>(std::array{2, 3, 23, 24}[random() % 4]);
    const std::size_t count = 1 + random() % 6;
    for (std::size_t i = 0; i < count; ++i) {
      run.lines.push_back({value(), value(), value(), value(), value()});
      run.lookAfter.push_back(random() % 4 == 0);
    }
    const int tests = static_cast<int>(count * 12);
    run.frameAt = static_cast<int>(random() % (tests + 1));
    for (int breakAt : {0, static_cast<int>(random() % (tests + 1)) + 1}) {
      run.breakAt = breakAt;
      SCOPED_TRACE("round " + std::to_string(round));
      expectHeldAsWritten(run);
    }
  }
}

// A line whose format holds a control code is never held back past its end.
TEST(HeldLinesTest, LineWithAControlCodeIsWrittenAtItsEnd) {
  static constexpr ShowItem kTabbed[] = {ShowItem::text("a\tb"), ShowItem::slot()};
  ShownScreen screen(80, 0, 0);
  Console console(screen, 80, {1, 1});
  console.beginLine(2, kTabbed, loc::kProgressCursor);
  console.lineItems(2, {5});
  console.endLine();
  EXPECT_EQ(screen.rows[1].substr(0, 13), "a       b 5  ");
}

// A back-end that shows more than the cells gets every line at its end; one that turns to
// showing cells only is asked again while nothing is held, and its lines are held from then on.
TEST(HeldLinesTest, LinesAreHeldOnlyForABackEndThatShowsCellsOnly) {
  class SwitchingScreen : public ScreenBackend {
   public:
    void cellsWritten(int16_t, int16_t, std::string_view) override { ++writes; }
    bool showsCellsOnly() const override {
      ++asked;
      return cellsOnly;
    }
    bool cellsOnly = false;
    mutable int asked = 0;
    int writes = 0;
  } screen;
  Console console(screen, 80, {1, 1});
  auto line = [&](int16_t value) {
    console.beginLine(2, kFormat, loc::kProgressCursor);
    console.lineItems(kFirstItems, {value});
    console.lineItems(std::size(kFormat) - kFirstItems, {1, 2, 3, 4});
    console.endLine();
  };
  line(9);
  EXPECT_GT(screen.writes, 0);
  screen.cellsOnly = true;
  screen.writes = 0;
  line(8);
  line(7);
  EXPECT_EQ(screen.writes, 0);
  EXPECT_EQ(screen.asked, 2);  // at the first line and at the first line held, not behind it
  EXPECT_EQ(testing::trimmedRow(console, 2), "Line # 7  at : 1 : 2  on  3  end 4");
  EXPECT_GT(screen.writes, 0);
}

// A back-end with a request flag is asked for a break only while its flag is set.
TEST(HeldLinesTest, BreakTestsAskOnlyWhileTheRequestFlagIsSet) {
  class FlaggedScreen : public ScreenBackend {
   public:
    bool takeBreakRequest() override {
      ++asked;
      return true;
    }
    const volatile std::sig_atomic_t* breakRequestFlag() const override { return &flag; }
    volatile std::sig_atomic_t flag = 0;
    int asked = 0;
  } screen;
  Console console(screen, 80, {1, 1});
  console.beginLine(2, kFormat, loc::kProgressCursor);
  console.lineItems(kFirstItems, {1});
  EXPECT_EQ(screen.asked, 0);
  screen.flag = 1;
  EXPECT_THROW(console.lineItems(std::size(kFormat) - kFirstItems, {2, 3, 4, 5}), ProgramBreak);
  EXPECT_GT(screen.asked, 0);
  EXPECT_EQ(testing::trimmedRow(console, 2), "Line # 1");  // the items before the break
}

// A break made pending by the program ends a held line at its first item while the back-end's
// flag is down; once the break test has taken it, the items pass untested again.
TEST(HeldLinesTest, PendingBreakEndsALineWhileTheRequestFlagIsDown) {
  class FlaggedScreen : public ScreenBackend {
   public:
    bool takeBreakRequest() override {
      ++asked;
      return false;
    }
    const volatile std::sig_atomic_t* breakRequestFlag() const override { return &flag; }
    volatile std::sig_atomic_t flag = 0;
    int asked = 0;
  } screen;
  Console console(screen, 80, {1, 1});
  console.setBreakPending();
  console.beginLine(2, kFormat, loc::kProgressCursor);
  EXPECT_THROW(console.lineItems(kFirstItems, {1}), ProgramBreak);
  EXPECT_FALSE(console.breakPending());
  const int askedAtTheBreak = screen.asked;
  console.beginLine(2, kFormat, loc::kProgressCursor);
  console.lineItems(kFirstItems, {1});
  console.lineItems(std::size(kFormat) - kFirstItems, {2, 3, 4, 5});
  console.endLine();
  EXPECT_EQ(screen.asked, askedAtTheBreak);
  EXPECT_EQ(testing::trimmedRow(console, 2), "Line # 1  at : 2 : 3  on  4  end 5");
}

}  // namespace
}  // namespace callstats

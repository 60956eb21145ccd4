// showItems against showText and showNumber called one by one: the same model, the same screen
// shown by the backend and the same end by a break, wherever the break comes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_screen.h"
#include "textio/console/console.h"
#include "textio/core/locations.h"
#include "textio/terminal/vt_screen.h"

namespace callstats {
namespace {

constexpr int16_t kWidth = 80;

// Shows the screen as a terminal would from what the console passes on, and asks for a break
// at the `breakAt`-th break test (0: never).
class ShownScreen : public ScreenBackend {
 public:
  explicit ShownScreen(int breakAt) : breakAt_(breakAt), rows(kScreenRows, blankRow()) {}

  void cellsWritten(int16_t row, int16_t column, std::string_view chars) override {
    rows[row - 1].replace(column - 1, chars.size(), chars);
  }
  void scrolled() override {
    rows.erase(rows.begin());
    rows.insert(rows.begin() + (kScrollingRows - 1), blankRow());
  }
  void cleared() override { rows.assign(kScreenRows, blankRow()); }
  void beep() override { events.push_back("beep"); }
  bool takeBreakRequest() override { return ++tests_ == breakAt_; }
  void dropWaitingKeys() override { events.push_back("drop keys"); }

  static std::string blankRow() { return std::string(kWidth, ' '); }

 private:
  int breakAt_;
  int tests_ = 0;

 public:
  std::vector<std::string> rows;
  std::vector<std::string> events;
};

struct Outcome {
  std::vector<std::string> model;  // the console's rows
  std::vector<std::string> shown;  // the rows the backend shows
  CursorPosition cursor;
  std::vector<std::string> events;
  bool ended = false;  // by a break
  bool breakPending = false;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
  *os << (o.ended ? "ended by a break" : "not ended") << ", cursor " << o.cursor.row << ","
      << o.cursor.column;
  for (std::size_t r = 0; r < o.model.size(); ++r) {
    if (o.model[r] != ShownScreen::blankRow() || o.shown[r] != ShownScreen::blankRow()) {
      *os << "\n  row " << r + 1 << " model [" << o.model[r] << "] shown [" << o.shown[r] << "]";
    }
  }
}

// Writes `items` from `start` (the screen holding a few marks first) in one batch or one call per
// item, with a break at the `breakAt`-th break test.
Outcome write(const std::vector<ShowItem>& items, CursorPosition start, int breakAt, bool batch) {
  ShownScreen screen(breakAt);
  Console console(screen, kWidth, {1, 1});
  for (int16_t row : {1, 2, 24, 25}) {
    console.moveCursor(row, 1, loc::kProgressCursor);
    console.writeCharacters(std::string(kWidth, static_cast<char>('a' + row % 26)));
  }
  console.moveCursor(start.row, start.column, loc::kProgressCursor);
  Outcome out;
  try {
    if (batch) {
      console.showItems(items);
    } else {
      for (const ShowItem& item : items) {
        if (item.isNumber()) {
          console.showNumber(item.numberValue());
        } else {
          console.showText(item.textValue());
        }
      }
    }
  } catch (const ProgramBreak&) {
    out.ended = true;
  }
  for (int16_t row = 1; row <= kScreenRows; ++row) out.model.emplace_back(console.rowText(row));
  out.shown = screen.rows;
  out.cursor = console.cursor();
  out.events = screen.events;
  out.breakPending = console.breakPending();
  return out;
}

// Every break position (and none), every start column on rows that scroll, do not scroll and
// lie outside the scrolling area.
void expectBatchAsItemByItem(const std::vector<ShowItem>& items) {
  for (int16_t row : {2, 23, 24, 25}) {
    for (int16_t column = 1; column <= kWidth; ++column) {
      for (int breakAt = 0; breakAt <= static_cast<int>(items.size()) + 1; ++breakAt) {
        const CursorPosition start{row, column};
        const Outcome single = write(items, start, breakAt, false);
        const Outcome batch = write(items, start, breakAt, true);
        ASSERT_EQ(batch, single) << "start " << row << "," << column << ", break at test "
                                 << breakAt;
        ASSERT_EQ(single.ended, breakAt >= 1 && breakAt <= static_cast<int>(items.size()));
      }
    }
  }
}

TEST(ShowItemsTest, ProgressLineAsItemByItem) {
  expectBatchAsItemByItem(
      {ShowItem::text("Processing Call #"), ShowItem::number(31999), ShowItem::text(" ")});
  expectBatchAsItemByItem({ShowItem::text("Call at :"), ShowItem::number(9), ShowItem::text(":"),
                           ShowItem::number(-9), ShowItem::text(" at "), ShowItem::number(-32768),
                           ShowItem::text(" baud on Node"), ShowItem::number(0)});
}

// Items that make line ends by the fit rule and by reaching column W, items longer than a row,
// empty ones, and texts with control codes (a tab, a line end, a beep, a clear, cursor moves).
TEST(ShowItemsTest, FitRuleRowEndsAndControlCodesAsItemByItem) {
  const std::string longText(85, 'L');
  const std::string row(kWidth, 'W');
  expectBatchAsItemByItem({ShowItem::text("abcdefghij"), ShowItem::text(std::string_view()),
                           ShowItem::number(12345), ShowItem::text(longText), ShowItem::text("xy"),
                           ShowItem::text(row), ShowItem::number(7)});
  expectBatchAsItemByItem({ShowItem::text("tab\there"), ShowItem::number(1),
                           ShowItem::text("bell\a"), ShowItem::text("line\r\nend"),
                           ShowItem::number(2), ShowItem::text("\x1c\x1d\x1e\x1fmoves"),
                           ShowItem::text("home\x0b"), ShowItem::text("x"),
                           ShowItem::text("clear\x0c"), ShowItem::text("after")});
}

// A recording port that asks for a break at the `breakAt`-th break test (0: never).
class BreakAtTestPort : public testing::RecordingPort {
 public:
  explicit BreakAtTestPort(int breakAt) : breakAt_(breakAt) {}
  bool takeBreakRequest() override { return ++tests_ == breakAt_; }

 private:
  int breakAt_;
  int tests_ = 0;
};

// The bytes a terminal gets, up to the end of the run, for items written in one batch or one by
// one from `start`.
std::string terminalBytes(const std::vector<ShowItem>& items, CursorPosition start, int breakAt,
                          bool batch) {
  BreakAtTestPort port(breakAt);
  VtScreen screen(port, kWidth);
  screen.takeOver();
  Console console(screen, kWidth, {1, 1});
  console.moveCursor(start.row, start.column, loc::kProgressCursor);
  try {
    if (batch) {
      console.showItems(items);
    } else {
      for (const ShowItem& item : items) {
        if (item.isNumber()) {
          console.showNumber(item.numberValue());
        } else {
          console.showText(item.textValue());
        }
      }
    }
    console.showLineEnd();
  } catch (const ProgramBreak&) {
    port.output.append("<ended by a break>");
  }
  screen.finish(console);
  return port.take();
}

TEST(ShowItemsTest, TerminalGetsTheSameBytes) {
  const std::vector<ShowItem> items = {ShowItem::text("Call at :"),
                                       ShowItem::number(14),
                                       ShowItem::text(":"),
                                       ShowItem::number(5),
                                       ShowItem::text(" at "),
                                       ShowItem::number(2400),
                                       ShowItem::text(" baud on Node"),
                                       ShowItem::number(1),
                                       ShowItem::text("tab\there")};
  for (int16_t row : {2, 24, 25}) {
    for (int16_t column : {1, 20, 41, 70, 80}) {
      for (int breakAt = 0; breakAt <= static_cast<int>(items.size()) + 1; ++breakAt) {
        const std::string single = terminalBytes(items, {row, column}, breakAt, false);
        ASSERT_EQ(terminalBytes(items, {row, column}, breakAt, true), single)
            << "start " << row << "," << column << ", break at test " << breakAt;
      }
    }
  }
}

TEST(ShowItemsTest, PlainTextIsKnownAtCompileTime) {
  static_assert(ShowItem::text("Call at :").isPlain());
  static_assert(!ShowItem::text("a\tb").isPlain());
  static_assert(ShowItem::number(-5).isPlain());
  for (int code = 0; code < 256; ++code) {
    const char c = static_cast<char>(code);
    const bool control = code == 7 || (code >= 9 && code <= 13) || (code >= 28 && code <= 31);
    EXPECT_EQ(ShowItem::text(std::string_view(&c, 1)).isPlain(), !control) << code;
  }
}

// A break set before the batch ends it at its first item: nothing is written.
TEST(ShowItemsTest, PendingBreakEndsAtTheFirstItem) {
  ShownScreen screen(0);
  Console console(screen, kWidth, {2, 1});
  console.setBreakPending();
  const ShowItem items[] = {ShowItem::text("Processing Call #"), ShowItem::number(1)};
  EXPECT_THROW(console.showItems(items), ProgramBreak);
  EXPECT_FALSE(console.breakPending());
  EXPECT_EQ(console.rowText(2), ShownScreen::blankRow());
  EXPECT_EQ(screen.events, std::vector<std::string>{"drop keys"});
}

}  // namespace
}  // namespace callstats

#include "textio/terminal/plain_log_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/recording_screen.h"
#include "textio/core/locations.h"

namespace callstats {
namespace {

using testing::RecordingPort;

constexpr Location kAnyLoc = loc::kProgressCursor;

class PlainLogScreenTest : public ::testing::Test {
 protected:
  void showAt(int16_t row, int16_t column, std::string_view text) {
    console.moveCursor(row, column, kAnyLoc);
    console.showText(text);
  }

  RecordingPort port;
  PlainLogScreen screen{port};
  Console console{screen, 80, {1, 1}};
};

// The run of the main job: many progress updates, then the two commands, then the end.
TEST_F(PlainLogScreenTest, EachHandOverWritesTheRowsThatChangedSinceTheLast) {
  console.clearScreen();
  showAt(1, 1, "Processing C:\\BBS\\CALLERS.LOG");
  for (int calls = 1; calls <= 500; ++calls) {
    showAt(2, 1, "Calls: ");
    console.showNumber(static_cast<int16_t>(calls));
    console.showText("   ");
  }
  console.showLineEnd();
  console.showText("PROCESSING COMPLETE - CREATING BULLETIN");
  console.showLineEnd();
  EXPECT_EQ(port.take(), "");  // nothing before the first hand-over

  screen.beforeCommand(console);  // "CLS"
  EXPECT_EQ(port.take(),
            "Processing C:\\BBS\\CALLERS.LOG\n"
            "Calls:  500\n"
            "PROCESSING COMPLETE - CREATING BULLETIN\n"
            "<flush><hand over>");
  screen.afterCommand();
  screen.beforeCommand(console);  // "TYPE": nothing has changed
  EXPECT_EQ(port.take(), "<take back><flush><hand over>");
  screen.afterCommand();
  screen.finish(console);
  EXPECT_EQ(port.take(), "<take back><flush><release>");
}

TEST_F(PlainLogScreenTest, ErrorMessageReachesTheLogAtTheEnd) {
  showAt(1, 1, "Processing LOG");
  screen.beforeCommand(console);
  screen.afterCommand();
  port.take();
  console.showLineEnd();
  console.writeCharacters("Error 62  at pgm-ctr: 41 ");
  screen.finish(console);
  EXPECT_EQ(port.take(), "Error 62  at pgm-ctr: 41\n<flush><release>");
}

TEST_F(PlainLogScreenTest, RowsThatChangeBackOrGoBlank) {
  showAt(3, 1, "first");
  showAt(4, 1, "stays");
  screen.beforeCommand(console);
  port.take();
  // Row 3 is blanked (not written), then shows "first" again: it differs from the blank row of
  // the last hand-over, so it is written again; row 4 is unchanged.
  showAt(3, 1, "     ");
  screen.beforeCommand(console);
  EXPECT_EQ(port.take(), "<flush><hand over>");
  showAt(3, 1, "first");
  screen.finish(console);
  EXPECT_EQ(port.take(), "first\n<flush><release>");
}

TEST_F(PlainLogScreenTest, PlainUtf8LinesWithoutTrailingBlanksOrEscapes) {
  const std::string cells("\x1b[2J\x01\xB0\xDB   ", 10);
  console.writeCharacters(cells);
  console.moveCursor(25, 70, kAnyLoc);
  console.writeCharacters(std::string("tail\x00", 5));
  console.showText("\a");
  screen.finish(console);
  // Code 27 is a cell like any other: its glyph is written, never the byte.
  EXPECT_EQ(port.take(), "←[2J☺░█\n" + std::string(69, ' ') + "tail\n<flush><release>");
}

TEST_F(PlainLogScreenTest, ScrolledRowsCountAsChangedByContent) {
  for (int line = 1; line <= 30; ++line) {
    console.showText("line " + std::to_string(line));
    console.showLineEnd();
  }
  screen.beforeCommand(console);
  const std::string first = port.take();
  EXPECT_EQ(first.substr(0, 8), "line 8\nl");  // rows 1 to 23 hold lines 8 to 30
  // After one more line every row's content has changed: all are written again.
  console.showText("line 31");
  console.showLineEnd();
  screen.afterCommand();
  screen.finish(console);
  const std::string second = port.take();
  EXPECT_EQ(second.substr(0, 19), "<take back>line 9\nl");
  EXPECT_NE(second.find("line 31\n<flush><release>"), std::string::npos);
}

}  // namespace
}  // namespace callstats

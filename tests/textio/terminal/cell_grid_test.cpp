/*
 * Checks the two pictures that CellGrid keeps of a 25-row screen: target, what should be there,
 * and shown, what the device is taken to have. Text, scrolls and clears change the target, while
 * calls such as deviceCleared and shownScrolled follow the device. Rows and columns count from 1,
 * and row 25 does not scroll.
 */
#include "textio/terminal/cell_grid.h"

#include <gtest/gtest.h>

namespace callstats {
namespace {

constexpr uint16_t kUnknown = CellGrid::kUnknown;
constexpr uint16_t kBlank = CellGrid::kBlank;

TEST(CellGridTest, ScrollsMoveRowsOneTo24AndAreCountedUpTo24) {
  CellGrid grid(80);
  grid.clear();
  grid.put(2, 5, "AB");
  grid.put(25, 1, "Z");
  (void)grid.takeScrolls();
  // Takes back the dirty mark left by the puts, so that the check below sees the one set by
  // scroll.
  grid.drawn();
  grid.scroll();
  EXPECT_TRUE(grid.dirty());
  EXPECT_EQ(grid.target(1, 5), 'A');
  EXPECT_EQ(grid.target(1, 6), 'B');
  EXPECT_EQ(grid.target(2, 5), kBlank);
  EXPECT_EQ(grid.target(25, 1), 'Z');  // the status row stays
  EXPECT_EQ(grid.takeScrolls(), 1);
  EXPECT_EQ(grid.takeScrolls(), 0);
  // After 24 scrolls rows 1 to 24 have been replaced completely, so the count stops there.
  for (int i = 0; i < 30; ++i) grid.scroll();
  EXPECT_EQ(grid.takeScrolls(), 24);
  EXPECT_EQ(grid.target(1, 5), kBlank);
  grid.scroll();
  grid.clear();  // every cell is known: nothing to scroll
  EXPECT_EQ(grid.takeScrolls(), 0);
}

TEST(CellGridTest, UntouchedCellsStayUnknownUntilTheDeviceIsCleared) {
  CellGrid grid(40);
  grid.put(3, 40, "X");
  EXPECT_EQ(grid.target(3, 39), kUnknown);
  EXPECT_EQ(grid.shown(3, 40), kUnknown);
  grid.deviceCleared();
  EXPECT_TRUE(grid.dirty());
  EXPECT_EQ(grid.target(3, 39), kBlank);
  EXPECT_EQ(grid.target(3, 40), 'X');
  EXPECT_EQ(grid.shown(3, 40), kBlank);

  grid.shown(3, 40) = 'X';
  grid.drawn();
  grid.forget();  // another program had the device
  EXPECT_FALSE(grid.dirty());
  EXPECT_EQ(grid.target(3, 40), kUnknown);
  EXPECT_EQ(grid.shown(3, 40), kUnknown);
}

TEST(CellGridTest, ShownRowsMoveWithTheDevicesScroll) {
  CellGrid grid(10);
  grid.deviceCleared();
  grid.shown(3, 1) = 'C';
  grid.shown(24, 10) = 'L';
  grid.shown(25, 2) = 'S';
  // Row 3 moves to 1 and row 24 to 22; the rows that open up at the bottom are blank.
  grid.shownScrolled(2);
  EXPECT_EQ(grid.shown(1, 1), 'C');
  EXPECT_EQ(grid.shown(22, 10), 'L');
  EXPECT_EQ(grid.shown(24, 10), kBlank);
  EXPECT_EQ(grid.shown(25, 2), 'S');
  grid.shown(7, 4) = 'R';
  grid.rowShownBlank(7);
  EXPECT_EQ(grid.shown(7, 4), kBlank);
}

TEST(CellGridTest, TheVisiblePartLiesWithinTheConsole) {
  struct Case {
    int width, rows, columns;
    int16_t visibleRows, visibleColumns;
  };
  // Sizes are limited to 1 to 25 rows and 1 to the console's width in columns: 50x132 becomes
  // 25x80, and 0x-3 becomes 1x1.
  const Case cases[] = {
      {80, 25, 80, 25, 80}, {80, 50, 132, 25, 80}, {80, 10, 40, 10, 40},
      {80, 0, -3, 1, 1},    {0, 25, 80, 25, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " wide, " << c.rows << "x" << c.columns);
    CellGrid grid(static_cast<int16_t>(c.width));
    grid.setVisible(c.rows, c.columns);
    EXPECT_EQ(grid.visibleRows(), c.visibleRows);
    EXPECT_EQ(grid.visibleColumns(), c.visibleColumns);
  }
}

}  // namespace
}  // namespace callstats

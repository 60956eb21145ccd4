/*
 * Checks a table of 16-bit counters that is created once from an upper bound, starts at zero and
 * is then counted up by index. A failed creation leaves the table as it was: a missing one stays
 * missing, an existing one keeps its counts. Errors are compared by code and location together, so
 * some tests pass a different location to the call that must fail.
 */
#include "textio/core/int16_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include "support/refused_allocations.h"
#include "support/scratch_dir.h"
#include "textio/core/locations.h"

namespace callstats {
namespace {

using testing::errorOf;
using testing::ErrorSeen;

constexpr Location kLoc = loc::kCreateNodeTable;

// Elements take two bytes: upper bound 32766 needs 65,534 bytes and fits, 32767 needs 65,536 and
// does not. For -2 the sum wraps to 65,535 elements, far too many bytes, whereas -1 wraps to 0 and
// gives an empty table.
TEST(Int16TableTest, SizeIsTheUpperBoundPlusOneInSixteenBitUnsignedArithmetic) {
  struct Case {
    int16_t upperBound;
    int32_t size;  // -1: error 7
  };
  const Case cases[] = {
      {0, 1},      {2, 3},   {32766, 32767}, {-1, 0},       // -1 + 1 wraps to no elements
      {32767, -1}, {-2, -1}, {-100, -1},     {-32768, -1},  // more than 65,535 bytes
  };
  for (const Case& c : cases) {
    Int16Table table;
    const ErrorSeen seen = errorOf([&] { table.create(c.upperBound, kLoc); });
    if (c.size < 0) {
      EXPECT_EQ(seen, (ErrorSeen{errc::kOutOfMemory, kLoc})) << c.upperBound;
      EXPECT_FALSE(table.exists()) << c.upperBound;
      continue;
    }
    ASSERT_EQ(seen, ErrorSeen{}) << c.upperBound;
    EXPECT_TRUE(table.exists());
    ASSERT_EQ(table.size(), c.size) << c.upperBound;
    for (int32_t i = 0; i < table.size(); ++i) ASSERT_EQ(table.at(i), 0) << i;
    EXPECT_FALSE(table.hasIndex(c.size));
    EXPECT_FALSE(table.hasIndex(-1));
  }
}

TEST(Int16TableTest, SecondCreationIsError10AndKeepsTheTable) {
  Int16Table table;
  table.create(3, kLoc);
  table.increment(2, kLoc);
  EXPECT_EQ(errorOf([&] { table.create(3, loc::kSlotCount); }),
            (ErrorSeen{errc::kDuplicateDefinition, loc::kSlotCount}));
  EXPECT_EQ(table.size(), 4);
  EXPECT_EQ(table.at(2), 1);
  // An empty table exists as well.
  Int16Table empty;
  empty.create(-1, kLoc);
  EXPECT_EQ(errorOf([&] { empty.create(0, kLoc); }).code, errc::kDuplicateDefinition);
}

TEST(Int16TableTest, MemoryThatCannotBeHadIsError7) {
  Int16Table table;
  ErrorSeen seen;
  {
    // The refusal ends with this block, so the later create of the same size can succeed.
    testing::RefusedAllocations refused(1000);
    seen = errorOf([&] { table.create(600, kLoc); });
  }
  EXPECT_EQ(seen, (ErrorSeen{errc::kOutOfMemory, kLoc}));
  EXPECT_FALSE(table.exists());
  // Nothing was made, so the table can still be created.
  table.create(600, kLoc);
  EXPECT_EQ(table.size(), 601);
}

TEST(Int16TableTest, IncrementIsCheckedAtItsOwnLocation) {
  Int16Table table(5);  // a fixed table, as the tally's slot and speed tables
  ASSERT_EQ(table.size(), 6);
  // Brings element 5 exactly to 32767, so the next increment must raise the error at its own
  // location and leave the count there.
  for (int i = 0; i < 32767; ++i) table.increment(5, loc::kSlotCount);
  EXPECT_EQ(table.at(5), 32767);
  EXPECT_EQ(table.at(4), 0);
  EXPECT_EQ(errorOf([&] { table.increment(5, loc::kBaudCount); }),
            (ErrorSeen{errc::kOverflow, loc::kBaudCount}));
  EXPECT_EQ(table.at(5), 32767);
}

}  // namespace
}  // namespace callstats

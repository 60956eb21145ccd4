/*
 * Checks how countCall files one call entry under its half hour, its node and its speed class. A
 * value outside one table is dropped from that table alone. Tests that count create the tally's
 * node table first, since its size decides which nodes have a place, then read the tables back.
 * Counters that pass 32767 show the order of counting: slot, node, speed.
 */
#include "analysis/call_tally.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "support/scratch_dir.h"
#include "textio/core/locations.h"

namespace callstats {
namespace {

using testing::errorOf;
using testing::ErrorSeen;

// Copies the places 0 to size() - 1, so a comparison also sees the table's length and a count that
// landed at a wrong place.
std::vector<int16_t> contents(const Int16Table& table) {
  std::vector<int16_t> values;
  for (int32_t i = 0; i < table.size(); ++i) values.push_back(table.at(i));
  return values;
}

// Up to 32767 steps from zero fit the counter, so kSlotCount, passed whichever table is filled,
// does not turn up as an error's location.
void fill(Int16Table& table, int32_t index, int32_t times) {
  for (int32_t i = 0; i < times; ++i) table.increment(index, loc::kSlotCount);
}

// The slot is twice the hour, plus one from minute 30 on: 14:05 gives 28 and 23:59 gives 47. The
// last place is 48, so 24:10 still counts while 24:30, at 49, is dropped.
struct CountCase {
  CallEntry entry;
  std::optional<int32_t> slot;  // none: the count is dropped
  std::optional<int32_t> node;
  std::optional<int32_t> baudClass;
};

// nodeCount is 2 in every case.
const CountCase kCountCases[] = {
    {{0, 0, 1, 300}, 0, 1, 1},
    {{0, 29, 1, 300}, 0, 1, 1},
    {{0, 30, 1, 300}, 1, 1, 1},
    {{14, 5, 1, 2400}, 28, 1, 3},  // the road of one call entry
    {{23, 59, 2, 9600}, 47, 2, 5},
    {{24, 10, 0, 1200}, 48, 0, 2},  // counted, shown by neither report
    {{9, 75, 0, 4800}, 19, 0, 4},   // minute above 59: still the second half
    {{9, -5, 0, 0}, 18, 0, 0},      // negative minute: the first half
    {{24, 30, 1, 2400}, std::nullopt, 1, 3},
    {{-1, 10, 1, 2400}, std::nullopt, 1, 3},
    {{-9, 99, 1, 2400}, std::nullopt, 1, 3},
    {{99, 0, 1, 2400}, std::nullopt, 1, 3},
    {{8, 0, 3, 2400}, 16, std::nullopt, 3},  // node above nodeCount
    {{8, 0, 9, 2401}, 16, std::nullopt, std::nullopt},
    {{8, 0, -1, 1920}, 16, std::nullopt, std::nullopt},
    {{8, 0, 1, -300}, 16, 1, std::nullopt},
};

TEST(CountCallTest, CountsExactlyTheEntriesInsideTheTables) {
  for (const CountCase& c : kCountCases) {
    SCOPED_TRACE(::testing::Message() << "hour " << c.entry.hour << " minute " << c.entry.minute
                                      << " node " << c.entry.node << " baud " << c.entry.baud);
    CallTally tally;
    tally.nodeCalls.create(2, loc::kCreateNodeTable);
    countCall(tally, c.entry);

    // create(2) gives nodes 0 to 2, hence three places. A value without an expected place leaves
    // its list all zero, while the other two still get their count.
    std::vector<int16_t> slots(49), nodes(3), bauds(6);
    if (c.slot) slots[*c.slot] = 1;
    if (c.node) nodes[*c.node] = 1;
    if (c.baudClass) bauds[*c.baudClass] = 1;
    EXPECT_EQ(contents(tally.slotCalls), slots);
    EXPECT_EQ(contents(tally.nodeCalls), nodes);
    EXPECT_EQ(contents(tally.baudCalls), bauds);
    EXPECT_EQ(tally.callsSeen, 0);  // raised by the scanner, not here
  }
}

TEST(CountCallTest, EmptyNodeTableDropsEveryNodeCount) {
  CallTally tally;
  // A node count of -1 leaves no place, not even for node 0; the slot and the speed must still be
  // counted.
  tally.nodeCalls.create(-1, loc::kCreateNodeTable);
  ASSERT_EQ(tally.nodeCalls.size(), 0);
  countCall(tally, {14, 5, 0, 2400});
  EXPECT_EQ(tally.slotCalls.at(28), 1);
  EXPECT_EQ(tally.baudCalls.at(static_cast<int32_t>(BaudClass::Baud2400)), 1);
}

TEST(CountCallTest, LeavingOutLocalCallsCountsThemNowhereElse) {
  CallTally tally;
  tally.nodeCalls.create(2, loc::kCreateNodeTable);
  tally.leaveOutLocal = true;
  // Speed 0 makes the first and last entries local. The other two fall in slots 19 and 18; 1920
  // has no speed class, so two calls are counted but only one appears in baudCalls.
  const CallEntry entries[] = {{9, 5, 1, 0}, {9, 40, 2, 2400}, {9, 10, 1, 1920}, {24, 0, 2, 0}};
  for (const CallEntry& entry : entries) {
    ++tally.callsSeen;  // as the scan does before the entry's values are taken
    countCall(tally, entry);
  }
  EXPECT_EQ(tally.localLeftOut, 2);
  EXPECT_EQ(callsCounted(tally), 2);
  std::vector<int16_t> slots(49, 0);
  slots[18] = 1;
  slots[19] = 1;
  EXPECT_EQ(contents(tally.slotCalls), slots);
  EXPECT_EQ(contents(tally.nodeCalls), (std::vector<int16_t>{0, 1, 1}));
  EXPECT_EQ(contents(tally.baudCalls), (std::vector<int16_t>{0, 0, 0, 1, 0, 0}));
}

TEST(CountCallTest, BaudClassesAreTheSixSpeeds) {
  const std::pair<int16_t, std::optional<BaudClass>> cases[] = {
      {0, BaudClass::Local},       {300, BaudClass::Baud300},   {1200, BaudClass::Baud1200},
      {2400, BaudClass::Baud2400}, {4800, BaudClass::Baud4800}, {9600, BaudClass::Baud9600},
      {1920, std::nullopt},        {1440, std::nullopt},        {32767, std::nullopt},
      {-2400, std::nullopt},
  };
  for (const auto& [baud, expected] : cases) EXPECT_EQ(baudClassOf(baud), expected) << baud;
}

// A counter at 32767 that takes one more is error 6 at its own place; the counters before it in
// the order slot, node, speed have been counted, the ones behind it have not.
TEST(CountCallTest, CounterPassing32767IsOverflowAtItsPlace) {
  // Goes to slot 28, node 1 and speed class 3, the places the cases fill.
  const CallEntry entry{14, 5, 1, 2400};
  struct Full {
    Int16Table CallTally::*table;  // the counter that holds 32767
    int32_t index;
    Location location;
    int16_t slotAfter, nodeAfter, baudAfter;
  };
  const Full cases[] = {
      {&CallTally::slotCalls, 28, loc::kSlotCount, 32767, 0, 0},
      {&CallTally::nodeCalls, 1, loc::kNodeCount, 1, 32767, 0},
      {&CallTally::baudCalls, 3, loc::kBaudCount, 1, 1, 32767},
  };
  for (const Full& c : cases) {
    SCOPED_TRACE(c.location);
    CallTally tally;
    tally.nodeCalls.create(2, loc::kCreateNodeTable);
    fill(tally.*c.table, c.index, 32767);
    EXPECT_EQ(errorOf([&] { countCall(tally, entry); }), (ErrorSeen{errc::kOverflow, c.location}));
    EXPECT_EQ(tally.slotCalls.at(28), c.slotAfter);
    EXPECT_EQ(tally.nodeCalls.at(1), c.nodeAfter);
    EXPECT_EQ(tally.baudCalls.at(3), c.baudAfter);
  }
}

TEST(CountCallTest, CounterReaching32767IsNoError) {
  CallTally tally;
  tally.nodeCalls.create(0, loc::kCreateNodeTable);
  // One below the limit: the entry at 00:00 brings slot 0 to exactly 32767, the largest int16_t.
  fill(tally.slotCalls, 0, 32766);
  countCall(tally, {0, 0, 0, 0});
  EXPECT_EQ(tally.slotCalls.at(0), 32767);
}

}  // namespace
}  // namespace callstats

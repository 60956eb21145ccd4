/*
 * Checks the sysop report by the bytes that writeSysopReport leaves in SYSOP.RPT, and slotLabel on
 * its own. Tallies come from makeTally, or from countCall for a single log entry; the fixture's
 * write sends them through the platform's file system and reads the file back. Whole reports are
 * compared with golden files, single lines by their index, which is one less than the line number.
 */
#include "reports/sysop_report.h"

#include <gtest/gtest.h>

#include "report_fixture.h"

namespace callstats {
namespace {

using testing::golden;
using testing::linesOf;
using testing::makeTally;
using testing::readBytes;

class SysopReportTest : public testing::ReportTest {
 protected:
  std::string write(const CallTally& tally) {
    writeSysopReport(tally, files);
    return readBytes("SYSOP.RPT");
  }
};

TEST_F(SysopReportTest, GoldenFiles) {
  CallTally road = makeTally(2, {}, {0, 0, 0, 0, 0, 0});
  countCall(road, {14, 5, 1, 2400});
  const struct {
    const char* golden;
    CallTally tally;
  } cases[] = {
      {"night_owl_sysop.txt", testing::nightOwlTally()},
      {"road_entry_sysop.txt", std::move(road)},
      {"empty_sysop.txt", makeTally(2, {}, {0, 0, 0, 0, 0, 0})},
      // Slot 48 (hour 24) and nodes 0 and 3 are counted but shown nowhere.
      {"empty_sysop.txt", makeTally(3, {{48, 4}}, {0, 0, 0, 0, 0, 0}, {{0, 2}, {3, 5}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    EXPECT_EQ(write(c.tally), golden(c.golden));
  }
}

// A call at 14:05 belongs to slot 28 (14 * 2, plus 0 for the first half hour), which starts at
// 2:00 PM.
TEST_F(SysopReportTest, RoadEntryIsOnLine22) {
  CallTally tally = makeTally(2, {}, {0, 0, 0, 0, 0, 0});
  countCall(tally, {14, 5, 1, 2400});
  const auto lines = linesOf(write(tally));
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(lines[21], " 2:00 to  2:30 PM : 1    2:30 to  3:00 PM : 0 ");
}

// Node 2 has no entry when the node count is 1. With a count of 0 the five calls at index 0 must
// not turn up under node 1. The last case has the largest 16-bit count, which widens the line
// instead of being cut.
TEST_F(SysopReportTest, NodeWithoutTableEntryIsShownAsZero) {
  const struct {
    int16_t nodeCount;
    std::map<int32_t, int32_t> nodes;
    const char* line1;
  } cases[] = {
      {1, {{1, 5}}, "Node 1 calls :  5   Node 2 calls :  0 "},
      {0, {{0, 5}}, "Node 1 calls :  0   Node 2 calls :  0 "},
      {-1, {}, "Node 1 calls :  0   Node 2 calls :  0 "},
      {2, {{1, 32767}, {2, 12}}, "Node 1 calls :  32767   Node 2 calls :  12 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nodeCount);
    const auto lines = linesOf(write(makeTally(c.nodeCount, {}, {0, 0, 0, 0, 0, 0}, c.nodes)));
    // Stops the test here on a wrong count, since lines[0] must exist for the next check.
    ASSERT_EQ(lines.size(), 31u);
    EXPECT_EQ(lines[0], c.line1);
  }
}

TEST_F(SysopReportTest, LongerOldReportIsReplacedWhole) {
  // The old file is longer than a whole report, so writing over it without emptying it first would
  // leave x bytes at the end.
  testing::writeBytes("SYSOP.RPT", std::string(5000, 'x'));
  EXPECT_EQ(write(testing::nightOwlTally()), golden("night_owl_sysop.txt"));
}

// AM or PM is that of the slot's start: slot 23 runs from 11:30 to noon and still says AM, slot 47
// ends at midnight and says PM.
TEST_F(SysopReportTest, SlotLabelsFollowTheStartTime) {
  const std::pair<int16_t, const char*> cases[] = {
      {0, "12:00 to 12:30 AM :"},  {1, "12:30 to  1:00 AM :"},  {19, " 9:30 to 10:00 AM :"},
      {23, "11:30 to 12:00 AM :"}, {24, "12:00 to 12:30 PM :"}, {47, "11:30 to 12:00 PM :"},
  };
  for (const auto& [slot, label] : cases) EXPECT_EQ(slotLabel(slot), label) << slot;
}

}  // namespace
}  // namespace callstats

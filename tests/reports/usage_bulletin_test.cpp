#include "reports/usage_bulletin.h"

#include <gtest/gtest.h>

#include <set>

#include "report_fixture.h"

namespace callstats {
namespace {

using testing::golden;
using testing::linesOf;
using testing::makeTally;
using testing::readBytes;

constexpr std::array<int32_t, 6> kNoSpeeds = {0, 0, 0, 0, 0, 0};

class UsageBulletinTest : public testing::ReportTest {
 protected:
  std::string write(const CallTally& tally, const Text& systemName = "Night Owl") {
    writeUsageBulletin(systemName, "BULLETIN.TXT", tally, files);
    return readBytes("BULLETIN.TXT");
  }
  std::vector<std::string> lines(const CallTally& tally) {
    auto result = linesOf(write(tally));
    EXPECT_EQ(result.size(), 23u);
    result.resize(23);
    return result;
  }
};

// The line of graph row `row` (1 to 14, 15 for the top row), counted from 0.
size_t lineOfRow(int row) { return row == 15 ? 3 : 18 - row; }
// The column (from 1) of the mark of `slot`.
size_t columnOfSlot(int slot) { return 6 + 3 * (slot / 2) + slot % 2; }

TEST_F(UsageBulletinTest, GoldenFiles) {
  CallTally road = makeTally(2, {}, kNoSpeeds);
  countCall(road, {14, 5, 1, 2400});
  const struct {
    const char* golden;
    CallTally tally;
  } cases[] = {
      {"night_owl_bulletin.txt", testing::nightOwlTally()},
      {"road_entry_bulletin.txt", std::move(road)},
      // With no call an empty day draws an empty graph; slot 48 takes no part.
      {"empty_bulletin.txt", makeTally(2, {}, kNoSpeeds)},
      {"empty_bulletin.txt", makeTally(2, {{48, 9}}, kNoSpeeds)},
      // Every slot with a call is marked on all 15 rows; both lower labels show 0.
      {"peak_1_bulletin.txt", makeTally(2, {{5, 1}, {6, 1}, {40, 1}}, {1, 0, 1, 0, 0, 1})},
      // Labels 14, 9 and 4; counts at and next to the thresholds.
      {"peak_14_bulletin.txt",
       makeTally(2, {{0, 14}, {13, 9}, {14, 4}, {15, 13}, {16, 1}}, {14, 0, 9, 17, 1, 0})},
      // Labels 15, 10 and 5; a slot with 1 call is marked on no row.
      {"peak_15_bulletin.txt",
       makeTally(2, {{20, 15}, {21, 1}, {22, 14}, {23, 7}}, {0, 3, 7, 20, 0, 7})},
      // Labels cut to their last two digits: 00, 67 and 34.
      {"peak_100_bulletin.txt",
       makeTally(2, {{10, 100}, {11, 67}, {20, 66}, {21, 34}, {30, 33}, {47, 7}},
                 {100, 0, 107, 0, 0, 100})},
      // 23, 82 and 41; the peak in slot 0.
      {"peak_123_bulletin.txt",
       makeTally(2, {{0, 123}, {1, 82}, {2, 41}, {45, 122}}, {0, 0, 0, 368, 0, 0})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    EXPECT_EQ(write(c.tally), golden(c.golden));
    // The lines the other forms are made of are the file's, byte for byte.
    std::string joined;
    for (const Text& line : usageBulletinLines("Night Owl", c.tally)) joined += line + "\r\n";
    EXPECT_EQ(joined, golden(c.golden));
  }
}

TEST_F(UsageBulletinTest, LongerOldBulletinIsReplacedWhole) {
  testing::writeBytes("BULLETIN.TXT", std::string(5000, 'x'));
  EXPECT_EQ(write(testing::nightOwlTally()), golden("night_owl_bulletin.txt"));
}

TEST(GraphScaleTest, ThresholdsAndLabels) {
  const struct {
    int16_t peak;
    std::array<int16_t, 14> thresholds;
    const char *peakLabel, *upperLabel, *lowerLabel;
  } cases[] = {
      {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, " 0", " 0 ", " 0 "},
      {1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, " 1", " 0 ", " 0 "},
      {7, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6}, " 7", " 4 ", " 2 "},
      {14, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, "14", " 9 ", " 4 "},
      {15, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, "15", "10 ", " 5 "},
      {63, {4, 8, 12, 16, 21, 25, 29, 33, 37, 42, 46, 50, 54, 58}, "63", "42 ", "21 "},
      {100, {6, 13, 20, 26, 33, 40, 46, 53, 60, 66, 73, 80, 86, 93}, "00", "67 ", "34 "},
      {123, {8, 16, 24, 32, 41, 49, 57, 65, 73, 82, 90, 98, 106, 114}, "23", "82 ", "41 "},
      {32767,
       {2184, 4368, 6553, 8737, 10922, 13106, 15291, 17475, 19660, 21844, 24029, 26213, 28398,
        30582},
       "67",
       "53 ",
       "40 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.peak);
    // The peak may stand in any slot, slot 0 included.
    const GraphScale scale =
        computeGraphScale(makeTally(0, {{0, c.peak}, {30, c.peak / 2}}, kNoSpeeds).slotCalls);
    EXPECT_EQ(scale.peak, c.peak);
    EXPECT_EQ(scale.rowThreshold, c.thresholds);
    EXPECT_EQ(scale.peakLabel, c.peakLabel);
    EXPECT_EQ(scale.upperLabel, c.upperLabel);
    EXPECT_EQ(scale.lowerLabel, c.lowerLabel);
  }
}

TEST_F(UsageBulletinTest, LabelsStandOnTheTopRowAndRows10And5) {
  const struct {
    int16_t peak;
    const char *top, *row10, *row5;
  } cases[] = {{100, "00 ", "67 ", "34 "}, {123, "23 ", "82 ", "41 "}, {14, "14 ", " 9 ", " 4 "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.peak);
    const auto l = lines(makeTally(0, {{5, c.peak}}, kNoSpeeds));
    EXPECT_EQ(l[3].substr(0, 3), c.top);
    EXPECT_EQ(l[lineOfRow(10)].substr(0, 3), c.row10);
    EXPECT_EQ(l[lineOfRow(5)].substr(0, 3), c.row5);
    for (int row = 1; row <= 14; ++row) {
      if (row != 10 && row != 5) {
        EXPECT_EQ(l[lineOfRow(row)].substr(0, 3), "   ") << row;
      }
    }
  }
}

// Which rows (15 = top) mark a slot of a given count, for the peaks whose thresholds are easy to
// get wrong.
TEST_F(UsageBulletinTest, MarkedRows) {
  const std::set<int> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const struct {
    int16_t peak;
    int16_t count;
    std::set<int> rows;
  } cases[] = {
      {1, 1, all},
      {7, 7, all},
      {7, 3, {1, 2, 3, 4, 5, 6}},
      {7, 1, {1, 2}},
      {14, 5, {1, 2, 3, 4, 5}},
      {14, 13, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
      {15, 15, all},
      {15, 7, {1, 2, 3, 4, 5, 6}},
      {15, 1, {}},
      {15, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "peak " << c.peak << " count " << c.count);
    // The peak in slot 0 (even), the count in slot 33 (odd).
    const auto l = lines(makeTally(0, {{0, c.peak}, {33, c.count}}, kNoSpeeds));
    for (int row = 1; row <= 15; ++row) {
      const std::string& line = l[lineOfRow(row)];
      ASSERT_EQ(line.size(), 78u);
      EXPECT_EQ(line[columnOfSlot(0) - 1], '\xdb') << "peak slot, row " << row;
      EXPECT_EQ(line[columnOfSlot(33) - 1], c.rows.count(row) ? '\xb2' : ' ') << "row " << row;
    }
  }
}

// Only line 2 differs from the worked example: the name is written unchanged, never cut or
// wrapped, and commas, quotes and code page 437 bytes pass through.
TEST_F(UsageBulletinTest, SystemNameIsWrittenUnchanged) {
  const std::string nightOwl = golden("night_owl_bulletin.txt");
  const std::string oldLine2 = "     Call Statistics Graph for Night Owl, representing  23  Calls";
  ASSERT_NE(nightOwl.find(oldLine2), std::string::npos);
  const std::string longName(255, 'N');
  const struct {
    Text name;
    std::string line2;
  } cases[] = {
      {"", "     Call Statistics Graph for , representing  23  Calls"},
      {longName, "     Call Statistics Graph for " + longName + ", representing  23  Calls"},
      {"The \"Owl\", \xb0\xb1\xb2 BBS",
       "     Call Statistics Graph for The \"Owl\", \xb0\xb1\xb2 BBS, representing  23  Calls"},
      // A quoted name may hold a line end: it is written as it stands, one more CR LF in the file.
      {"Night\r\nOwl", "     Call Statistics Graph for Night\r\nOwl, representing  23  Calls"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.size());
    std::string expected = nightOwl;
    expected.replace(expected.find(oldLine2), oldLine2.size(), c.line2);
    EXPECT_EQ(write(testing::nightOwlTally(), c.name), expected);
  }
}

TEST_F(UsageBulletinTest, SpeedLabelsKeepTheirColumns) {
  const std::string blanks4(4, ' '), blanks8(8, ' '), blanks10(10, ' '), blanks13(13, ' '),
      blanks14(14, ' ');
  const struct {
    std::array<int32_t, 6> speeds;
    std::string line22, line23;
  } cases[] = {
      {{10000, 10000, 5, 12345, 0, 1},
       "     Console    : 10000 " + blanks4 + " 300 Baud : 10000 " + blanks10 + "1200 Baud : 5 ",
       "     2400 Baud  : 12345 " + blanks4 + "4800 Baud : 0 " + blanks14 + "9600 Baud : 1 "},
      {{9, 99, 999, 1, 22, 333},
       "     Console    : 9 " + blanks8 + " 300 Baud : 99 " + blanks13 + "1200 Baud : 999 ",
       "     2400 Baud  : 1 " + blanks8 + "4800 Baud : 22 " + blanks13 + "9600 Baud : 333 "},
  };
  for (const auto& c : cases) {
    const auto l = lines(makeTally(0, {}, c.speeds));
    EXPECT_EQ(l[21], c.line22);
    EXPECT_EQ(l[22], c.line23);
    EXPECT_EQ(l[21].find("300 Baud"), 29u);
    EXPECT_EQ(l[22].find("9600 Baud"), 56u);
  }
}

}  // namespace
}  // namespace callstats

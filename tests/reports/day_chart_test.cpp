/*
 * Compares selected lines of one week's chart with their exact text, and checks extreme tallies
 * for shape: 23 lines of 1 to 79 bytes. daysWith turns a list of counts into a DayTally,
 * dayChartLines draws it, and the drawn lines go on to the ANSI and ASCII forms. The last test
 * covers the date helpers by themselves.
 */
#include "reports/day_chart.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "reports/bulletin_forms.h"

namespace callstats {
namespace {

// Day 0 is 1970-01-01: 21 years with 5 leap days make 7670, and 69 more days reach March 11.
constexpr int32_t kMarch11 = 7739;  // 03-11-1991, a Monday

// A tally with `calls[i]` entries on date `first + i` (of a window of `window` days, 0: none).
DayTally daysWith(int32_t first, const std::vector<int>& calls, int16_t window) {
  DayTally days(window);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    for (int k = 0; k < calls[i]; ++k) {
      days.add(EntryDate{first + static_cast<int32_t>(i), DateForm::kDashShort}, {8, 0, 1, 2400},
               false);
    }
  }
  return days;
}

TEST(DayChartTest, AWeekOfCallsUnderTheWindowsLastDays) {
  // Saturday 03-16 the busiest: its bar of dark shades reaches the top row.
  const DayTally days = daysWith(kMarch11 - 1, {0, 2, 4, 6, 8, 10, 15}, 7);
  const std::vector<Text> lines = dayChartLines("Night Owl", days);
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[0], " ");
  EXPECT_EQ(lines[1], "     Calls per Day for Night Owl, representing  45  Calls");
  // A row has 24 day columns of three cells. The week fills the last 7, so 17 columns, 51 cells,
  // stay blank.
  const std::string cells17 = std::string(51, ' ');
  EXPECT_EQ(lines[3], "15 \xB3 " + cells17 + std::string(18, ' ') + "\xB2\xB2 \xB3");
  // Row 1: every day with more than one call (the threshold is 1); Sunday 03-10 has none.
  EXPECT_EQ(lines[17],
            "   \xB3 " + cells17 + "   \xDB\xDB \xDB\xDB \xDB\xDB \xDB\xDB \xDB\xDB \xB2\xB2 \xB3");
  EXPECT_EQ(lines[19], std::string(5 + 51, ' ') + "10 11 12 13 14 15 16");
  EXPECT_EQ(lines[20], std::string(5 + 51, ' ') + " S  M  T  W  T  F  S");
  EXPECT_EQ(lines[21], "     Calls per Weekday, 03-10-1991 to 03-16-1991 (7 Days)");
  // The weekday totals start at Monday, though the columns above start at Sunday.
  EXPECT_EQ(lines[22],
            "  Mon: 2     Tue: 4     Wed: 6     Thu: 8     Fri: 10    Sat: 15    Sun: 0 ");
}

// The 31 days of the second case would need 93 cells, more than a line may hold.
TEST(DayChartTest, EveryLineFitsAndTheFormsKeepTheBytes) {
  const struct {
    const char* what;
    DayTally days;
    Text name;
  } cases[] = {
      {"a long name and the largest counts", daysWith(kMarch11, {32767}, 1), Text(255, 'N')},
      {"a month without a window", daysWith(kMarch11, std::vector<int>(31, 3), 0), "Board"},
      {"no date", DayTally(), "Board"},
      {"the century", daysWith(dayNumber({1999, 12, 20}), std::vector<int>(20, 1), 3653), "B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Text> lines = dayChartLines(c.name, c.days);
    ASSERT_EQ(lines.size(), 23u);
    std::string bytes;
    for (const Text& line : lines) {
      EXPECT_LE(line.size(), 79u) << line;
      EXPECT_FALSE(line.empty());
      bytes += line + "\r\n";
    }
    const std::string ansi = ansiDayChart(lines);
    EXPECT_EQ(std::regex_replace(ansi, std::regex("\x1b\\[[0-9;]*m"), ""), bytes);
    // The ASCII form swaps byte for byte, so the sizes agree even where the bytes differ.
    EXPECT_EQ(asciiBulletin(lines).size(), bytes.size());
  }
}

TEST(DayChartTest, DatesAsShown) {
  EXPECT_EQ(chartDate(kMarch11), "03-11-1991");
  EXPECT_EQ(isoDate(kMarch11), "1991-03-11");
  EXPECT_EQ(isoDate(dayNumber({2000, 2, 29})), "2000-02-29");
  EXPECT_EQ(weekdayName(weekdayOf(kMarch11)), "Mon");
}

}  // namespace
}  // namespace callstats

/*
 * Checks the search for a date behind an entry's marker and the calendar arithmetic under it.
 * entryDate takes the field and the marker's position, counted from 1, and gives a day number with
 * the form the date was written in; civilDate turns that number back into year, month and day for
 * comparison. The calendar functions are then checked alone, against fixed values and over a
 * hundred years of consecutive days.
 */
#include "analysis/entry_date.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "analysis/caller_log_scanner.h"

namespace callstats {
namespace {

// A field whose marker starts at position 1, with `text` written from `place` behind the marker's
// first character (blanks between), cut to `length` characters when given.
std::string fieldWith(int place, const std::string& text, std::size_t length = std::string::npos) {
  // These 15 characters fill places 0 to 14, so place 15 is the first one behind the minute. A
  // smaller place would cut into the time, as resize also shortens.
  std::string field = "called at 14:05";
  field.resize(static_cast<std::size_t>(place), ' ');
  field += text;
  // The blanks in front keep the year from running into other digits, so a case that needs a
  // longer year must bring the digits in its own text.
  field += "    Node 1 at 2400 baud";
  return field.substr(0, length);
}

struct DateCase {
  const char* what;
  std::string field;
  std::optional<CivilDate> date;  // none: an undated entry
  DateForm form = DateForm::kDashShort;
};

// The search goes on past something that is no real date, and the first real date wins. A digit
// before the month does no harm, but one behind the year does: three or five year digits give no
// date. From place 19, MM-DD-YY fills places 19 to 26, so a field of 27 characters just holds it.
// The same cut leaves 03-11-19 of a long year, which reads as 2019. Two-digit years 80 to 99
// belong to the 1900s, 00 to 79 to the 2000s.
const DateCase kDateCases[] = {
    // The four forms.
    {"the example board's entry", "called at 00:06 on 03-11-91 (Mon)    Node 2 at 2400 baud",
     CivilDate{1991, 3, 11}},
    {"MM-DD-YYYY", fieldWith(19, "03-11-1991"), CivilDate{1991, 3, 11}, DateForm::kDashLong},
    {"MM/DD/YY", fieldWith(19, "12/31/99"), CivilDate{1999, 12, 31}, DateForm::kSlashShort},
    {"MM/DD/YYYY", fieldWith(19, "01/01/2000"), CivilDate{2000, 1, 1}, DateForm::kSlashLong},
    // The places it may start on.
    {"starts on place 15", fieldWith(15, "03-11-91"), CivilDate{1991, 3, 11}},
    {"starts on place 41", fieldWith(41, "03-11-91"), CivilDate{1991, 3, 11}},
    {"starts on place 42", fieldWith(42, "03-11-91"), std::nullopt},
    {"starts on place 14 (in the minute)", "called at 14:003-11-91 Node 1 at 2400 baud",
     std::nullopt},
    {"the first of two dates", fieldWith(16, "01-02-91 03-04-91"), CivilDate{1991, 1, 2}},
    {"an invalid date, then a real one", fieldWith(16, "13-02-91 03-04-91"), CivilDate{1991, 3, 4}},
    {"digits before the month", fieldWith(16, "103-11-91"), CivilDate{1991, 3, 11}},
    // The field's end.
    {"ends with the field", fieldWith(19, "03-11-91", 27), CivilDate{1991, 3, 11}},
    {"cut by the field's end", fieldWith(19, "03-11-91", 26), std::nullopt},
    {"a long year cut to two digits", fieldWith(19, "03-11-1991", 27), CivilDate{2019, 3, 11}},
    {"a long year cut to three digits", fieldWith(19, "03-11-1991", 28), std::nullopt},
    {"a field that ends before place 15", "called at 14:05", std::nullopt},
    // What is no date.
    {"mixed separators", fieldWith(19, "03-11/91"), std::nullopt},
    {"a dot", fieldWith(19, "03.11.91"), std::nullopt},
    {"a one-digit month", fieldWith(19, "3-11-91 "), std::nullopt},
    {"a three-digit year", fieldWith(19, "03-11-199 "), std::nullopt},
    {"a five-digit year", fieldWith(19, "03-11-19912"), std::nullopt},
    {"a blank in the digits", fieldWith(19, "03- 1-91"), std::nullopt},
    {"a sign in the digits", fieldWith(19, "03-+1-91"), std::nullopt},
    {"month 0", fieldWith(19, "00-11-91"), std::nullopt},
    {"month 13", fieldWith(19, "13-11-91"), std::nullopt},
    {"day 0", fieldWith(19, "03-00-91"), std::nullopt},
    {"31 April", fieldWith(19, "04-31-91"), std::nullopt},
    {"30 April", fieldWith(19, "04-30-91"), CivilDate{1991, 4, 30}},
    {"32 January", fieldWith(19, "01-32-91"), std::nullopt},
    // Leap days.
    {"29 February 1992", fieldWith(19, "02-29-92"), CivilDate{1992, 2, 29}},
    {"29 February 1991", fieldWith(19, "02-29-91"), std::nullopt},
    {"29 February 2000", fieldWith(19, "02/29/2000"), CivilDate{2000, 2, 29}, DateForm::kSlashLong},
    {"29 February 1900", fieldWith(19, "02/29/1900"), std::nullopt},
    {"30 February 1992", fieldWith(19, "02-30-92"), std::nullopt},
    // The century of a two-digit year.
    {"80 is 1980", fieldWith(19, "01-01-80"), CivilDate{1980, 1, 1}},
    {"99 is 1999", fieldWith(19, "12-31-99"), CivilDate{1999, 12, 31}},
    {"00 is 2000", fieldWith(19, "01-01-00"), CivilDate{2000, 1, 1}},
    {"79 is 2079", fieldWith(19, "12-31-79"), CivilDate{2079, 12, 31}},
    {"a four-digit year as written", fieldWith(19, "06-15-2150"), CivilDate{2150, 6, 15},
     DateForm::kDashLong},
    {"year 0000", fieldWith(19, "06-15-0000"), std::nullopt},
};

TEST(EntryDateTest, TheDateBehindTheMarker) {
  for (const DateCase& c : kDateCases) {
    SCOPED_TRACE(c.what);
    const std::optional<EntryDate> found = entryDate(c.field, 1);
    // Has to be an ASSERT: the lines below read both values, and c.date is empty for an undated
    // case.
    ASSERT_EQ(found.has_value(), c.date.has_value());
    if (!found) continue;
    EXPECT_EQ(civilDate(found->day), *c.date);
    EXPECT_EQ(found->form, c.form);
  }
}

// The text before the marker must not shift the places. In the last check the date and its blank
// take 9 characters and kDateLastPlace blanks follow, so the marker stands at 9 + kDateLastPlace +
// 1, counted from 1.
TEST(EntryDateTest, PlacesCountFromTheMarkerWhereverItStands) {
  const std::string entry = "called at 00:06 on 03-11-91 (Mon)    Node 2 at 2400 baud";
  for (const std::string& before : {std::string("Tina Castellano "), std::string(200, 'x')}) {
    SCOPED_TRACE(before.size());
    const std::string field = before + entry;
    const auto position = static_cast<int16_t>(before.size() + 1);
    const std::optional<EntryDate> found = entryDate(field, position);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(civilDate(found->day), (CivilDate{1991, 3, 11}));
    // A date before the marker is none of its own.
    EXPECT_FALSE(entryDate("03-11-91 " + std::string(kDateLastPlace, ' ') + "called at 00:06",
                           static_cast<int16_t>(9 + kDateLastPlace + 1)));
  }
}

struct CalendarCase {
  CivilDate date;
  int32_t day;
  int16_t weekday;  // Monday 0
};

// Day 0 is 1 January 1970, a Thursday, so the weekday is (day + 3) modulo 7: 7739 + 3 is 7742, or
// 1106 whole weeks, hence Monday. Days before 1970 are negative and need a remainder that is not:
// -1 gives 2, a Wednesday. 1900 is no leap year, 2000 is one.
const CalendarCase kCalendarCases[] = {
    {{1970, 1, 1}, 0, 3},       {{1991, 3, 11}, 7739, 0}, {{1969, 12, 31}, -1, 2},
    {{2000, 2, 29}, 11016, 1},  {{2000, 3, 1}, 11017, 2}, {{1980, 1, 1}, 3652, 1},
    {{2079, 12, 31}, 40176, 6}, {{1, 1, 1}, -719162, 0},  {{9999, 12, 31}, 2932896, 4},
    {{1900, 3, 1}, -25508, 3},
};

TEST(EntryDateTest, DayNumbersAndWeekdays) {
  for (const CalendarCase& c : kCalendarCases) {
    SCOPED_TRACE(c.day);
    EXPECT_EQ(dayNumber(c.date), c.day);
    EXPECT_EQ(civilDate(c.day), c.date);
    EXPECT_EQ(weekdayOf(c.day), c.weekday);
  }
  // Every day of the two-digit years' span goes there and back, one day after the other.
  for (int32_t day = dayNumber({1980, 1, 1}); day <= dayNumber({2079, 12, 31}); ++day) {
    const CivilDate date = civilDate(day);
    ASSERT_TRUE(isRealDate(date)) << day;
    ASSERT_EQ(dayNumber(date), day);
    ASSERT_EQ(weekdayOf(day + 1), (weekdayOf(day) + 1) % 7);
  }
}

}  // namespace
}  // namespace callstats

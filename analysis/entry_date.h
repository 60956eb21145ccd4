// The date of a call entry, read from the text behind its marker, and the calendar it lives in.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace callstats {

/// How a log writes its dates: month, day and year, with "-" or "/" between them and a year of
/// two or four digits.
enum class DateForm : int16_t { kDashShort = 0, kDashLong, kSlashShort, kSlashLong };

inline constexpr int16_t kDateFormCount = 4;

/// "MM-DD-YY", "MM-DD-YYYY", "MM/DD/YY", "MM/DD/YYYY".
std::string_view dateFormName(DateForm form);

/// A calendar date of the Gregorian calendar, years 1 to 9999.
struct CivilDate {
  int16_t year = 0;
  int16_t month = 0;
  int16_t day = 0;

  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

/// Days counted from 1 January 1970 (day 0); earlier dates are negative.
int32_t dayNumber(const CivilDate& date);
CivilDate civilDate(int32_t dayNumber);
/// 0 for Monday to 6 for Sunday.
int16_t weekdayOf(int32_t dayNumber);

/// Whether `date` exists: month 1 to 12, the day within its month, 29 February only in a leap
/// year.
bool isRealDate(const CivilDate& date);

/// The date of one entry, as day number, and the form it was written in.
struct EntryDate {
  int32_t day = 0;
  DateForm form = DateForm::kDashShort;

  friend bool operator==(const EntryDate&, const EntryDate&) = default;
};

/// The entry's date: the first text of one of the four forms that starts within the date's
/// places behind the marker at `position` (from 1) of `field` (kDateFirstPlace to kDateLastPlace
/// of caller_log_scanner.h), lies wholly in the field and is a real date. The month and the day
/// are two plain digits each, the year two or four, with no digit behind it; a two-digit year of
/// 80 to 99 is 1980 to 1999, one of 00 to 79 is 2000 to 2079. None: an undated entry.
std::optional<EntryDate> entryDate(std::string_view field, int16_t position);

}  // namespace callstats

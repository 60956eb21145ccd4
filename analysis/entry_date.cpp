#include "analysis/entry_date.h"

#include <array>

#include "analysis/caller_log_scanner.h"

namespace callstats {

namespace {

constexpr std::array<std::string_view, kDateFormCount> kFormNames = {"MM-DD-YY", "MM-DD-YYYY",
                                                                     "MM/DD/YY", "MM/DD/YYYY"};

bool isLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int16_t daysInMonth(int32_t year, int32_t month) {
  constexpr std::array<int16_t, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// The value of the digit `c`, or 10 and above for a byte that is none.
unsigned digitOf(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; }

// The value of the two plain digits at `text`, or -1.
int32_t twoDigits(const char* text) {
  const unsigned high = digitOf(text[0]);
  const unsigned low = digitOf(text[1]);
  return high <= 9 && low <= 9 ? static_cast<int32_t>(high * 10 + low) : -1;
}

// The date written at the `left` bytes from `text` in one of the forms, if it is one and a
// real date. (Read through a pointer: this runs at up to 27 places of every entry.)
std::optional<EntryDate> dateAt(const char* text, std::size_t left) {
  const char separator = text[2];
  if ((separator != '-' && separator != '/') || text[5] != separator) return std::nullopt;
  const int32_t month = twoDigits(text);
  const int32_t day = twoDigits(text + 3);
  std::size_t yearDigits = 0;
  int32_t year = 0;
  while (6 + yearDigits < left && yearDigits <= 4 && digitOf(text[6 + yearDigits]) <= 9) {
    year = year * 10 + static_cast<int32_t>(digitOf(text[6 + yearDigits]));
    ++yearDigits;
  }
  if (month < 0 || day < 0 || (yearDigits != 2 && yearDigits != 4)) return std::nullopt;
  if (yearDigits == 2) year += year >= 80 ? 1900 : 2000;
  const CivilDate date{static_cast<int16_t>(year), static_cast<int16_t>(month),
                       static_cast<int16_t>(day)};
  if (!isRealDate(date)) return std::nullopt;
  const bool dash = separator == '-';
  const bool long_ = yearDigits == 4;
  const DateForm form = dash ? (long_ ? DateForm::kDashLong : DateForm::kDashShort)
                             : (long_ ? DateForm::kSlashLong : DateForm::kSlashShort);
  return EntryDate{dayNumber(date), form};
}

}  // namespace

std::string_view dateFormName(DateForm form) { return kFormNames[static_cast<int16_t>(form)]; }

bool isRealDate(const CivilDate& date) {
  return date.year >= 1 && date.year <= 9999 && date.month >= 1 && date.month <= 12 &&
         date.day >= 1 && date.day <= daysInMonth(date.year, date.month);
}

// The day counts of the proleptic Gregorian calendar, in eras of 400 years (146,097 days).
int32_t dayNumber(const CivilDate& date) {
  const int32_t year = date.year - (date.month <= 2 ? 1 : 0);
  const int32_t era = (year >= 0 ? year : year - 399) / 400;
  const int32_t yearOfEra = year - era * 400;
  const int32_t monthFromMarch = (date.month + 9) % 12;
  const int32_t dayOfYear = (153 * monthFromMarch + 2) / 5 + date.day - 1;
  const int32_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

CivilDate civilDate(int32_t dayNumber) {
  const int32_t shifted = dayNumber + 719468;
  const int32_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
  const int32_t dayOfEra = shifted - era * 146097;
  const int32_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int32_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int32_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  const int32_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
  const int32_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  const int32_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  return {static_cast<int16_t>(year), static_cast<int16_t>(month), static_cast<int16_t>(day)};
}

int16_t weekdayOf(int32_t dayNumber) {
  // Day 0, 1 January 1970, was a Thursday (3 with Monday as 0).
  const int32_t weekday = (dayNumber + 3) % 7;
  return static_cast<int16_t>(weekday < 0 ? weekday + 7 : weekday);
}

std::optional<EntryDate> entryDate(std::string_view field, int16_t position) {
  // Position p (from 1) is index p - 1; place k behind the marker is index p - 1 + k.
  const std::size_t marker = static_cast<std::size_t>(position) - 1;
  for (int16_t place = kDateFirstPlace; place <= kDateLastPlace; ++place) {
    const std::size_t at = marker + static_cast<std::size_t>(place);
    if (at + 8 > field.size()) return std::nullopt;  // the shortest form no longer fits
    if (const std::optional<EntryDate> date = dateAt(field.data() + at, field.size() - at)) {
      return date;
    }
  }
  return std::nullopt;
}

}  // namespace callstats

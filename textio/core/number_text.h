// Conversions between 16-bit integers, reals and text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "textio/core/int16_math.h"
#include "textio/core/text.h"

namespace callstats {

/// A blank or a minus sign, then the decimal digits: 2 to 6 characters.
Text numberText(int16_t value);

/// `numberText` followed by one blank: the form of every number on the screen and in files.
Text printedNumberText(int16_t value);

/// `printedNumberText` held in a buffer of its own, so that making it takes no memory.
class PrintedNumber {
 public:
  explicit PrintedNumber(int16_t value);
  /// The 3 to 7 characters: the sign character, the digits, one blank.
  std::string_view text() const { return {chars_ + first_, kCapacity - first_}; }

 private:
  static constexpr std::size_t kCapacity = 7;
  char chars_[kCapacity];
  std::size_t first_;
};

/// The number at the start of `text` (leading blanks, tabs and line feeds skipped), 0 when there
/// is none. Decimal form with optional sign, fraction and E/D exponent, or the &H/&O/&B radix form.
Real parseLeadingNumber(std::string_view text);

/// `roundToInt16(parseLeadingNumber(text), loc)`: the same value and the same error. Short
/// decimal texts (a sign and up to four digits) are converted without reals.
int16_t roundedLeadingNumberOf(std::string_view text, Location loc);

/// roundedLeadingNumberOf, with one to four digits and nothing else (the values of a call entry)
/// converted in line.
inline int16_t roundedLeadingNumber(std::string_view text, Location loc) {
  unsigned value = 0;
  unsigned notDigit = 0;  // above 9 when a character is no digit
  std::size_t i = 0;
  const auto digit = [&] {
    const unsigned d = static_cast<unsigned char>(text[i++]) - unsigned{'0'};
    notDigit |= d > 9 ? 10 : 0;
    value = value * 10 + d;
  };
  switch (text.size()) {
    case 4:
      digit();
      [[fallthrough]];
    case 3:
      digit();
      [[fallthrough]];
    case 2:
      digit();
      [[fallthrough]];
    case 1:
      digit();
      if (notDigit == 0) return static_cast<int16_t>(value);
      break;
    default:
      break;
  }
  return roundedLeadingNumberOf(text, loc);
}

/// As `parseLeadingNumber` without its first step: nothing is skipped. Used by the numeric field
/// reader of the file layer.
Real parseNumberAtStart(std::string_view text);

}  // namespace callstats

// Conversions between 16-bit integers, reals and text.
#pragma once

#include <cstdint>
#include <string_view>

#include "textio/core/int16_math.h"
#include "textio/core/text.h"

namespace callstats {

/// A blank or a minus sign, then the decimal digits: 2 to 6 characters.
Text numberText(int16_t value);

/// `numberText` followed by one blank: the form of every number on the screen and in files.
Text printedNumberText(int16_t value);

/// The number at the start of `text` (leading blanks, tabs and line feeds skipped), 0 when there
/// is none. Decimal form with optional sign, fraction and E/D exponent, or the &H/&O/&B radix form.
Real parseLeadingNumber(std::string_view text);

/// As `parseLeadingNumber` without its first step: nothing is skipped. Used by the numeric field
/// reader of the file layer.
Real parseNumberAtStart(std::string_view text);

}  // namespace callstats

// Text values: byte strings of code page 437 with their length (0 to 32,767 bytes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "textio/core/run_time_error.h"

namespace callstats {

/// A text value. Copied on assignment; may hold any byte, 0 included.
using Text = std::string;

/// The longest text value.
inline constexpr int32_t kMaxTextLength = 32767;

/// The number of characters of `text`.
int16_t textLength(const Text& text);

/// Up to `count` characters from position `start` (counted from 1), as a view of `text`: no
/// memory is taken. Error 5 when `count` is negative or `start` below 1; a start behind the end
/// gives the empty text.
inline std::string_view substringView(std::string_view text, int16_t start, int16_t count,
                                      Location loc) {
  if (count < 0 || start < 1) raiseRunTimeError(errc::kIllegalFunctionCall, loc);
  const std::size_t first = static_cast<std::size_t>(start) - 1;
  if (first >= text.size()) return {};
  return text.substr(first, static_cast<std::size_t>(count));
}

/// The last `count` characters (the whole text when it is shorter). Error 5 for a negative count.
Text rightmostChars(const Text& text, int16_t count, Location loc);

/// The one character with code `code`. Error 5 outside 0 to 255.
Text charText(int16_t code, Location loc);

/// `count` copies of the character `code`. Error 5 for a negative count or a code outside 0 to 255.
Text repeatedChar(int16_t count, int16_t code, Location loc);

/// `a` followed by `b`. Error 15 when the result would exceed 32,767 characters.
Text concatText(const Text& a, const Text& b, Location loc);

/// `c` with a to z turned into A to Z; every other byte unchanged.
constexpr char asciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

/// Equality when a to z and A to Z count as the same; every other byte must be equal.
constexpr bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
  }
  return true;
}

}  // namespace callstats

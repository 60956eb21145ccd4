/*
 * Text operations that check their arguments first and raise a run-time error at the caller's
 * location, before any result is built.
 */
#include "textio/core/text.h"

#include <algorithm>
#include <cstddef>

namespace callstats {

namespace {

constexpr int16_t kHighestCharCode = 255;

void checkCharCode(int16_t code, Location loc) {
  if (code < 0 || code > kHighestCharCode) raiseRunTimeError(errc::kIllegalFunctionCall, loc);
}

}  // namespace

// The cast keeps the value only while a text stays within kMaxTextLength, the limit concatText
// enforces.
int16_t textLength(const Text& text) { return static_cast<int16_t>(text.size()); }

Text rightmostChars(const Text& text, int16_t count, Location loc) {
  if (count < 0) raiseRunTimeError(errc::kIllegalFunctionCall, loc);
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(count));
  // As n is at most the size, the start never passes the end: the last 2 of "abcde" begin at 3.
  return withinStringSpace(loc, [&] { return text.substr(text.size() - n); });
}

Text charText(int16_t code, Location loc) {
  checkCharCode(code, loc);
  return Text(1, static_cast<char>(static_cast<unsigned char>(code)));
}

Text repeatedChar(int16_t count, int16_t code, Location loc) {
  checkCharCode(code, loc);
  if (count < 0) raiseRunTimeError(errc::kIllegalFunctionCall, loc);
  return withinStringSpace(loc, [&] {
    return Text(static_cast<std::size_t>(count),
                static_cast<char>(static_cast<unsigned char>(code)));
  });
}

Text concatText(const Text& a, const Text& b, Location loc) {
  // The sizes are added as size_t, so the sum cannot wrap at 16 bits; 32767 passes and 32768 is
  // refused.
  if (a.size() + b.size() > static_cast<std::size_t>(kMaxTextLength)) {
    raiseRunTimeError(errc::kStringTooLong, loc);
  }
  return withinStringSpace(loc, [&] {
    Text joined;
    joined.reserve(a.size() + b.size());
    joined.append(a).append(b);
    return joined;
  });
}

}  // namespace callstats

// Checked 16-bit integer arithmetic and the rounding of a real into it.
#pragma once

#include <cstdint>

#include "textio/core/run_time_error.h"

namespace callstats {

/// A real: the 64-bit-significand extended format (long double on x86-64).
using Real = long double;

/// `exact` as a 16-bit integer; error 6 when it lies outside -32768 to 32767.
inline int16_t checkedResult(int32_t exact, Location loc) {
  if (exact < INT16_MIN || exact > INT16_MAX) raiseRunTimeError(errc::kOverflow, loc);
  return static_cast<int16_t>(exact);
}

/// Exact 16-bit operations; a result outside -32768 to 32767 is error 6 at the operation. (In the
/// header: the scan does several for every entry.)
inline int16_t checkedAdd(int16_t a, int16_t b, Location loc) {
  return checkedResult(int32_t{a} + int32_t{b}, loc);
}
inline int16_t checkedSub(int16_t a, int16_t b, Location loc) {
  return checkedResult(int32_t{a} - int32_t{b}, loc);
}
inline int16_t checkedMul(int16_t a, int16_t b, Location loc) {
  return checkedResult(int32_t{a} * int32_t{b}, loc);
}
/// Adds 1 to `counter` in place; error 6 when it holds 32767.
inline void checkedIncrement(int16_t& counter, Location loc) {
  counter = checkedResult(int32_t{counter} + 1, loc);
}

/// The nearest integer, ties to even; error 6 outside the 16-bit range.
int16_t roundToInt16(Real x, Location loc);
}  // namespace callstats

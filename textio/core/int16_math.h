// Checked 16-bit integer arithmetic and the few real computations with their error rule.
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
/// The largest integer not above `x`; error 6 outside the 16-bit range.
int16_t floorToInt16(Real x, Location loc);

/// One step (statement) that computes with reals. A real error is noted when it happens and
/// raised by `finish`, at the end of the step, with the first error noted; the step's other
/// results are then never used.
class RealStep {
 public:
  explicit RealStep(Location loc) : loc_(loc) {}

  Real multiply(Real a, Real b);
  Real divide(Real a, Real b);
  int16_t roundToInt16(Real x);
  int16_t floorToInt16(Real x);

  /// Raises the first error noted in this step, if any.
  void finish() const;

 private:
  void note(int16_t code);

  Location loc_;
  int16_t firstError_ = 0;
};

}  // namespace callstats

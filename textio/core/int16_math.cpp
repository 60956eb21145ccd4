#include "textio/core/int16_math.h"

#include <cmath>
#include <limits>

namespace callstats {

namespace {

constexpr int32_t kInt16Min = std::numeric_limits<int16_t>::min();
constexpr int32_t kInt16Max = std::numeric_limits<int16_t>::max();

// The reals whose nearest integer (ties to even) lies in the 16-bit range: -32768.5 rounds to
// -32768, 32767.5 to 32768. NaN lies in neither range.
bool roundsIntoInt16(Real x) { return x >= kInt16Min - 0.5L && x < kInt16Max + 0.5L; }
// The reals whose largest integer not above them lies in the 16-bit range.
bool floorsIntoInt16(Real x) { return x >= kInt16Min && x < kInt16Max + 1.0L; }

// The nearest integer, ties to the even one, of an x that rounds into the 16-bit range. The cut
// to an integer and the fraction left are exact for such an x (fewer than 17 integer bits), so
// the result is exact whatever rounding mode is in force, and no maths library is needed.
int16_t nearestInt16(Real x) {
  const auto whole = static_cast<int32_t>(x);  // toward zero
  const Real fraction = x - whole;             // -1 < fraction < 1, exact
  int32_t nearest = whole;
  if (fraction > 0.5L || (fraction == 0.5L && (whole & 1) != 0)) ++nearest;
  if (fraction < -0.5L || (fraction == -0.5L && (whole & 1) != 0)) --nearest;
  return static_cast<int16_t>(nearest);
}

// The largest integer not above an x that floors into the 16-bit range.
int16_t floorInt16(Real x) {
  const auto whole = static_cast<int32_t>(x);  // toward zero
  return static_cast<int16_t>(x < whole ? whole - 1 : whole);
}

}  // namespace

int16_t roundToInt16(Real x, Location loc) {
  if (!roundsIntoInt16(x)) raiseRunTimeError(errc::kOverflow, loc);
  return nearestInt16(x);
}

int16_t floorToInt16(Real x, Location loc) {
  if (!floorsIntoInt16(x)) raiseRunTimeError(errc::kOverflow, loc);
  return floorInt16(x);
}

Real RealStep::multiply(Real a, Real b) {
  const Real product = a * b;
  if (std::isnan(product)) {
    note(errc::kIllegalFunctionCall);
  } else if (std::isinf(product) && std::isfinite(a) && std::isfinite(b)) {
    note(errc::kOverflow);
  }
  return product;
}

Real RealStep::divide(Real a, Real b) {
  if (b == 0) {
    // 0 / 0 included. The quotient is never used; give the value the format would.
    note(errc::kDivisionByZero);
    if (a == 0 || std::isnan(a)) return std::numeric_limits<Real>::quiet_NaN();
    return std::signbit(a) != std::signbit(b) ? -std::numeric_limits<Real>::infinity()
                                              : std::numeric_limits<Real>::infinity();
  }
  const Real quotient = a / b;
  if (std::isnan(quotient)) {
    note(errc::kIllegalFunctionCall);
  } else if (std::isinf(quotient) && std::isfinite(a)) {
    note(errc::kOverflow);
  }
  return quotient;
}

int16_t RealStep::roundToInt16(Real x) {
  if (!roundsIntoInt16(x)) {
    note(errc::kOverflow);
    return 0;
  }
  return nearestInt16(x);
}

int16_t RealStep::floorToInt16(Real x) {
  if (!floorsIntoInt16(x)) {
    note(errc::kOverflow);
    return 0;
  }
  return floorInt16(x);
}

void RealStep::finish() const {
  if (firstError_ != 0) raiseRunTimeError(firstError_, loc_);
}

void RealStep::note(int16_t code) {
  if (firstError_ == 0) firstError_ = code;
}

}  // namespace callstats

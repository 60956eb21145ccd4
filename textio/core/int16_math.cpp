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

}  // namespace

int16_t roundToInt16(Real x, Location loc) {
  if (!roundsIntoInt16(x)) raiseRunTimeError(errc::kOverflow, loc);
  return nearestInt16(x);
}

}  // namespace callstats

#include "textio/core/int16_math.h"

#include <cmath>
#include <limits>

namespace callstats {

namespace {

constexpr int32_t kInt16Min = std::numeric_limits<int16_t>::min();
constexpr int32_t kInt16Max = std::numeric_limits<int16_t>::max();

int16_t checkedResult(int32_t exact, Location loc) {
  if (exact < kInt16Min || exact > kInt16Max) raiseRunTimeError(errc::kOverflow, loc);
  return static_cast<int16_t>(exact);
}

bool inInt16Range(Real integral) { return integral >= kInt16Min && integral <= kInt16Max; }

// The nearest integer, ties to the even one: rint follows the run's rounding mode, which is
// round-to-nearest-even. (nearbyint gives the same value but saves and restores the whole
// floating-point environment, some forty times slower; the inexact flag that rint may raise is
// silent here.) NaN stays NaN and fails the range test.
Real roundedToNearest(Real x) { return std::rint(x); }

// Rounding toward minus infinity for this one step: floor gives exactly that integer without
// touching the run's rounding mode.
Real roundedDown(Real x) { return std::floor(x); }

}  // namespace

int16_t checkedAdd(int16_t a, int16_t b, Location loc) {
  return checkedResult(int32_t{a} + int32_t{b}, loc);
}

int16_t checkedSub(int16_t a, int16_t b, Location loc) {
  return checkedResult(int32_t{a} - int32_t{b}, loc);
}

int16_t checkedMul(int16_t a, int16_t b, Location loc) {
  return checkedResult(int32_t{a} * int32_t{b}, loc);
}

void checkedIncrement(int16_t& counter, Location loc) {
  counter = checkedResult(int32_t{counter} + 1, loc);
}

int16_t roundToInt16(Real x, Location loc) {
  const Real r = roundedToNearest(x);
  if (!inInt16Range(r)) raiseRunTimeError(errc::kOverflow, loc);
  return static_cast<int16_t>(r);
}

int16_t floorToInt16(Real x, Location loc) {
  const Real r = roundedDown(x);
  if (!inInt16Range(r)) raiseRunTimeError(errc::kOverflow, loc);
  return static_cast<int16_t>(r);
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
  const Real r = roundedToNearest(x);
  if (!inInt16Range(r)) {
    note(errc::kOverflow);
    return 0;
  }
  return static_cast<int16_t>(r);
}

int16_t RealStep::floorToInt16(Real x) {
  const Real r = roundedDown(x);
  if (!inInt16Range(r)) {
    note(errc::kOverflow);
    return 0;
  }
  return static_cast<int16_t>(r);
}

void RealStep::finish() const {
  if (firstError_ != 0) raiseRunTimeError(firstError_, loc_);
}

void RealStep::note(int16_t code) {
  if (firstError_ == 0) firstError_ = code;
}

}  // namespace callstats

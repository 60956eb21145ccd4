#include "textio/core/int16_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "support/scratch_dir.h"
#include "textio/core/locations.h"

namespace callstats {
namespace {

using testing::errorOf;
using testing::ErrorSeen;

constexpr Location kLoc = loc::kBulletinLabel;
const ErrorSeen kOverflowHere{errc::kOverflow, kLoc};

TEST(CheckedIntegerTest, ExactInsideTheRangeOverflowOutside) {
  struct Case {
    int16_t (*op)(int16_t, int16_t, Location);
    int16_t a, b;
    int32_t exact;  // the true result
  };
  const Case cases[] = {
      {checkedAdd, 32766, 1, 32767},    {checkedAdd, 32767, 1, 32768},
      {checkedAdd, -32768, -1, -32769}, {checkedAdd, -32768, 32767, -1},
      {checkedSub, -32767, 1, -32768},  {checkedSub, -32768, 1, -32769},
      {checkedSub, 0, -32768, 32768},   {checkedSub, -1, -32768, 32767},
      {checkedMul, 181, 181, 32761},    {checkedMul, 182, 181, 32942},
      {checkedMul, -1, -32768, 32768},  {checkedMul, 256, -128, -32768},
      {checkedMul, 0, -32768, 0},       {checkedMul, 14, 2, 28},
  };
  for (const Case& c : cases) {
    int16_t got = 0;
    const ErrorSeen seen = errorOf([&] { got = c.op(c.a, c.b, kLoc); });
    if (c.exact < -32768 || c.exact > 32767) {
      EXPECT_EQ(seen, kOverflowHere) << c.a << ", " << c.b;
    } else {
      EXPECT_EQ(seen, ErrorSeen{}) << c.a << ", " << c.b;
      EXPECT_EQ(got, c.exact) << c.a << ", " << c.b;
    }
  }
}

TEST(CheckedIntegerTest, IncrementStopsAtTheTopWithTheCounterUnchanged) {
  int16_t counter = 32766;
  checkedIncrement(counter, kLoc);
  EXPECT_EQ(counter, 32767);
  EXPECT_EQ(errorOf([&] { checkedIncrement(counter, kLoc); }), kOverflowHere);
  EXPECT_EQ(counter, 32767);
  int16_t low = -32768;
  checkedIncrement(low, kLoc);
  EXPECT_EQ(low, -32767);
}

struct RoundCase {
  Real x;
  int32_t expected;  // outside the 16-bit range: error 6
};

void expectRounding(int16_t (*round)(Real, Location), const RoundCase& c) {
  int16_t got = 0;
  const ErrorSeen seen = errorOf([&] { got = round(c.x, kLoc); });
  if (c.expected < -32768 || c.expected > 32767) {
    EXPECT_EQ(seen, kOverflowHere) << static_cast<double>(c.x);
  } else {
    ASSERT_EQ(seen, ErrorSeen{}) << static_cast<double>(c.x);
    EXPECT_EQ(got, c.expected) << static_cast<double>(c.x);
  }
}

constexpr int32_t kTooBig = 40000;
const Real kInfinity = std::numeric_limits<Real>::infinity();
const Real kNaN = std::numeric_limits<Real>::quiet_NaN();

TEST(RoundToInt16Test, NearestWithTiesToEven) {
  const RoundCase cases[] = {
      {2.5L, 2},
      {3.5L, 4},
      {-2.5L, -2},
      {0.5L, 0},
      {1.5L, 2},
      {-0.5L, 0},
      {-1.5L, -2},
      {0.49999L, 0},
      {2.5000001L, 3},
      {32767.4L, 32767},
      {32767.5L, kTooBig},
      {-32768, -32768},
      {-32768.5L, -32768},
      {-32768.6L, -kTooBig},
      {32768, kTooBig},
      {1e30L, kTooBig},
      {kInfinity, kTooBig},
      {-kInfinity, -kTooBig},
      {kNaN, kTooBig},
      // The largest real below one half must not be pushed up by an added 0.5.
      {std::nextafter(0.5L, 0.0L), 0},
  };
  for (const RoundCase& c : cases) expectRounding(roundToInt16, c);
}

TEST(FloorToInt16Test, TowardMinusInfinity) {
  const RoundCase cases[] = {
      {14.999L, 14},
      {-0.001L, -1},
      {32767.9L, 32767},
      {62.9999L, 62},
      {-0.5L, -1},
      {7, 7},
      {-7, -7},
      {0, 0},
      {-32768, -32768},
      {-32767.5L, -32768},
      {-32768.001L, -kTooBig},
      {32768, kTooBig},
      {kNaN, kTooBig},
  };
  for (const RoundCase& c : cases) expectRounding(floorToInt16, c);
}

// Both roundings against the library's own rint and floor (in the run's nearest-even mode): every
// quarter from -32770 to 32770, and the reals right beside every half and every whole number
// there, where the cut to an integer and the tie rule can go wrong.
TEST(RoundingTest, SameAsTheLibraryRoundingAroundEveryHalfAndWholeNumber) {
  auto outcome = [](auto round, Real x) {
    int16_t value = 0;
    const ErrorSeen error = errorOf([&] { value = round(x, kLoc); });
    return std::pair(value, error);
  };
  auto reference = [](Real integral) {
    return integral >= -32768 && integral <= 32767
               ? std::pair(static_cast<int16_t>(integral), ErrorSeen{})
               : std::pair(int16_t{0}, kOverflowHere);
  };
  for (int32_t quarter = -4 * 32770; quarter <= 4 * 32770; ++quarter) {
    const Real exact = quarter / 4.0L;
    for (Real x : {exact, std::nextafter(exact, -kInfinity), std::nextafter(exact, kInfinity)}) {
      ASSERT_EQ(outcome(roundToInt16, x), reference(std::rint(x))) << static_cast<double>(x);
      ASSERT_EQ(outcome(floorToInt16, x), reference(std::floor(x))) << static_cast<double>(x);
      RealStep step(kLoc);
      const int16_t rounded = step.roundToInt16(x);
      const int16_t floored = step.floorToInt16(x);
      if (reference(std::rint(x)).second.code == 0 && reference(std::floor(x)).second.code == 0) {
        ASSERT_EQ(rounded, reference(std::rint(x)).first) << static_cast<double>(x);
        ASSERT_EQ(floored, reference(std::floor(x)).first) << static_cast<double>(x);
        ASSERT_EQ(errorOf([&] { step.finish(); }), ErrorSeen{});
      } else {
        ASSERT_EQ(errorOf([&] { step.finish(); }), kOverflowHere) << static_cast<double>(x);
      }
    }
  }
}

TEST(FloorToInt16Test, LeavesTheRunsRoundingAtNearest) {
  floorToInt16(2.7L, kLoc);
  EXPECT_EQ(roundToInt16(2.5L, kLoc), 2);
  EXPECT_EQ(roundToInt16(2.7L, kLoc), 3);
}

// The graph's values: floor(i x (P / 15)), floor(0.67 P), floor(0.34 P) in reals are the exact
// integer quotients.
TEST(RealStepTest, GraphValuesMatchExactIntegerArithmetic) {
  const int16_t rowsForSeven[14] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6};
  for (int i = 1; i <= 14; ++i) {
    RealStep step(kLoc);
    EXPECT_EQ(step.floorToInt16(step.multiply(i, step.divide(7, 15))), rowsForSeven[i - 1]);
    step.finish();
  }
  for (int32_t p = 0; p <= 32767; ++p) {
    RealStep step(kLoc);
    ASSERT_EQ(step.floorToInt16(step.multiply(static_cast<Real>(0.67), p)), 67 * p / 100) << p;
    ASSERT_EQ(step.floorToInt16(step.multiply(static_cast<Real>(0.34), p)), 34 * p / 100) << p;
    for (int i = 1; i <= 14; ++i) {
      ASSERT_EQ(step.floorToInt16(step.multiply(i, step.divide(p, 15))), i * p / 15)
          << p << " " << i;
    }
    step.finish();
  }
}

TEST(RealStepTest, ErrorIsNotedAndRaisedAtTheEndOfTheStep) {
  RealStep step(kLoc);
  // 15 / 0 does not end the step at the division: the step goes on.
  EXPECT_NO_THROW(step.divide(15, 0));
  EXPECT_EQ(step.multiply(2, 3), 6);
  EXPECT_EQ(errorOf([&] { step.finish(); }), (ErrorSeen{errc::kDivisionByZero, kLoc}));
}

TEST(RealStepTest, FirstErrorOfTheStepWins) {
  struct Case {
    const char* name;
    void (*errors)(RealStep&);
    int16_t expected;
  };
  const Case cases[] = {
      {"0 / 0", [](RealStep& s) { s.divide(0, 0); }, errc::kDivisionByZero},
      {"-1 / 0", [](RealStep& s) { s.divide(-1, 0); }, errc::kDivisionByZero},
      {"overflow of a product",
       [](RealStep& s) { s.multiply(std::numeric_limits<Real>::max(), 2); }, errc::kOverflow},
      {"overflow of a quotient",
       [](RealStep& s) { s.divide(std::numeric_limits<Real>::max(), 0.5L); }, errc::kOverflow},
      {"rounding out of range", [](RealStep& s) { s.roundToInt16(32767.5L); }, errc::kOverflow},
      {"floor out of range", [](RealStep& s) { s.floorToInt16(-32769); }, errc::kOverflow},
      {"infinity times zero", [](RealStep& s) { s.multiply(kInfinity, 0); },
       errc::kIllegalFunctionCall},
      {"division first, then overflow",
       [](RealStep& s) {
         s.divide(1, 0);
         s.roundToInt16(1e9L);
       },
       errc::kDivisionByZero},
      {"overflow first, then division",
       [](RealStep& s) {
         s.floorToInt16(1e9L);
         s.divide(1, 0);
       },
       errc::kOverflow},
  };
  for (const Case& c : cases) {
    RealStep step(loc::kBulletinTotal);
    c.errors(step);
    EXPECT_EQ(errorOf([&] { step.finish(); }), (ErrorSeen{c.expected, loc::kBulletinTotal}))
        << c.name;
  }
}

TEST(RealStepTest, UnderflowAndInexactResultsAreSilent) {
  RealStep step(kLoc);
  step.multiply(std::numeric_limits<Real>::min(), std::numeric_limits<Real>::min());
  step.divide(1, 3);
  step.divide(std::numeric_limits<Real>::denorm_min(), 2);
  EXPECT_EQ(errorOf([&] { step.finish(); }), ErrorSeen{});
}

}  // namespace
}  // namespace callstats

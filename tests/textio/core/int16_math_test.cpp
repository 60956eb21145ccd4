/*
 * Pins down checked 16-bit arithmetic and the rounding of Real values to int16_t: a result that
 * fits comes back exactly, and one outside -32768 to 32767 raises the overflow error at the
 * location passed in. Calls run in a lambda under errorOf, whose ErrorSeen is compared with
 * kOverflowHere or with an empty one, while the value leaves through a captured variable. Rounding
 * is checked against written cases first, then against std::rint over a dense sweep.
 */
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
    // Kept in 32 bits so that a result outside int16_t can be written down; the loop decides from
    // it which outcome to expect. 181 * 181 = 32761 must be returned, 182 * 181 = 32942 must
    // overflow.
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

// Any value outside the 16-bit range would do, since expectRounding only tests whether the
// expected number fits; negated, it marks results below -32768.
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

// The rounding against the library's own rint (in the run's nearest-even mode): every quarter
// from -32770 to 32770, and the reals right beside every half and every whole number there,
// where the cut to an integer and the tie rule can go wrong.
TEST(RoundingTest, SameAsTheLibraryRoundingAroundEveryHalfAndWholeNumber) {
  auto outcome = [](auto round, Real x) {
    int16_t value = 0;
    const ErrorSeen error = errorOf([&] { value = round(x, kLoc); });
    return std::pair(value, error);
  };
  // The error case pairs with 0 because outcome's value keeps its initial 0 when the rounding
  // raises before the assignment.
  auto reference = [](Real integral) {
    return integral >= -32768 && integral <= 32767
               ? std::pair(static_cast<int16_t>(integral), ErrorSeen{})
               : std::pair(int16_t{0}, kOverflowHere);
  };
  // Counting in whole quarters keeps the loop exact: -131080 / 4 is -32770, and each quarter is
  // representable in Real.
  for (int32_t quarter = -4 * 32770; quarter <= 4 * 32770; ++quarter) {
    const Real exact = quarter / 4.0L;
    // Around 2.5, for example, the value itself and its lower neighbour give 2, the upper
    // neighbour 3.
    for (Real x : {exact, std::nextafter(exact, -kInfinity), std::nextafter(exact, kInfinity)}) {
      ASSERT_EQ(outcome(roundToInt16, x), reference(std::rint(x))) << static_cast<double>(x);
    }
  }
}

}  // namespace
}  // namespace callstats

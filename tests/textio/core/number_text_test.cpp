#include "textio/core/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "textio/core/locations.h"

namespace callstats {
namespace {

using namespace std::string_literals;

// ---- numberText / printedNumberText ----

TEST(NumberTextTest, SignCharacterThenDigits) {
  struct Case {
    int16_t value;
    const char* text;
  };
  const Case cases[] = {
      {0, " 0"},         {5, " 5"},          {12, " 12"}, {-5, "-5"},
      {32767, " 32767"}, {-32768, "-32768"}, {-1, "-1"},  {10000, " 10000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numberText(c.value), c.text) << c.value;
    EXPECT_EQ(printedNumberText(c.value), std::string(c.text) + " ") << c.value;
  }
}

TEST(NumberTextTest, EveryIntegerReadsBackAsItself) {
  for (int32_t v = -32768; v <= 32767; ++v) {
    const Text text = numberText(static_cast<int16_t>(v));
    ASSERT_TRUE(text.size() >= 2 && text.size() <= 6) << v;
    ASSERT_EQ(parseLeadingNumber(text), static_cast<Real>(v)) << v;
    ASSERT_EQ(parseLeadingNumber(printedNumberText(static_cast<int16_t>(v))), static_cast<Real>(v));
  }
}

// The printed form made in its own buffer, against one built from the decimal digits by hand.
TEST(NumberTextTest, PrintedNumberOfEveryInteger) {
  for (int32_t v = -32768; v <= 32767; ++v) {
    std::string expected(1, v < 0 ? '-' : ' ');
    expected.append(std::to_string(v < 0 ? -v : v)).push_back(' ');
    const PrintedNumber printed(static_cast<int16_t>(v));
    ASSERT_EQ(printed.text(), expected) << v;
    ASSERT_EQ(printedNumberText(static_cast<int16_t>(v)), expected) << v;
    ASSERT_EQ(numberText(static_cast<int16_t>(v)), expected.substr(0, expected.size() - 1)) << v;
  }
}

// ---- parseLeadingNumber: values that are exact or rounded once from few digits ----

// The significant bits of the processor's long double: 64 on x86, 113 on Arm and IBM Z, 53 on
// 32-bit Arm.
constexpr int kRealDigits = std::numeric_limits<Real>::digits;

// `value` rounded to a 64-bit significand, to nearest with ties to even (as it is in x86's
// extended format).
Real in64Bits(Real value) {
  if (kRealDigits <= 64 || value == 0) return value;
  int exponent = 0;
  const Real fraction = std::frexp(value, &exponent);
  return std::ldexp(std::nearbyint(std::ldexp(fraction, 64)), exponent - 64);
}

// `got` is the value of `expected` (a long double literal) with a 64-bit significand. A narrower
// format holds it only to within one unit of its last bit.
void expectSameReal(Real got, Real expected, const std::string& text) {
  if (kRealDigits >= 64) {
    EXPECT_EQ(got, in64Bits(expected)) << '"' << text << "\" gave " << static_cast<double>(got);
  } else {
    const Real unit = std::ldexp(Real{1}, std::ilogb(expected) - (kRealDigits - 1));
    EXPECT_LE(std::fabs(got - expected), unit) << '"' << text << '"';
  }
}

struct ParseCase {
  std::string input;
  Real value;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.input << '"'; }

class ParseLeadingNumberTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseLeadingNumberTest, GivesTheValue) {
  const ParseCase& c = GetParam();
  const Real got = parseLeadingNumber(c.input);
  expectSameReal(got, c.value, c.input);
  EXPECT_FALSE(std::signbit(got) && got == 0) << "minus zero";
}

// The examples of the number rules, one row each.
INSTANTIATE_TEST_SUITE_P(
    Examples, ParseLeadingNumberTest,
    ::testing::Values(ParseCase{"14", 14}, ParseCase{"4:", 4}, ParseCase{" 5", 5},
                      ParseCase{"2400", 2400}, ParseCase{" 300", 300}, ParseCase{"   0", 0},
                      ParseCase{"9600", 9600}, ParseCase{"1920", 1920}, ParseCase{"ab", 0},
                      ParseCase{"", 0}, ParseCase{"-5", -5}, ParseCase{"+7", 7},
                      ParseCase{"2.5", 2.5L}, ParseCase{".5", 0.5L}, ParseCase{"1 2", 1},
                      ParseCase{"- 5", 0}, ParseCase{"1E3", 1000}, ParseCase{"5E", 0},
                      ParseCase{"1.2.3", 1.2L}, ParseCase{"&H1F", 31}, ParseCase{"&17", 15},
                      ParseCase{"&B102", 2}));

INSTANTIATE_TEST_SUITE_P(Skipping, ParseLeadingNumberTest,
                         ::testing::Values(ParseCase{"\t5", 5}, ParseCase{"\n5", 5},
                                           ParseCase{" \t\n 7x", 7},
                                           ParseCase{"\r5", 0},  // a carriage return is not skipped
                                           ParseCase{" \r5", 0}, ParseCase{"\v5", 0},
                                           ParseCase{"\f5", 0}, ParseCase{" &H10", 16}));

INSTANTIATE_TEST_SUITE_P(
    DecimalForm, ParseLeadingNumberTest,
    ::testing::Values(
        ParseCase{"-", 0}, ParseCase{"+", 0}, ParseCase{".", 0}, ParseCase{"-.", 0},
        ParseCase{"+-5", 0}, ParseCase{"5-", 5}, ParseCase{"5.", 5}, ParseCase{"-.25", -0.25L},
        ParseCase{"-0", 0}, ParseCase{"0.000", 0}, ParseCase{"1e3", 1000}, ParseCase{"1D3", 1000},
        ParseCase{"1d-2", 0.01L}, ParseCase{"2.5E+1", 25}, ParseCase{"1E0005", 100000},
        ParseCase{"1 E3", 1}, ParseCase{"1E 3", 0}, ParseCase{"5E+", 0}, ParseCase{"5E-", 0},
        ParseCase{"5Ex", 0}, ParseCase{"E5", 0}, ParseCase{"1,5", 1}, ParseCase{"12:30", 12},
        ParseCase{"0.1", 0.1L}, ParseCase{"3.14159", 3.14159L}, ParseCase{"-32768.5", -32768.5L},
        // 18 digits still convert, leading zeros count as digits.
        ParseCase{"999999999999999999", 999999999999999999.0L}, ParseCase{"000000000000000001", 1},
        ParseCase{"1234567890.12345678", 1234567890.12345678L}, ParseCase{"1234567890123456789", 0},
        ParseCase{"0000000000000000001", 0}, ParseCase{"1.000000000000000000", 0},
        ParseCase{".0000000000000000001", 0}, ParseCase{"1234567890123456789E-5", 0},
        // Exponent limits: a written exponent above 324 gives 0, as does k outside -306..306.
        ParseCase{"1E325", 0}, ParseCase{"1E-325", 0}, ParseCase{"0E400", 0},
        ParseCase{"1E00000000000000325", 0}, ParseCase{"1E307", 0}, ParseCase{"1E-307", 0},
        ParseCase{"1.5E308", 0}, ParseCase{".000000000000000001E325", 0}, ParseCase{"10E-308", 0},
        ParseCase{"999999999999999999E-324", 0}));

INSTANTIATE_TEST_SUITE_P(
    RadixForm, ParseLeadingNumberTest,
    ::testing::Values(ParseCase{"&HFFFF", -1}, ParseCase{"&H8000", -32768},
                      ParseCase{"&H7FFF", 32767}, ParseCase{"&H10000", 0}, ParseCase{"&HFFFFF", 0},
                      ParseCase{"&hff", 255}, ParseCase{"&Hff", 255}, ParseCase{"&O177777", -1},
                      ParseCase{"&o17", 15}, ParseCase{"&Q17", 15}, ParseCase{"&q17", 15},
                      ParseCase{"&177777", -1}, ParseCase{"&200000", 0}, ParseCase{"&B1111", 15},
                      ParseCase{"&b10", 2}, ParseCase{"&H1G", 1}, ParseCase{"&H 1", 0},
                      ParseCase{"&", 0}, ParseCase{"&H", 0}, ParseCase{"&B", 0},
                      ParseCase{"&B2", 0}, ParseCase{"&8", 0},
                      ParseCase{"&D7", 0},  // D is no selector: base 8, and D is no octal digit
                      ParseCase{"&-5", 0}, ParseCase{"&H-5", 0}, ParseCase{"-&H5", 0},
                      ParseCase{"&H0001F", 31}, ParseCase{"&H1.5", 1}, ParseCase{"&H1E3", 483}));

// ---- parseNumberAtStart: the same rules without the skipping step ----

TEST(ParseNumberAtStartTest, SkipsNothing) {
  EXPECT_EQ(parseNumberAtStart(" 5"), 0);
  EXPECT_EQ(parseNumberAtStart("\t5"), 0);
  EXPECT_EQ(parseNumberAtStart("\n5"), 0);
  EXPECT_EQ(parseNumberAtStart(" &H10"), 0);
}

TEST(ParseNumberAtStartTest, SameRulesOtherwise) {
  for (const char* text : {"14", "-5", "+7", "2.5", "1E3", "5E", "1.2.3", "&H1F", "&17", "&B102",
                           "1234567890123456789", "1E307", "\r5", "ab", "12 3"}) {
    EXPECT_EQ(parseNumberAtStart(text), parseLeadingNumber(text)) << text;
  }
}

TEST(ParseLeadingNumberTest, IgnoresEverythingBehindTheNumber) {
  // Embedded bytes, 0 included, end the number like any other character.
  EXPECT_EQ(parseLeadingNumber("42\0"
                               "99"s),
            42);
  EXPECT_EQ(parseLeadingNumber("7\xFF"), 7);
  EXPECT_EQ(parseLeadingNumber(std::string(300, '0') + "5"), 0);  // too many digits
}

// ---- Rounding: D x 10^k rounded once for |k| <= 18 ----

// glibc's strtold rounds correctly to nearest-even in the long double format, so it is the
// reference for the single rounding: as it is in x86's extended format; rounded once more to a
// 64-bit significand from a wider format (exact there for every product of these tests; a
// quotient would have to land exactly halfway between two 64-bit values to be off).
Real referenceValue(const std::string& text) {
  return in64Bits(std::strtold(text.c_str(), nullptr));
}

// The tests of the real value itself need a format that holds a 64-bit significand.
#define SKIP_WITHOUT_64_BIT_REALS() \
  if (kRealDigits < 64)             \
  GTEST_SKIP() << "long double has " << kRealDigits << " significant bits here, fewer than 64"

TEST(ParseLeadingNumberRoundingTest, MatchesCorrectRoundingForSmallExponents) {
  SKIP_WITHOUT_64_BIT_REALS();
  std::mt19937_64 random(20240607);
  for (int n = 0; n < 200000; ++n) {
    const int digitCount = 1 + static_cast<int>(random() % 18);
    std::string digits;
    for (int d = 0; d < digitCount; ++d) digits.push_back(static_cast<char>('0' + random() % 10));
    // Put a full stop somewhere (or nowhere) and pick an exponent that keeps |k| <= 18.
    const int fractionDigits = static_cast<int>(random() % (digitCount + 1));
    const int k = static_cast<int>(random() % 37) - 18;
    std::string text(random() % 2 ? "-" : "");
    text.append(digits, 0, digitCount - fractionDigits);
    if (fractionDigits > 0) text.append(".").append(digits, digitCount - fractionDigits);
    text.append("E").append(std::to_string(k + fractionDigits));
    ASSERT_EQ(parseLeadingNumber(text), referenceValue(text)) << text;
  }
}

TEST(ParseLeadingNumberRoundingTest, HalfwayProductsRoundToEven) {
  SKIP_WITHOUT_64_BIT_REALS();
  // For an odd D >= 2^64 / 25 the product D x 100 = (25 D) x 2^2 needs 65 significant bits, its
  // last one set: it lies exactly halfway between two values of the format, 2^3 times the
  // integers 12D + (D - 1) / 2 and one more. Rounding twice (or in a shorter format first) would
  // miss the even one.
  std::mt19937_64 random(7);
  const uint64_t lowest = UINT64_MAX / 25 + 1;
  int roundedUp = 0;
  int roundedDown = 0;
  for (int n = 0; n < 2000; ++n) {
    const uint64_t d = (lowest + random() % (999999999999999999 - lowest)) | 1;
    const uint64_t below = 12 * d + (d - 1) / 2;
    const uint64_t even = (below % 2 == 0) ? below : below + 1;
    (even == below ? roundedDown : roundedUp)++;
    const Real expected = std::ldexp(static_cast<Real>(even), 3);
    const std::string text = std::to_string(d).append("E2");
    ASSERT_EQ(parseLeadingNumber(text), expected) << text;
    ASSERT_EQ(referenceValue(text), expected) << text;
  }
  EXPECT_GT(roundedUp, 0);
  EXPECT_GT(roundedDown, 0);
}

// Beyond 10^18 the rules allow the value to differ from the nearest one in the last bit, no
// more. (A power of ten from the power function, one unit off, and the product's rounding
// gave two units for 82576E-200.)
TEST(ParseLeadingNumberRoundingTest, LargeExponentsStayWithinOneUnitOfTheLastBit) {
  auto unitsOff = [](Real got, Real reference) {
    // A unit of a 64-bit significand (of the format's own when it is narrower).
    const Real unit = std::ldexp(Real{1}, std::ilogb(reference) - (std::min(kRealDigits, 64) - 1));
    return std::fabs((got - reference) / unit);
  };
  for (const char* text : {"1E306", "1E-306", "15E305", "1.5E307", "123456789012345678E288",
                           "9.99E-300", "1E19", "1E-19", "-7E100", "12345E-200",
                           ".000000000000000001E324", "999999999999999999E-288", "+082576E-200"}) {
    const Real reference = referenceValue(text);
    ASSERT_NE(reference, 0) << text;
    EXPECT_LE(unitsOff(parseLeadingNumber(text), reference), 1) << text;
  }
  for (int k = 19; k <= 306; ++k) {
    for (const std::string sign : {"", "-"}) {
      const std::string text = std::string("7E").append(sign).append(std::to_string(k));
      EXPECT_LE(unitsOff(parseLeadingNumber(text), referenceValue(text)), 1) << text;
    }
  }
}

// ---- roundedLeadingNumber: the general rules, with a short way for an entry's value texts ----

struct Rounded {
  int16_t value = 0;
  testing::ErrorSeen error;
  bool operator==(const Rounded&) const = default;
};

void PrintTo(const Rounded& r, std::ostream* os) { *os << r.value << " (" << r.error << ")"; }

constexpr Location kRoundLoc = loc::kEntryBaud;

Rounded byGeneralRules(std::string_view text) {
  Rounded r;
  r.error = testing::errorOf([&] { r.value = roundToInt16(parseLeadingNumber(text), kRoundLoc); });
  return r;
}

Rounded byRoundedLeadingNumber(std::string_view text) {
  Rounded r;
  r.error = testing::errorOf([&] { r.value = roundedLeadingNumber(text, kRoundLoc); });
  return r;
}

std::string shown(std::string_view text) {
  std::string out;
  for (unsigned char c : text) out += std::to_string(c) + " ";
  return out;
}

// Every text of `length` characters over `alphabet` gives the same value, or the same error, both
// ways.
void expectSameForEveryText(const std::string& alphabet, std::size_t length) {
  std::vector<std::size_t> digit(length, 0);
  std::string text(length, alphabet[0]);
  for (;;) {
    const Rounded general = byGeneralRules(text);
    const Rounded fast = byRoundedLeadingNumber(text);
    if (!(fast == general)) {
      FAIL() << "bytes " << shown(text) << ": " << fast.value << " (" << fast.error
             << "), the rules give " << general.value << " (" << general.error << ")";
    }
    std::size_t i = 0;
    while (i < length && ++digit[i] == alphabet.size()) {
      digit[i] = 0;
      text[i] = alphabet[0];
      ++i;
    }
    if (i == length) return;
    text[i] = alphabet[digit[i]];
  }
}

std::string everyByte() {
  std::string bytes;
  for (int code = 0; code < 256; ++code) bytes.push_back(static_cast<char>(code));
  return bytes;
}

// A field can hold every byte but 26 (a quoted one commas and line ends too). Up to 2 characters
// every byte value is tried. For 3 and 4 characters one byte of each class that the rules tell
// apart: the digits, the three skipped blanks and the carriage return that is not skipped, the
// signs, the full stop, the exponent letters in both cases, the ampersand and the radix letters
// in both cases, radix digits below and above base 16 (a, f, F, g, z), and bytes that only stop
// a number (comma, double quote, colon, 0, 26, 127, 128, 255). Every other byte acts as these last
// ones do under both rules.
TEST(RoundedLeadingNumberTest, SameAsTheGeneralRulesForEveryShortText) {
  const std::string classes = std::string("0123456789 \t\n\r+-.eEdD&bBhHoOqQafFgz,\":") +
                              std::string("\0\x1a\x7f\x80\xff", 5);
  ASSERT_EQ(classes.size(), 43u);
  for (std::size_t length : {0, 1, 2}) expectSameForEveryText(everyByte(), length);
  for (std::size_t length : {3, 4}) expectSameForEveryText(classes, length);
}

// Texts within 10^-17 of a half-integer: a 64-bit significand tells them from it, a 53-bit one
// (a double) would round them onto it and then to the even neighbour. On every processor the
// result is the one of the 64-bit value.
TEST(RoundedLeadingNumberTest, NearHalvesRoundAsWithA64BitSignificand) {
  const struct {
    const char* text;
    int16_t rounded;
  } cases[] = {
      {"1.49999999999999999", 1},
      {"0.50000000000000001", 1},
      {"2.50000000000000001", 3},
      {"-2.50000000000000001", -3},
      {"32767.4999999999999", 32767},
      {"-32768.4999999999999", -32768},
      {"32766.5000000000001", 32767},
      {"0.5", 0},
      {"2.5", 2},
      {"7.45000000000000001E1", 75},
      {"3.49999999999999999", 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(roundedLeadingNumber(c.text, loc::kConfigNodeCountRound), c.rounded) << c.text;
  }
  EXPECT_EQ(testing::errorOf(
                [] { roundedLeadingNumber("32767.5000000000001", loc::kConfigNodeCountRound); }),
            (testing::ErrorSeen{errc::kOverflow, loc::kConfigNodeCountRound}));
}

TEST(RoundedLeadingNumberTest, EntryTextsAndTheirLimits) {
  const struct {
    const char* text;
    Rounded expected;
  } cases[] = {
      {"14", {14, {}}},         {"05", {5, {}}},
      {" 9", {9, {}}},          {"9:", {9, {}}},
      {"2400", {2400, {}}},     {"300 ", {300, {}}},
      {"Locl", {0, {}}},        {"", {0, {}}},
      {"-999", {-999, {}}},     {"9999", {9999, {}}},
      {"1920", {1920, {}}},     {"2.5", {2, {}}},
      {"3.5", {4, {}}},         {"9E99", {0, {errc::kOverflow, kRoundLoc}}},
      {"1E4", {10000, {}}},     {"&HFF", {255, {}}},
      {"12345", {12345, {}}},   {"32768", {0, {errc::kOverflow, kRoundLoc}}},
      {"-32768", {-32768, {}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(byRoundedLeadingNumber(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(byGeneralRules(c.text), c.expected) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace callstats

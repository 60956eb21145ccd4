#include "textio/core/number_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace callstats {

namespace {

// A decimal mantissa holds at most this many digits; with more the text converts to 0.
constexpr int kMaxMantissaDigits = 18;
// A written exponent above this converts to 0.
constexpr uint32_t kMaxWrittenExponent = 324;
// The decimal exponent k of D x 10^k must lie within +-kMaxDecimalExponent.
constexpr int kMaxDecimalExponent = 306;

// Up to this power the power of ten is exact in the real format (10^18 < 2^60).
constexpr int kMaxExactPower = 18;

// 10^0 to 10^18, each exact as a Real.
constexpr Real kExactPowersOfTen[kMaxExactPower + 1] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L, 1e9L,
    1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L};

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a radix digit: 0-9 and A-Z (either case) stand for 0 to 35; -1 for anything else.
int radixDigitValue(char c) {
  if (isDecimalDigit(c)) return c - '0';
  const char upper = asciiUpper(c);
  if (upper >= 'A' && upper <= 'Z') return upper - 'A' + 10;
  return -1;
}

// The radix form; `i` is the position behind the ampersand.
Real parseRadix(std::string_view text, std::size_t i) {
  uint32_t base = 8;
  if (i < text.size()) {
    switch (asciiUpper(text[i])) {
      case 'B':
        base = 2;
        ++i;
        break;
      case 'H':
        base = 16;
        ++i;
        break;
      case 'O':
      case 'Q':
        base = 8;
        ++i;
        break;
      default:
        break;  // any other character selects base 8 and stays unread
    }
  }
  uint32_t value = 0;
  bool anyDigit = false;
  for (; i < text.size(); ++i) {
    const int digit = radixDigitValue(text[i]);
    if (digit < 0 || static_cast<uint32_t>(digit) >= base) break;
    value = value * base + static_cast<uint32_t>(digit);
    if (value > 0xFFFF) return 0;  // past the 16-bit unsigned range
    anyDigit = true;
  }
  if (!anyDigit) return 0;
  // The 16 bits read as a signed integer: FFFF is -1.
  return static_cast<int16_t>(static_cast<uint16_t>(value));
}

// D x 10^k rounded once to the real format (|k| at most 306, so neither overflows nor
// underflows). The text has no full stop, so the locale does not matter.
Real roundedDecimal(uint64_t mantissa, int k) {
  char text[48];
  char* end = std::to_chars(text, text + sizeof text - 1, mantissa).ptr;
  *end++ = 'e';
  end = std::to_chars(end, text + sizeof text - 1, k).ptr;
  *end = '\0';
  const Real value = std::strtold(text, nullptr);
  if constexpr (std::numeric_limits<Real>::digits > 64) {
    // A wider format's value rounded once more, to a 64-bit significand: Veltkamp's split keeps
    // the high 64 bits, rounded to nearest (|value| is far from the format's limits).
    constexpr int kExtra =
        std::numeric_limits<Real>::digits > 64 ? std::numeric_limits<Real>::digits - 64 : 0;
    constexpr Real kSplit = static_cast<Real>(uint64_t{1} << kExtra) + 1;
    const Real scaled = kSplit * value;
    return scaled - (scaled - value);
  }
  return value;
}

// The digits of a decimal number, the full stop among them left out.
struct Mantissa {
  uint64_t value = 0;  // D: its first kMaxMantissaDigits digits
  std::size_t digits = 0;
  int fractionDigits = 0;  // of those in D, the ones behind the full stop
};

// The mantissa from position `i`, which moves behind it.
Mantissa readMantissa(std::string_view text, std::size_t& i) {
  const std::size_t n = text.size();
  Mantissa m;
  auto takeDigit = [&](char c) {
    if (m.digits < kMaxMantissaDigits) m.value = m.value * 10 + static_cast<uint64_t>(c - '0');
    ++m.digits;
  };
  for (; i < n && isDecimalDigit(text[i]); ++i) takeDigit(text[i]);
  if (i < n && text[i] == '.') {
    for (++i; i < n && isDecimalDigit(text[i]); ++i) {
      takeDigit(text[i]);
      if (m.digits <= kMaxMantissaDigits) ++m.fractionDigits;
    }
  }
  return m;
}

// The written exponent from position `i` (behind the mantissa): 0 without an exponent letter.
// False when the text converts to 0: a letter without digits ("5E"), or a written exponent
// above kMaxWrittenExponent.
bool readExponent(std::string_view text, std::size_t i, int& exponent) {
  const std::size_t n = text.size();
  exponent = 0;
  if (i >= n) return true;
  const char letter = asciiUpper(text[i]);
  if (letter != 'E' && letter != 'D') return true;
  ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  uint32_t written = 0;
  bool anyDigit = false;
  for (; i < n && isDecimalDigit(text[i]); ++i) {
    anyDigit = true;
    written = written * 10 + static_cast<uint32_t>(text[i] - '0');
    if (written > kMaxWrittenExponent) return false;
  }
  if (!anyDigit) return false;
  exponent = negative ? -static_cast<int>(written) : static_cast<int>(written);
  return true;
}

// The significant bits of the real format: 64 for x86's extended format. Arm and IBM Z have a
// wider long double (113 bits), 32-bit Arm a narrower one (53).
constexpr int kRealDigits = std::numeric_limits<Real>::digits;

// m x 2^e, m of at most 64 bits: a value rounded to a 64-bit significand.
struct Binary64 {
  uint64_t m;
  int e;
};

// A 128-bit unsigned integer as two words (32-bit processors have no wider type).
struct Wide {
  uint64_t hi;
  uint64_t lo;
};

Wide multiplyWide(uint64_t a, uint64_t b) {
  const uint64_t a0 = a & 0xffffffffU, a1 = a >> 32, b0 = b & 0xffffffffU, b1 = b >> 32;
  const uint64_t low = a0 * b0;
  const uint64_t middle1 = a1 * b0 + (low >> 32);
  const uint64_t middle2 = a0 * b1 + (middle1 & 0xffffffffU);
  return {a1 * b1 + (middle1 >> 32) + (middle2 >> 32), (middle2 << 32) | (low & 0xffffffffU)};
}

int bitLength(Wide x) {
  if (x.hi != 0) return 128 - std::countl_zero(x.hi);
  return 64 - std::countl_zero(x.lo);
}

// x x 2^e, of at most 128 bits and `inexact` when nonzero bits below it were dropped, rounded
// to 64 significant bits, to nearest with ties to even.
Binary64 roundedTo64Bits(Wide x, int e, bool inexact) {
  const int length = bitLength(x);
  if (length <= 64) return {x.lo, e};
  const int shift = length - 64;  // 1 to 64
  const uint64_t m = shift == 64 ? x.hi : (x.hi << (64 - shift)) | (x.lo >> shift);
  const uint64_t dropped = shift == 64 ? x.lo : x.lo & ((uint64_t{1} << shift) - 1);
  const uint64_t half = uint64_t{1} << (shift - 1);
  const bool up = dropped > half || (dropped == half && (inexact || (m & 1) != 0));
  if (!up) return {m, e + shift};
  if (m == UINT64_MAX) return {uint64_t{1} << 63, e + shift + 1};
  return {m + 1, e + shift};
}

// d / t rounded to 64 significant bits (d, t nonzero): 66 bits of the quotient of the two
// normalized to their top bit, the remainder telling whether it is exact.
Binary64 roundedQuotient(uint64_t d, uint64_t t) {
  const int dShift = std::countl_zero(d);
  const int tShift = std::countl_zero(t);
  const uint64_t divisor = t << tShift;
  uint64_t remainder = d << dShift;  // below 2 x divisor
  Wide q{0, 0};
  for (int bit = 0; bit < 66; ++bit) {
    const bool carry = bit > 0 && (remainder >> 63) != 0;
    if (bit > 0) remainder <<= 1;
    const bool one = carry || remainder >= divisor;
    if (one) remainder -= divisor;  // modulo 2^64, exact when carry is set
    q = {(q.hi << 1) | (q.lo >> 63), (q.lo << 1) | (one ? 1 : 0)};
  }
  return roundedTo64Bits(q, tShift - dShift - 65, remainder != 0);
}

// 2^e as a Real, exact for the exponents of the decimals (multiplications by powers of two,
// without the maths library).
Real powerOfTwo(int e) {
  constexpr Real kStep = static_cast<Real>(uint64_t{1} << 62);
  Real power = 1;
  for (; e >= 62; e -= 62) power *= kStep;
  for (; e <= -62; e += 62) power /= kStep;
  const Real rest = static_cast<Real>(uint64_t{1} << (e < 0 ? -e : e));
  return e < 0 ? power / rest : power * rest;
}

// The value as a Real: exact in a format of 64 significant bits or more; a narrower one takes
// it rounded to odd, which keeps it on the same side of every half-integer of 16 bits, so that
// roundToInt16 gives what it gives for the 64-bit value.
Real toReal(Binary64 b) {
  if constexpr (kRealDigits >= 64) {
    return static_cast<Real>(b.m) * powerOfTwo(b.e);
  } else {
    const int shift = std::bit_width(b.m) - kRealDigits;
    if (shift <= 0) return static_cast<Real>(b.m) * powerOfTwo(b.e);
    const uint64_t odd = (b.m & ((uint64_t{1} << shift) - 1)) != 0 ? 1 : 0;
    return static_cast<Real>((b.m >> shift) | odd) * powerOfTwo(b.e + shift);
  }
}

// D x 10^k, 0 < D < 10^18 and |k| at most 18, rounded once to a 64-bit significand in integers.
Real scaledDecimalIn64Bits(uint64_t mantissa, int k) {
  static constexpr auto kPowers = [] {
    std::array<uint64_t, kMaxExactPower + 1> powers{};
    uint64_t power = 1;
    for (uint64_t& p : powers) {
      p = power;
      power *= 10;
    }
    return powers;
  }();
  if (k >= 0) return toReal(roundedTo64Bits(multiplyWide(mantissa, kPowers[k]), 0, false));
  return toReal(roundedQuotient(mantissa, kPowers[-k]));
}

// D x 10^k rounded once to the real format, |k| at most kMaxDecimalExponent.
Real scaledDecimal(uint64_t mantissa, int k) {
  if (k >= -kMaxExactPower && k <= kMaxExactPower) {
    if constexpr (kRealDigits != 64) return scaledDecimalIn64Bits(mantissa, k);
    // D is exact (at most 18 digits < 2^60) and so is 10^|k| up to 10^18: one multiplication or
    // division then rounds D x 10^k once, to nearest with ties to even.
    const Real d = static_cast<Real>(mantissa);
    return k >= 0 ? d * kExactPowersOfTen[k] : d / kExactPowersOfTen[-k];
  }
  // No larger power of ten is exact, and a rounded power rounded again by the product can be
  // more than a unit of the last bit off. The library's conversion of "De<k>" rounds once.
  return roundedDecimal(mantissa, k);
}

// The decimal form from position `i`.
Real parseDecimal(std::string_view text, std::size_t i) {
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const Mantissa mantissa = readMantissa(text, i);
  if (mantissa.digits == 0) return 0;
  int writtenExponent = 0;
  if (!readExponent(text, i, writtenExponent)) return 0;
  if (mantissa.digits > kMaxMantissaDigits) return 0;
  const int k = writtenExponent - mantissa.fractionDigits;
  if (k < -kMaxDecimalExponent || k > kMaxDecimalExponent) return 0;
  if (mantissa.value == 0) return 0;
  const Real value = scaledDecimal(mantissa.value, k);
  return negative ? -value : value;
}

bool isLeadingSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The most digits a short decimal text holds: its value then fits 16 bits.
constexpr std::size_t kShortDigits = 4;

// The texts of an entry's values: leading blanks, tabs and line feeds, an optional sign and at
// most kShortDigits digits, then the end of the text or a character that cannot go on a decimal
// number (anything but a digit, a full stop and the exponent letters). Their value is the integer
// the digits make, exact and in range, so `value` is what the general rules give. False for every
// other text (an ampersand, a full stop, an exponent, more digits), which the general rules then
// convert.
bool shortDecimal(std::string_view text, int16_t& value) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && isLeadingSpace(text[i])) ++i;
  if (i < n && text[i] == '&') return false;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t firstDigit = i;
  int32_t digits = 0;
  for (; i < n && isDecimalDigit(text[i]); ++i) {
    if (i - firstDigit == kShortDigits) return false;
    digits = digits * 10 + (text[i] - '0');
  }
  if (i < n) {
    const char next = asciiUpper(text[i]);
    if (next == '.' || next == 'E' || next == 'D') return false;
  }
  value = static_cast<int16_t>(negative ? -digits : digits);
  return true;
}

Real parseFrom(std::string_view text, std::size_t i) {
  if (i < text.size() && text[i] == '&') return parseRadix(text, i + 1);
  return parseDecimal(text, i);
}

}  // namespace

PrintedNumber::PrintedNumber(int16_t value) {
  // The digits from the right, two at a time.
  static constexpr char kDigitPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char* p = chars_ + kCapacity;
  *--p = ' ';
  auto magnitude = static_cast<uint32_t>(value < 0 ? -int32_t{value} : int32_t{value});
  while (magnitude >= 100) {
    const uint32_t pair = magnitude % 100;
    magnitude /= 100;
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * pair, 2);
  }
  if (magnitude >= 10) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * magnitude, 2);
  } else {
    *--p = static_cast<char>('0' + magnitude);
  }
  *--p = value < 0 ? '-' : ' ';
  first_ = static_cast<std::size_t>(p - chars_);
}

// At most 7 characters: the texts stay inside the string's own buffer, so these cannot run out
// of memory.
Text numberText(int16_t value) {
  const PrintedNumber printed(value);
  return Text(printed.text().substr(0, printed.text().size() - 1));
}

Text printedNumberText(int16_t value) { return Text(PrintedNumber(value).text()); }

Real parseLeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isLeadingSpace(text[i])) ++i;
  return parseFrom(text, i);
}

int16_t roundedLeadingNumberOf(std::string_view text, Location loc) {
  int16_t value = 0;
  if (shortDecimal(text, value)) return value;
  return roundToInt16(parseLeadingNumber(text), loc);
}

Real parseNumberAtStart(std::string_view text) { return parseFrom(text, 0); }

}  // namespace callstats

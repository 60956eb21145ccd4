// parseLeadingNumber and parseNumberAtStart against a reference of the number rules: exact for
// every text that gives 0 and for the radix forms; bit for bit the value of strtold for decimal
// texts of at most 18 digits with a decimal exponent of at most 18; within one unit in the last
// significand bit of it beyond (the rules' allowance for larger powers of ten).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "textio/core/number_text.h"

namespace callstats {
namespace {

using fuzz::require;

bool digit(char c) { return c >= '0' && c <= '9'; }

// What the rules make of a text, read from its first character on.
struct Reference {
  enum class Kind { kZero, kRadix, kDecimal } kind = Kind::kZero;
  int16_t radixValue = 0;
  bool negative = false;
  std::string digits;  // D, leading zeros included
  long exponent = 0;   // k
};

Reference radixForm(std::string_view t) {
  Reference r;
  std::size_t i = 0;
  // The letter behind the ampersand selects the base; any other character selects 8 and stays.
  unsigned base = 8;
  if (!t.empty()) {
    const char c = t[0];
    if (c == 'B' || c == 'b') base = 2;
    if (c == 'H' || c == 'h') base = 16;
    if (c == 'B' || c == 'b' || c == 'H' || c == 'h' || c == 'O' || c == 'o' || c == 'Q' ||
        c == 'q') {
      i = 1;
    }
  }
  unsigned long value = 0;
  bool any = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    int v = -1;
    if (digit(c))
      v = c - '0';
    else if (c >= 'A' && c <= 'Z')
      v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 10;
    if (v < 0 || static_cast<unsigned>(v) >= base) break;
    value = value * base + static_cast<unsigned>(v);
    if (value > 65535) return r;  // passing 65,535 gives 0
    any = true;
  }
  if (!any) return r;
  r.kind = Reference::Kind::kRadix;
  r.radixValue = static_cast<int16_t>(value >= 32768 ? static_cast<long>(value) - 65536 : value);
  return r;
}

Reference decimalForm(std::string_view t) {
  Reference r;
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) r.negative = t[i++] == '-';
  std::string digits;
  long fraction = 0;
  while (i < t.size() && digit(t[i])) digits.push_back(t[i++]);
  if (i < t.size() && t[i] == '.') {
    ++i;
    for (; i < t.size() && digit(t[i]); ++i, ++fraction) digits.push_back(t[i]);
  }
  if (digits.empty()) return r;
  long written = 0;
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
    ++i;
    bool minus = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) minus = t[i++] == '-';
    bool any = false;
    while (i < t.size() && digit(t[i])) {
      written = written * 10 + (t[i++] - '0');
      any = true;
      if (written > 324) return r;
    }
    if (!any) return r;
    if (minus) written = -written;
  }
  if (digits.size() > 18) return r;
  const long k = written - fraction;
  if (k < -306 || k > 306) return r;
  if (digits.find_first_not_of('0') == std::string::npos) return r;  // D = 0
  r.kind = Reference::Kind::kDecimal;
  r.digits = digits;
  r.exponent = k;
  return r;
}

Reference referenceAtStart(std::string_view t) {
  if (!t.empty() && t[0] == '&') return radixForm(t.substr(1));
  return decimalForm(t);
}

bool sameBits(Real a, Real b) { return a == b && std::signbit(a) == std::signbit(b); }

void check(std::string_view text, Real got) {
  const Reference r = referenceAtStart(text);
  switch (r.kind) {
    case Reference::Kind::kZero:
      require(got == 0, "a text that converts to nothing gives 0");
      return;
    case Reference::Kind::kRadix:
      require(sameBits(got, static_cast<Real>(r.radixValue)), "the radix form's value");
      return;
    case Reference::Kind::kDecimal:
      break;
  }
  const std::string canonical =
      (r.negative ? "-" : "") + r.digits + "e" + std::to_string(r.exponent);
  const Real nearest = std::strtold(canonical.c_str(), nullptr);
  if (r.exponent >= -18 && r.exponent <= 18) {
    require(sameBits(got, nearest), "D x 10^k rounded once, as strtold rounds it");
  } else {
    const bool near = sameBits(got, nearest) || sameBits(got, std::nextafter(nearest, 0.0L)) ||
                      sameBits(got, std::nextafter(nearest, nearest * 2));
    require(near, "beyond 10^18 within one unit in the last significand bit");
  }
}

// A number text made from the input: sign, digits, full stop and fraction, exponent letter,
// sign and digits, each present or not, so that most inputs are numbers.
std::string numberFrom(fuzz::FuzzInput& input) {
  static constexpr std::string_view kLetters = "EeDdx";
  std::string text;
  const uint8_t shape = input.take();
  if (shape & 1) text.push_back(shape & 2 ? '-' : '+');
  auto digits = [&](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
      text.push_back(static_cast<char>('0' + input.take() % 10));
  };
  digits(input.take() % 21);
  if (shape & 4) {
    text.push_back('.');
    digits(input.take() % 21);
  }
  if (shape & 8) {
    text.push_back(kLetters[input.take() % kLetters.size()]);
    if (shape & 16) text.push_back(shape & 32 ? '-' : '+');
    digits(input.take() % 5);
  }
  text.append(input.rest());
  return text;
}

}  // namespace
}  // namespace callstats

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace callstats;
  fuzz::FuzzInput input(data, size);
  const uint8_t mode = input.take();
  const std::string text = (mode & 1) ? std::string(input.rest()) : numberFrom(input);

  check(text, parseNumberAtStart(text));
  // parseLeadingNumber skips blanks, tabs and line feeds first; nothing else.
  const std::size_t start = text.find_first_not_of(" \t\n");
  const std::string_view rest =
      start == std::string::npos ? std::string_view() : std::string_view(text).substr(start);
  check(rest, parseLeadingNumber(text));
  return 0;
}

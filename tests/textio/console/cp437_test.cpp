/*
 * Checks the glyphs for code page 437 in two ways: printable codes against glibc's iconv, and
 * codes shown as PC symbols against a short written list. The last test covers the conversion of
 * whole strings, which appends to its output.
 */
#include "textio/console/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace callstats {
namespace {

// glibc's own conversion of one code page 437 byte to UTF-8.
std::string iconvGlyph(iconv_t converter, uint8_t code) {
  char in[1] = {static_cast<char>(code)};
  char out[8] = {};
  char* inPtr = in;
  char* outPtr = out;
  std::size_t inLeft = 1;
  std::size_t outLeft = sizeof out;
  if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
    return "<no conversion>";
  }
  // iconv lowers outLeft by the bytes it wrote: a 3-byte glyph leaves 5 of 8, so the length is 8 -
  // 5 = 3.
  return std::string(out, sizeof out - outLeft);
}

TEST(Cp437Test, PrintableCodesMatchGlibcIconv) {
  iconv_t converter = iconv_open("UTF-8", "CP437");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1)) << "glibc has no CP437 converter";
  for (int code = 32; code <= 255; ++code) {
    // iconv keeps 127 as the DEL control code, while cp437Glyph gives a symbol for it.
    if (code == 127) continue;
    EXPECT_EQ(cp437Glyph(static_cast<uint8_t>(code)), iconvGlyph(converter, code)) << code;
  }
  iconv_close(converter);
}

TEST(Cp437Test, ControlCodesShowThePcSymbols) {
  struct Case {
    uint8_t code;
    const char* glyph;
  };
  const Case cases[] = {
      {0, " "},  {1, "☺"},  {2, "☻"},  {7, "•"},  {9, "○"},  {10, "◙"},
      {13, "♪"}, {26, "→"}, {27, "←"}, {28, "∟"}, {31, "▼"}, {127, "⌂"},
  };
  for (const Case& c : cases) EXPECT_EQ(cp437Glyph(c.code), c.glyph) << int{c.code};
  // Every code below 32 has a glyph of its own (no two alike, none empty).
  for (int a = 0; a < 32; ++a) {
    EXPECT_FALSE(cp437Glyph(static_cast<uint8_t>(a)).empty());
    for (int b = a + 1; b < 32; ++b) {
      EXPECT_NE(cp437Glyph(static_cast<uint8_t>(a)), cp437Glyph(static_cast<uint8_t>(b)))
          << a << " " << b;
    }
  }
}

TEST(Cp437Test, AppendGlyphsConvertsMixedText) {
  std::string out = "[";
  // The length of 12 keeps the embedded zero byte, which comes out as a blank.
  appendCp437Glyphs(out, std::string("Calls \xB0\xB1\xDB\x00x\x1A", 12));
  EXPECT_EQ(out, "[Calls ░▒█ x→");
  out.clear();
  appendCp437Glyphs(out, "");
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace callstats

#include "textio/charset/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <clocale>
#include <memory>
#include <string>
#include <utility>

#include "support/emulation.h"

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
  return std::string(out, sizeof out - outLeft);
}

TEST(Cp437Test, PrintableCodesMatchGlibcIconv) {
  if (testing::withoutConverters()) GTEST_SKIP() << testing::kNoConverters;
  iconv_t converter = iconv_open("UTF-8", "CP437");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1)) << "glibc has no CP437 converter";
  for (int code = 32; code <= 255; ++code) {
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
  appendCp437Glyphs(out, std::string("Calls \xB0\xB1\xDB\x00x\x1A", 12));
  EXPECT_EQ(out, "[Calls ░▒█ x→");
  out.clear();
  appendCp437Glyphs(out, "");
  EXPECT_EQ(out, "");
}

// The code point of one UTF-8 glyph.
char32_t codePoint(std::string_view glyph) {
  const auto byte = [&](std::size_t i) { return static_cast<char32_t>(glyph[i] & 0x3F); };
  const auto lead = static_cast<unsigned char>(glyph[0]);
  if (lead < 0x80) return lead;
  if (lead < 0xE0) return (char32_t{lead} & 0x1F) << 6 | byte(1);
  return (char32_t{lead} & 0x0F) << 12 | byte(1) << 6 | byte(2);
}

std::string allCodes() {
  std::string codes;
  for (int code = 0; code < 256; ++code) codes.push_back(static_cast<char>(code));
  return codes;
}

// The byte glibc's iconv gives for a UTF-8 glyph in `codeset`, or -1.
int iconvByte(iconv_t converter, std::string_view glyph) {
  std::string in(glyph);
  char out[8];
  char* inPtr = in.data();
  char* outPtr = out;
  std::size_t inLeft = in.size();
  std::size_t outLeft = sizeof out;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
    return -1;
  }
  return sizeof out - outLeft == 1 ? static_cast<unsigned char>(out[0]) : -1;
}

TEST(Cp437StandInTest, EveryStandInIsOnePrintableAsciiCharacter) {
  for (int code = 0; code < 256; ++code) {
    const char c = cp437StandIn(static_cast<uint8_t>(code));
    EXPECT_TRUE(c >= 32 && c <= 126) << code;
    if (code >= 32 && code <= 126) {
      EXPECT_EQ(c, static_cast<char>(code));
    }
  }
  EXPECT_EQ(cp437StandIn(0), ' ');
  EXPECT_EQ(cp437StandIn(255), ' ');  // a no-break space
}

// The groups follow the glyphs' own Unicode blocks: box drawing (U+2500 to U+257F) and block
// elements (U+2580 to U+259F, the shades among them), wherever they stand in the code page.
TEST(Cp437StandInTest, BoxPiecesBlocksAndShadesMapByKind) {
  int boxPieces = 0;
  int blocks = 0;
  for (int code = 0; code < 256; ++code) {
    const char32_t point = codePoint(cp437Glyph(static_cast<uint8_t>(code)));
    const char standIn = cp437StandIn(static_cast<uint8_t>(code));
    if (point >= 0x2500 && point <= 0x257F) {
      ++boxPieces;
      // U+2500 and U+2550 are the single and double horizontal lines, U+2502 and U+2551 the
      // vertical ones; every other piece has arms in both directions.
      const char expected = point == 0x2500 || point == 0x2550   ? '-'
                            : point == 0x2502 || point == 0x2551 ? '|'
                                                                 : '+';
      EXPECT_EQ(standIn, expected) << code;
      EXPECT_TRUE(code >= 179 && code <= 218) << code;
    } else if (point >= 0x2591 && point <= 0x2593) {
      EXPECT_EQ(standIn, ':') << code;
    } else if ((point >= 0x2580 && point <= 0x259F) || point == 0x25A0) {  // ■ too
      ++blocks;
      EXPECT_EQ(standIn, '#') << code;
    }
  }
  EXPECT_EQ(boxPieces, 218 - 179 + 1);
  EXPECT_EQ(blocks, 6);
}

// glibc's transliteration of the accented letters (and ligatures, to their first letter).
TEST(Cp437StandInTest, AccentedLettersStandAsTheirBaseLetter) {
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  iconv_t converter = iconv_open("ASCII//TRANSLIT", "UTF-8");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
  int letters = 0;
  for (int code = 128; code <= 175; ++code) {
    std::string in(cp437Glyph(static_cast<uint8_t>(code)));
    char out[16];
    char* inPtr = in.data();
    char* outPtr = out;
    std::size_t inLeft = in.size();
    std::size_t outLeft = sizeof out;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
      continue;
    }
    const std::string plain(out, sizeof out - outLeft);
    const bool isLetters = !plain.empty() && plain.size() <= 2 &&
                           plain.find_first_not_of(
                               "abcdefghijklmnopqrstuvwxyz"
                               "ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos;
    if (!isLetters) continue;
    ++letters;
    EXPECT_EQ(cp437StandIn(static_cast<uint8_t>(code)), plain[0]) << code << " " << plain;
  }
  iconv_close(converter);
  std::setlocale(LC_CTYPE, saved.c_str());
  EXPECT_GE(letters, 30);  // the test saw the letters
}

TEST(GlyphSetTest, Utf8IsTheGlyphTable) {
  const GlyphSet& set = GlyphSet::utf8();
  EXPECT_TRUE(set.isUtf8());
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(set.glyph(static_cast<uint8_t>(code)), cp437Glyph(static_cast<uint8_t>(code)))
        << code;
  }
  std::string viaSet = "[";
  std::string viaTable = "[";
  set.append(viaSet, allCodes());
  appendCp437Glyphs(viaTable, allCodes());
  EXPECT_EQ(viaSet, viaTable);
}

TEST(GlyphSetTest, AsciiStandInsGiveOneCharacterPerCode) {
  const GlyphSet set = GlyphSet::asciiStandIns();
  EXPECT_FALSE(set.isUtf8());
  std::string out;
  set.append(out, allCodes());
  ASSERT_EQ(out.size(), 256u);
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(set.glyph(static_cast<uint8_t>(code)),
              std::string(1, cp437StandIn(static_cast<uint8_t>(code))))
        << code;
    EXPECT_EQ(out[code], cp437StandIn(static_cast<uint8_t>(code))) << code;
  }
}

// A made-up set that offers a byte for every glyph, some of them unusable on a terminal.
TEST(GlyphSetTest, SingleByteTakesOnlyBytesATerminalShows) {
  struct Case {
    uint8_t code;
    int offered;        // what the set says it has for the code's glyph
    std::string shown;  // what the glyph set writes
  };
  const Case cases[] = {
      {0xB0, 0xB0, "\xB0"}, {0xDB, 0xFF, "\xFF"},  // taken
      {0xDB, 0xA0, "\xA0"}, {0x82, 0x20, " "},     // the lowest bytes taken
      {0xDB, 0x7E, "~"},                           // an ASCII byte of the set
      {0xDB, -1, "#"},      {0x82, 0x1F, "e"},     // none; a C0 byte
      {0xC4, 0x7F, "-"},    {0xB3, 0x80, "|"},     // DEL, C1
      {0xC9, 0x9F, "+"},    {0xE0, 0x0A, "a"},     // C1, a line feed
      {0x9C, 256, "L"},                            // not a byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.code});
    const GlyphSet set = GlyphSet::singleByte(
        [&](std::string_view glyph) { return glyph == cp437Glyph(c.code) ? c.offered : -1; });
    EXPECT_EQ(set.glyph(c.code), c.shown);
    EXPECT_FALSE(set.isUtf8());
  }
  // Codes 0 to 127 never take the set's byte, even where it offers a printable one.
  const GlyphSet generous = GlyphSet::singleByte([](std::string_view) { return 0xA4; });
  for (int code = 0; code < 128; ++code) {
    EXPECT_EQ(generous.glyph(static_cast<uint8_t>(code)),
              std::string(1, cp437StandIn(static_cast<uint8_t>(code))))
        << code;
  }
  EXPECT_EQ(generous.glyph(0), " ");
  EXPECT_EQ(generous.glyph(0xE9), "\xA4");
}

// The Windows console turns its code page's bytes into characters before it acts on controls:
// there the bytes 0x80 to 0x9F are characters, C0 bytes and DEL still are not.
TEST(GlyphSetTest, SingleByteWithHighBytesAsCharacters) {
  const auto offering = [](int byte) {
    return GlyphSet::singleByte([byte](std::string_view) { return byte; },
                                GlyphSet::HighBytes::kCharacters);
  };
  EXPECT_EQ(offering(0x80).glyph(0xC9), "\x80");
  EXPECT_EQ(offering(0x9F).glyph(0x82), "\x9F");
  EXPECT_EQ(offering(0x1B).glyph(0xC9), "+");
  EXPECT_EQ(offering(0x7F).glyph(0xC4), "-");
  EXPECT_EQ(offering(0x9B).glyph(0x01), "o") << "codes 1 to 31 are always their stand-ins";
}

TEST(GlyphSetTest, SingleByteFromIconvLatin1) {
  if (testing::withoutConverters()) GTEST_SKIP() << testing::kNoConverters;
  iconv_t converter = iconv_open("ISO-8859-1", "UTF-8");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
  const GlyphSet set =
      GlyphSet::singleByte([&](std::string_view glyph) { return iconvByte(converter, glyph); });
  iconv_close(converter);
  int latin1 = 0;
  for (int code = 0; code < 256; ++code) {
    const std::string_view glyph = set.glyph(static_cast<uint8_t>(code));
    ASSERT_EQ(glyph.size(), 1u) << code;
    const auto byte = static_cast<unsigned char>(glyph[0]);
    EXPECT_FALSE(byte >= 0x80 && byte <= 0x9F) << code;
    EXPECT_GE(byte, 0x20) << code;
    if (byte >= 0xA0) ++latin1;
  }
  EXPECT_EQ(set.glyph(0x82), "\xE9");  // é
  EXPECT_EQ(set.glyph(0x9A), "\xDC");  // Ü
  EXPECT_EQ(set.glyph(0xFF), "\xA0");  // the no-break space
  EXPECT_EQ(set.glyph(0xDB), "#");     // █
  EXPECT_EQ(set.glyph(0xC9), "+");     // ╔
  EXPECT_EQ(set.glyph(0x01), "o");     // ☺
  EXPECT_GT(latin1, 40);
  std::string out;
  set.append(out, "\xC9\xCD Caf\x82 \xDB\xB1");
  EXPECT_EQ(out, "+- Caf\xE9 #:");
}

// Views point into the set they come from: a copy or a move outlives its source.
TEST(GlyphSetTest, CopiesAndMovesKeepTheirOwnGlyphs) {
  auto source = std::make_unique<GlyphSet>(
      GlyphSet::singleByte([](std::string_view glyph) { return glyph == "é" ? 0xE9 : -1; }));
  GlyphSet copy = *source;
  GlyphSet moved = std::move(*source);
  GlyphSet assigned = GlyphSet::asciiStandIns();
  assigned = copy;
  source.reset();
  for (const GlyphSet* set : {&copy, &moved, &assigned}) {
    EXPECT_EQ(set->glyph(0x82), "\xE9");
    EXPECT_EQ(set->glyph(0xDB), "#");
    std::string out;
    set->append(out, "x\x82\xB0y");
    EXPECT_EQ(out, "x\xE9:y");
  }
}

}  // namespace
}  // namespace callstats

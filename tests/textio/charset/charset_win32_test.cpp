#include "textio/charset/charset_win32.h"

#include <gtest/gtest.h>

#include <string>

namespace callstats {
namespace {

// Code page 437, the frames' code page, writes every code 128 to 255 as the byte itself, 0x80 to
// 0x9F included (the console turns them into characters before it acts on controls); the codes
// below 32 and 127 are their stand-ins.
TEST(GlyphSetForCodePageTest, CodePage437IsTheBytesThemselves) {
  const GlyphSet set = glyphSetForCodePage(437);
  EXPECT_FALSE(set.isUtf8());
  for (int code = 128; code < 256; ++code) {
    EXPECT_EQ(set.glyph(static_cast<uint8_t>(code)), std::string(1, static_cast<char>(code)))
        << code;
  }
  for (int code = 1; code < 32; ++code) {
    EXPECT_EQ(set.glyph(static_cast<uint8_t>(code)),
              std::string(1, cp437StandIn(static_cast<uint8_t>(code))))
        << code;
  }
  EXPECT_EQ(set.glyph(0), " ");
  EXPECT_EQ(set.glyph(127), "^");
  EXPECT_EQ(set.glyph('A'), "A");
}

// Other code pages: the character's own byte where the code page has it, a stand-in where it has
// none (no best fit), UTF-8 for 65001, stand-ins only for a code page the system lacks.
TEST(GlyphSetForCodePageTest, OtherCodePagesTakeTheirOwnBytes) {
  struct Case {
    unsigned codePage;
    uint8_t code;
    std::string shown;
  };
  const Case cases[] = {
      {850, 0x82, "\x82"},            // é where 437 has it
      {850, 0xC9, "\xC9"},            // ╔ likewise
      {850, 0xD5, "+"},               // ╒ is not in 850
      {850, 0xE3, "n"},               // nor is π
      {850, 0x9B, "\xBD"},            // ¢ elsewhere
      {1252, 0x82, "\xE9"},           // é in Windows Latin 1
      {1252, 0x9F, "\x83"},           // ƒ in C1's place
      {1252, 0xDB, "#"},              // █ is not there
      {1252, 0xB0, ":"},              // nor is ░
      {1252, 0xE0, "a"},              // nor is α
      {866, 0xC9, "\xC9"},            // Cyrillic: the box pieces where 437 has them
      {866, 0x82, "e"},               // but no é
      {932, 0xC4, "-"},               // Shift JIS: ─ takes two bytes
      {65001, 0xC9, "\xE2\x95\x94"},  // UTF-8
      {12345, 0x82, "e"},             // no such code page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.codePage) + " " + std::to_string(c.code));
    EXPECT_EQ(glyphSetForCodePage(c.codePage).glyph(c.code), c.shown);
  }
  EXPECT_TRUE(glyphSetForCodePage(65001).isUtf8());
}

}  // namespace
}  // namespace callstats

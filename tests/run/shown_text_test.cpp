// Settings, names and paths as the check and the hint write them: one line of UTF-8 whatever the
// bytes, and UTF-8 told from code page 437.
#include "run/shown_text.h"

#include <gtest/gtest.h>

#include <string>

#include "textio/charset/cp437.h"

namespace callstats {
namespace {

TEST(ShownTextTest, SettingsNamesAndPathsStayOneLineOfUtf8) {
  EXPECT_EQ(shownSetting(" A  B "), "\"\u2420A\u2420\u2420B\u2420\"");
  // Code page 437 as its glyphs (0x82 is é, 0xC9 0xCD a frame corner and edge); controls as codes.
  EXPECT_EQ(shownSetting("Caf\x82\t\r\n\x7f\xc9\xcd"),
            "\"Caf\u00e9\\x09\\x0D\\x0A\\x7F\u2554\u2550\"");
  EXPECT_EQ(shownName("BULL TXT\x1b[2J"), "BULL TXT\\x1B[2J");
  // A path keeps its UTF-8; bytes that are no part of a UTF-8 character become codes.
  EXPECT_EQ(shownPath("/home/jos\xc3\xa9/bbs"), "/home/jos\xc3\xa9/bbs");
  EXPECT_EQ(shownPath("/srv/CAF\x90\n"), "/srv/CAF\\x90\\x0A");
  EXPECT_EQ(shownPath("\xe2\x82"), "\\xE2\\x82");  // a character cut short
}

TEST(ShownTextTest, Utf8IsToldFromCodePage437) {
  struct Case {
    const char* bytes;
    bool utf8;
  };
  const Case cases[] = {
      {"Caf\xc3\xa9 BBS", true},           // é from a UTF-8 editor
      {"\xe2\x94\x80\xe2\x94\x80", true},  // box drawing in UTF-8
      {"\xf0\x9f\x93\x9e BBS", true},      // four bytes
      {"Harbor Light BBS", false},         // ASCII alone is both
      {"Caf\x82 BBS", false},              // é in code page 437
      {"\xc9\xcd\xcd\xbb", false},         // a code page 437 frame
      {"\xc3\xa9\x82", false},             // a UTF-8 character among code page 437
      {"\xc0\xaf", false},                 // an overlong form
      {"\xed\xa0\x80", false},             // a surrogate
  };
  for (const Case& c : cases) {
    EXPECT_EQ(looksLikeUtf8(c.bytes), c.utf8) << shownPath(c.bytes);
  }
}

// The check's lines in a console of a one-byte code page: what the code page has as its bytes,
// the blank mark as a stand-in it has, never a byte of UTF-8 that the console would show as
// other characters.
TEST(ShownTextTest, LinesForAOneByteCodePageUseOnlyWhatItHas) {
  // Code page 437: every glyph of 128 to 255 is its own byte (the middle dot is 0xFA).
  const auto cp437 = [](std::string_view character) {
    for (int code = 128; code < 256; ++code) {
      if (cp437Glyph(static_cast<uint8_t>(code)) == character) return code;
    }
    return -1;
  };
  // A code page with é (0xE9) and a middle dot (0xB7), as Windows-1252, and no box drawing.
  const auto latin = [](std::string_view character) {
    if (character == "\u00e9") return 0xE9;
    if (character == "\u00b7") return 0xB7;
    return -1;
  };
  // One that has é, no middle dot, and gives the blank mark as an ASCII look-alike.
  const auto noDot = [](std::string_view character) {
    if (character == "\u00e9") return 0x82;
    if (character == "\u2420") return static_cast<int>(' ');
    return -1;
  };
  const std::string setting = shownSetting("Harbor \x82\xc9 ");  // "Harbor␠é╔␠"
  struct Case {
    const char* codePage;
    std::function<int(std::string_view)> byteFor;
    std::string shown;
  };
  const Case cases[] = {
      {"437", cp437, "\"Harbor\xfa\x82\xc9\xfa\""},
      {"1252", latin, "\"Harbor\xb7\xe9+\xb7\""},
      {"no middle dot", noDot, "\"Harbor_\x82+_\""},
      {"nothing beyond ASCII", [](std::string_view) { return -1; }, "\"Harbor_e+_\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    EXPECT_EQ(shownInCodePage("name: " + setting + "\n", c.byteFor), "name: " + c.shown + "\n");
  }
  // A character that is no glyph of code page 437, and bytes that are no UTF-8: one "?" each.
  EXPECT_EQ(shownInCodePage("\u2603 \xff\xe2\x82", cp437), "? ???");
}

}  // namespace
}  // namespace callstats

// Settings, names and paths as the check and the hint write them: one line of UTF-8 whatever the
// bytes, and UTF-8 told from code page 437.
#include "run/shown_text.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace callstats

#include "reports/bulletin_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "report_fixture.h"
#include "reports/usage_bulletin.h"

namespace callstats {
namespace {

using testing::linesOf;
using testing::makeTally;
using testing::nightOwlTally;

// The SGR sequences of `bytes` removed.
std::string withoutSgr(const std::string& bytes) {
  return std::regex_replace(bytes, std::regex("\x1b\\[[0-9;]*m"), "");
}

// The colours a terminal draws a cell in; -1 for its own default.
struct CellColours {
  int foreground = -1;
  int background = -1;
};

// Applies the SGR parameters `parameters` ("0;33;1;40") to `colours`.
void applySgr(const std::string& parameters, CellColours& colours) {
  std::size_t start = 0;
  while (start <= parameters.size()) {
    std::size_t end = parameters.find(';', start);
    if (end == std::string::npos) end = parameters.size();
    const int p = end == start ? 0 : std::stoi(parameters.substr(start, end - start));
    if (p == 0) colours = {};
    if (p >= 30 && p <= 37) colours.foreground = p - 30;
    if (p >= 40 && p <= 47) colours.background = p - 40;
    if (p == 39) colours.foreground = -1;
    if (p == 49) colours.background = -1;
    start = end + 1;
  }
}

TEST(BulletinFormsTest, EveryAnsiCellHasItsOwnBackgroundAndNoColourOutlivesItsLine) {
  struct Case {
    const char* what;
    Text name;
    CallTally tally;
  };
  const Case cases[] = {
      {"worked example", "Night Owl", nightOwlTally()},
      {"no call, no name", "", makeTally(1, {}, {0, 0, 0, 0, 0, 0})},
      {"long name", Text(120, 'N'), makeTally(1, {{0, 32767}}, {32767, 0, 0, 0, 0, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Text> bulletin = usageBulletinLines(c.name, c.tally);
    const std::vector<std::string> lines = linesOf(ansiBulletin(bulletin, c.name.size()));
    ASSERT_EQ(lines.size(), bulletin.size());
    for (std::size_t l = 0; l < lines.size(); ++l) {
      SCOPED_TRACE("line " + std::to_string(l + 1));
      const std::string& line = lines[l];
      CellColours colours;  // what the line before left: SGR 0 at its end
      std::size_t cells = 0;
      for (std::size_t i = 0; i < line.size();) {
        if (line[i] == '\x1b') {
          const std::size_t end = line.find('m', i);
          ASSERT_EQ(line.compare(i, 2, "\x1b["), 0);
          ASSERT_NE(end, std::string::npos);
          applySgr(line.substr(i + 2, end - i - 2), colours);
          i = end + 1;
          continue;
        }
        EXPECT_GE(colours.background, 0) << "cell " << cells << " on the terminal's background";
        if (line[i] != ' ') {
          EXPECT_GE(colours.foreground, 0) << "cell " << cells;
          EXPECT_NE(colours.foreground, colours.background) << "cell " << cells;
        }
        ++cells;
        ++i;
      }
      EXPECT_EQ(cells, std::max<std::size_t>(78, bulletin[l].size()));
      EXPECT_TRUE(line.ends_with("\x1b[0m")) << line;
      // The filling is blanks; the cells before it are the bulletin's.
      std::string expected = bulletin[l];
      expected.resize(cells, ' ');
      EXPECT_EQ(withoutSgr(line), expected);
    }
  }
}

// The places of the control bytes of `bytes` that are no part of a CR LF.
std::vector<std::size_t> strayControls(const std::string& bytes) {
  std::vector<std::size_t> places;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto code = static_cast<unsigned char>(bytes[i]);
    const bool lineEnd =
        bytes.compare(i, 2, "\r\n") == 0 || (i > 0 && bytes.compare(i - 1, 2, "\r\n") == 0);
    if ((code < 0x20 || code == 0x7F) && !lineEnd) places.push_back(i);
  }
  return places;
}

TEST(BulletinFormsTest, AControlByteOfTheNameIsAVisibleStandInInEveryForm) {
  // The byte, its stand-in in the ASCII and the ANSI form, its glyph in the UTF-8 form.
  struct Case {
    char code;
    char standIn;
    std::string glyph;
  };
  const Case cases[] = {
      {'\x1b', '<', "\xE2\x86\x90"},  // ESC: the left arrow
      {'\x07', '*', "\xE2\x80\xA2"},  // BEL: the bullet
      {'\t', 'o', "\xE2\x97\x8B"},    // the circle
      {'\x0c', 'f', "\xE2\x99\x80"},  // form feed: the female sign
      {'\x7f', '^', "\xE2\x8C\x82"},  // DEL: the house
      {'\0', ' ', " "},               // NUL: a blank
  };
  const std::size_t at = 32;  // the name's second character on line 2
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.code)));
    const Text name = std::string("A") + c.code + "[2JB";
    const std::vector<Text> lines = usageBulletinLines(name, nightOwlTally());
    EXPECT_EQ(linesOf(asciiBulletin(lines))[1][at], c.standIn);
    EXPECT_EQ(withoutSgr(linesOf(ansiBulletin(lines, name.size()))[1])[at], c.standIn);
    EXPECT_NE(linesOf(utf8Bulletin(lines))[1].find("A" + c.glyph + "[2JB"), std::string::npos);
  }
  // Every control byte a name may hold, in every place the name has.
  Text every;
  for (int code = 0; code < 0x20; ++code) every.push_back(static_cast<char>(code));
  every += "\x7f\x1b[31m";
  const std::vector<Text> lines = usageBulletinLines(every, nightOwlTally());
  EXPECT_EQ(strayControls(asciiBulletin(lines)), std::vector<std::size_t>{});
  EXPECT_EQ(strayControls(utf8Bulletin(lines)), std::vector<std::size_t>{});
  EXPECT_EQ(strayControls(withoutSgr(ansiBulletin(lines, every.size()))),
            std::vector<std::size_t>{});
}

}  // namespace
}  // namespace callstats

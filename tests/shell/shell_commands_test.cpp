#include "shell/shell_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/fake_file_system.h"
#include "textio/console/cp437.h"

namespace callstats {
namespace {

class CapturedOutput : public ShellOutput {
 public:
  CapturedOutput(const GlyphSet& glyphs, bool clears) : glyphs_(glyphs), clears_(clears) {}
  std::string bytes;
  std::string errors;
  int glyphRequests = 0;
  void out(std::string_view part) override { bytes.append(part); }
  void error(std::string_view message) override { errors.append(message); }
  bool canClearScreen() const override { return clears_; }
  const GlyphSet& typedGlyphs() override {
    ++glyphRequests;
    return glyphs_;
  }

 private:
  const GlyphSet& glyphs_;
  bool clears_;
};

// Every glyph set writes the screen's control codes through as they are, and only the rest as
// its glyphs.
TEST(ShellTypeTest, ControlCodesPassThroughInEveryGlyphSet) {
  const std::string file("\xC9\xCD\xBB\a\b\t\r\n\x01\x0B\x0C\x1B\x7F\x82\xDB", 15);
  const GlyphSet standIns = GlyphSet::asciiStandIns();
  const GlyphSet latin1 = GlyphSet::singleByte([](std::string_view glyph) {
    return glyph == "é" ? 0xE9 : glyph == "╔" ? 0x9B : -1;
  });
  struct Case {
    const char* name;
    const GlyphSet& glyphs;
    std::string typed;
  };
  const Case cases[] = {
      {"UTF-8", GlyphSet::utf8(), "╔═╗\a\b\t\r\n☺♂♀←⌂é█"},
      {"stand-ins", standIns, "+-+\a\b\t\r\nomf<^e#"},
      {"one-byte set", latin1, "+-+\a\b\t\r\nomf<^\xE9#"},  // ╔ offered as C1: a stand-in
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = "[";
    appendTypedText(out, file, c.glyphs);
    EXPECT_EQ(out, "[" + c.typed);
  }
}

TEST(ShellTypeTest, TypeWritesInTheOutputsGlyphSetUpToByte26) {
  testing::FakeFileSystem files;
  files.files["BULLETIN.TXT"] = "\xDB\xB1 Caf\x82\r\n\x1A\xDBhidden";
  files.readChunk = 3;  // the glyph set holds across reads
  const GlyphSet standIns = GlyphSet::asciiStandIns();
  CapturedOutput output(standIns, true);
  EXPECT_EQ(runShellCommand("type bulletin.txt", files, output), ShellResult::kDone);
  EXPECT_EQ(output.bytes, "#: Cafe\r\n");
  EXPECT_EQ(output.errors, "");

  // A file that cannot be read needs no glyphs: the terminal's set is not looked for.
  CapturedOutput missing(standIns, true);
  EXPECT_EQ(runShellCommand("TYPE NOFILE.TXT", files, missing), ShellResult::kFailed);
  EXPECT_EQ(missing.glyphRequests, 0);
}

TEST(ShellClsTest, ClearsOnlyWhereTheScreenCanBeCleared) {
  testing::FakeFileSystem files;
  for (const bool clears : {true, false}) {
    CapturedOutput output(GlyphSet::utf8(), clears);
    EXPECT_EQ(runShellCommand("  cls  ", files, output), ShellResult::kDone);
    EXPECT_EQ(output.bytes, clears ? "\x1b[H\x1b[2J" : "");
    EXPECT_EQ(output.glyphRequests, 0);
  }
}

}  // namespace
}  // namespace callstats

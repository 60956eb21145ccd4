#include "shell/shell_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_file_system.h"
#include "textio/charset/cp437.h"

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

// A Windows console shows code page 437 itself: TYPE then writes the file's bytes up to byte 26
// untouched (CR LF included) and asks for no glyphs.
TEST(ShellTypeTest, BytesAsIsWhereTheOutputShowsCodePage437) {
  class BytesOutput : public CapturedOutput {
   public:
    BytesOutput() : CapturedOutput(GlyphSet::utf8(), true) {}
    bool typesBytesAsIs() const override { return true; }
  };
  testing::FakeFileSystem files;
  files.files["BULLETIN.TXT"] = std::string("\xDB\xB1\x01 Caf\x82\r\n\x00\x1A\xDBhidden", 18);
  files.readChunk = 4;
  BytesOutput output;
  EXPECT_EQ(runShellCommand("TYPE BULLETIN.TXT", files, output), ShellResult::kDone);
  EXPECT_EQ(output.bytes, std::string("\xDB\xB1\x01 Caf\x82\r\n\x00", 11));
  EXPECT_EQ(output.glyphRequests, 0);
}

TEST(ShellClsTest, ClearsOnlyWhereTheScreenCanBeCleared) {
  testing::FakeFileSystem files;
  for (const bool clears : {true, false}) {
    CapturedOutput output(GlyphSet::utf8(), clears);
    EXPECT_EQ(runShellCommand("  cls  ", files, output), ShellResult::kDone);
    EXPECT_EQ(output.bytes, clears ? "\x1b[H\x1b[2J" : "");
    EXPECT_EQ(output.glyphRequests, 0);
  }

  // An output with a clearing of its own (a Windows console) uses it instead of the sequences.
  class OwnClear : public CapturedOutput {
   public:
    OwnClear() : CapturedOutput(GlyphSet::utf8(), true) {}
    void clearScreen() override { ++clears; }
    int clears = 0;
  };
  OwnClear own;
  EXPECT_EQ(runShellCommand("CLS", files, own), ShellResult::kDone);
  EXPECT_EQ(own.clears, 1);
  EXPECT_EQ(own.bytes, "");
}

}  // namespace
}  // namespace callstats

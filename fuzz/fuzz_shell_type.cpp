// The shell's TYPE against a reference over arbitrary file bytes: the bytes up to the first byte
// 26 (or the file's end), each as its code page 437 glyph (UTF-8) or its ASCII stand-in, as the
// input picks, except the codes a PC screen acts on (7, 8, 9, 10 and 13), which pass through as
// they are; whatever sizes the reads come in.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "shell/shell_commands.h"
#include "support/fake_file_system.h"
#include "textio/charset/cp437.h"

namespace callstats {
namespace {

using fuzz::require;

class CapturedOutput : public ShellOutput {
 public:
  explicit CapturedOutput(const GlyphSet& glyphs) : glyphs_(glyphs) {}
  std::string bytes;
  std::string errors;
  void out(std::string_view part) override { bytes.append(part); }
  void error(std::string_view message) override { errors.append(message); }
  bool canClearScreen() const override { return false; }
  const GlyphSet& typedGlyphs() override { return glyphs_; }

 private:
  const GlyphSet& glyphs_;
};

std::string typedReference(std::string_view file, bool standIns) {
  std::string out;
  for (const char c : file) {
    if (c == kEndOfData) break;
    const auto code = static_cast<uint8_t>(c);
    if (code == 7 || code == 8 || code == 9 || code == 10 || code == 13) {
      out.push_back(c);
    } else if (standIns) {
      out.push_back(cp437StandIn(code));
    } else {
      out.append(cp437Glyph(code));
    }
  }
  return out;
}

}  // namespace
}  // namespace callstats

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace callstats;
  fuzz::FuzzInput input(data, size);
  testing::FakeFileSystem fs;
  fs.readChunk = fuzz::readChunkFrom(input.take());
  const bool standIns = (input.take() & 1) != 0;
  const std::string file(input.rest());
  fs.files["BULLETIN.TXT"] = file;

  const GlyphSet standInSet = GlyphSet::asciiStandIns();
  CapturedOutput output(standIns ? standInSet : GlyphSet::utf8());
  const ShellResult result = runShellCommand("TYPE bulletin.txt", fs, output);
  require(result == ShellResult::kDone, "TYPE of a readable file succeeds");
  require(output.errors.empty(), "and says nothing on standard error");
  require(output.bytes == typedReference(file, standIns), "the typed bytes are the reference's");
  require(fs.openHandles() == 0, "the file is closed");
  return 0;
}

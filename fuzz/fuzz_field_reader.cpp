// The field reader against a plain model of the field rules: the same fields, the same numbers,
// the same end and error 62 exactly where the rules put it, whatever the block size, the read
// sizes, and whether the file's size is known. A file cut after its open must end with error 57
// at the operation that first needs a byte behind the cut.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "support/fake_file_system.h"
#include "textio/core/locations.h"
#include "textio/core/number_text.h"
#include "textio/files/file_table.h"

namespace callstats {
namespace {

using fuzz::require;

constexpr std::size_t kLongest = 255;

// The field rules, one byte at a time over the readable data. `needed` is one behind the
// highest index whose byte (or whose absence) a step has asked for.
class FieldModel {
 public:
  explicit FieldModel(std::string_view readable) : data_(readable) {}

  bool atEnd() {
    need(pos_);
    return pos_ >= data_.size();
  }
  std::size_t position() const { return pos_; }
  std::size_t needed() const { return needed_; }

  /// The next text field, or nullopt for error 62.
  std::optional<std::string> readText() {
    skipBlanks();
    if (atEnd()) return std::nullopt;
    std::string field;
    const bool quoted = data_[pos_] == '"';
    if (quoted) ++pos_;
    for (;;) {
      if (field.size() == kLongest) return field;  // the byte behind it stays unread
      if (atEnd()) return std::nullopt;
      const char c = data_[pos_++];
      if (quoted ? c == '"' : (c == ',' || c == '\r' || c == '\n')) {
        delimiterStep(c);
        return field;
      }
      field.push_back(c);
    }
  }

  /// The text of the next numeric field, or nullopt for error 62.
  std::optional<std::string> readNumeric() {
    skipBlanks();
    if (atEnd()) return std::nullopt;
    std::string field;
    while (field.size() < kLongest && !atEnd()) {
      const char c = data_[pos_++];
      if (c == ',') break;  // consumed, with no delimiter step
      if (c == ' ' || c == '\r' || c == '\n') {
        delimiterStep(c);
        break;
      }
      field.push_back(c);
    }
    return field;
  }

 private:
  void need(std::size_t index) { needed_ = std::max(needed_, index + 1); }

  void skipBlanks() {
    while (!atEnd() && data_[pos_] == ' ') ++pos_;
  }

  // `ended` has been consumed.
  void delimiterStep(char ended) {
    char c = ended;
    while (c == '"' || c == ' ' || c == '\t') {
      if (atEnd()) return;
      const char next = data_[pos_];
      if (next != ' ' && next != '\t' && next != ',' && next != '\r' && next != '\n') return;
      ++pos_;
      c = next;
    }
    if (c == '\r') {
      while (!atEnd() && data_[pos_] == '\n') ++pos_;
    } else if (c == '\n') {
      if (!atEnd() && (data_[pos_] == '\r' || data_[pos_] == '\n')) ++pos_;
      while (!atEnd() && data_[pos_] == '\n') ++pos_;
    }
  }

  std::string_view data_;
  std::size_t pos_ = 0;
  std::size_t needed_ = 0;
};

bool sameReal(Real a, Real b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

struct Outcome {
  int16_t code = 0;
  Location location = 0;
};

template <class Action>
Outcome outcomeOf(Action&& action) {
  try {
    action();
  } catch (const RunTimeError& error) {
    return {error.code(), error.location()};
  }
  return {};
}

enum class Op : uint8_t { kText, kNumeric, kAtEnd };

}  // namespace
}  // namespace callstats

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace callstats;
  fuzz::FuzzInput input(data, size);
  const std::size_t blockSize = fuzz::blockSizeFrom(input.take());
  const std::size_t chunk = fuzz::readChunkFrom(input.take());
  const uint8_t mode = input.take();
  uint32_t ops = static_cast<uint32_t>(input.take()) << 8 | input.take();
  const uint8_t cutByte = input.take();
  const std::string bytes(input.rest());

  const bool device = mode & 1;  // a "KYBD:"-like file of unknown size
  fuzz::selectVectorPath(static_cast<uint8_t>(mode >> 2));
  // A file cut after its open (only a disk file has a size to fall short of).
  std::optional<std::size_t> cut;
  if (!device && (mode & 2) && !bytes.empty()) cut = cutByte % bytes.size();

  testing::FakeFileSystem fs;
  fs.readChunk = chunk;
  FileTable files(fs);
  files.setReadBlockSize(blockSize);
  const Text name = device ? "KYBD:" : "CALLERS.LOG";
  fs.files[device ? "<keyboard>" : "CALLERS.LOG"] = bytes;
  if (cut) fs.cutAfterOpen["CALLERS.LOG"] = *cut;

  const std::string_view readable = std::string_view(bytes).substr(0, bytes.find(kEndOfData));
  FieldModel model(readable);
  // The operation that needs the byte at the cut is where the run must end with error 57.
  auto expectCut = [&] { return cut && model.needed() > *cut; };

  if (!device) model.atEnd();  // a disk file's first block is read at its open
  const Outcome opened = outcomeOf([&] { files.openInput(1, name, loc::kLogOpen); });
  if (expectCut()) {
    require(opened.code == errc::kDeviceIoError && opened.location == loc::kLogOpen,
            "a file cut to nothing is error 57 at its open");
    require(fs.openHandles() == 0, "nothing stays open after a failed open");
    return 0;
  }
  require(opened.code == 0, "the open succeeds");

  bool ended = false;
  int behindEnd = 0;
  // Enough operations to reach the end of every input, and a few behind it.
  const std::size_t limit = 2 * bytes.size() + 8;
  for (std::size_t step = 0; step < limit; ++step) {
    const auto op = static_cast<Op>(ops % 3);
    ops = ops * 1103515245u + 12345u;
    const std::size_t before = model.position();
    std::optional<std::string> expected;
    bool expectedEnd = false;
    std::string gotField;
    Real gotNumber = 0;
    bool gotEnd = false;
    Outcome got;
    switch (op) {
      case Op::kText:
        expected = model.readText();
        got = outcomeOf([&] { gotField = files.readTextField(1, loc::kLogRead); });
        break;
      case Op::kNumeric:
        expected = model.readNumeric();
        got = outcomeOf([&] { gotNumber = files.readNumericField(1, loc::kConfigNodeCount); });
        break;
      case Op::kAtEnd:
        expectedEnd = model.atEnd();
        got = outcomeOf([&] { gotEnd = files.atEnd(1, loc::kLogAtEnd); });
        break;
    }
    require(model.position() >= before, "the read position only moves forward");
    if (expectCut()) {
      const Location at = op == Op::kText      ? loc::kLogRead
                          : op == Op::kNumeric ? loc::kConfigNodeCount
                                               : loc::kLogAtEnd;
      require(got.code == errc::kDeviceIoError && got.location == at,
              "the read that needs a byte behind the cut is error 57 at its location");
      break;
    }
    switch (op) {
      case Op::kText:
        if (!expected) {
          require(got.code == errc::kInputPastEnd && got.location == loc::kLogRead,
                  "a text read past the data is error 62 at its location");
        } else {
          require(got.code == 0, "a text read within the data succeeds");
          require(gotField == *expected, "the text field is the model's");
          require(gotField.size() <= kLongest, "a field holds at most 255 bytes");
        }
        break;
      case Op::kNumeric:
        if (!expected) {
          require(got.code == errc::kInputPastEnd && got.location == loc::kConfigNodeCount,
                  "a numeric read past the data is error 62 at its location");
        } else {
          require(got.code == 0, "a numeric read within the data succeeds");
          require(sameReal(gotNumber, parseNumberAtStart(*expected)),
                  "the numeric field's value is that of the model's field text");
        }
        break;
      case Op::kAtEnd:
        require(got.code == 0, "the end test never fails here");
        require(gotEnd == expectedEnd, "the end test is the model's");
        require(!ended || gotEnd, "once at the end, always at the end");
        break;
    }
    if (model.position() >= readable.size()) ended = true;
    // A few operations behind the end show that it stays the end (each failed read throws,
    // which is slow).
    if (ended && ++behindEnd > 4) break;
  }
  for (std::size_t request : fs.readRequests) {
    require(request >= 1 && request <= blockSize, "a read asks for at most one block");
  }
  files.closeAll();
  require(fs.openHandles() == 0, "every handle is given back");
  return 0;
}

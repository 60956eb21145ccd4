// The scanner's fast path (scanCallerLog over FileTable::forEachWatchedPlace, which goes from
// marker to marker of each block's list, and whatever quick skips the bulk pass takes) against
// the plain loop: the end test, a field read, and a search of every position of the field for
// the marker. Both must give the same tally, the same progress on the screen and the same error,
// code and location.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/call_tally.h"
#include "analysis/caller_log_scanner.h"
#include "fuzz/fuzz_support.h"
#include "support/fake_file_system.h"
#include "textio/console/console.h"
#include "textio/console/screen_backend.h"
#include "textio/core/locations.h"
#include "textio/files/file_table.h"

namespace callstats {
namespace {

using fuzz::require;

const Text kLogName = "CALLERS.LOG";

struct Outcome {
  int16_t code = 0;
  Location location = 0;
  bool operator==(const Outcome&) const = default;
};

// One scan of `log` with its own file system, screen and tally.
struct ScanRun {
  testing::FakeFileSystem fs;
  NullScreenBackend screen;
  Console console{screen, 80, {1, 1}};
  CallTally tally;
  Outcome outcome;

  ScanRun(const std::string& log, std::size_t chunk, int16_t nodeCount) {
    fs.files[kLogName] = log;
    fs.readChunk = chunk;
    tally.nodeCalls.create(nodeCount, loc::kCreateNodeTable);
  }

  template <class Action>
  void run(Action&& action) {
    try {
      action();
    } catch (const RunTimeError& error) {
      outcome = {error.code(), error.location()};
    }
  }
};

bool sameTable(const Int16Table& a, const Int16Table& b) {
  if (a.size() != b.size()) return false;
  for (int32_t i = 0; i < a.size(); ++i) {
    if (a.at(i) != b.at(i)) return false;
  }
  return true;
}

// The scan written out: the end asked before each read, every position of the field compared
// with the marker.
void plainScan(FileTable& files, CallTally& tally, Console& console) {
  files.openInput(kRunFileNumber, kLogName, loc::kLogOpen);
  while (!files.atEnd(kRunFileNumber, loc::kLogAtEnd)) {
    const Text field = files.readTextField(kRunFileNumber, loc::kLogRead);
    for (std::size_t i = 0; i + kCallMarker.size() <= field.size(); ++i) {
      if (std::string_view(field).substr(i, kCallMarker.size()) == kCallMarker) {
        recordCallEntry(field, static_cast<int16_t>(i + 1), tally, console);
      }
    }
  }
  files.closeFile(kRunFileNumber);
}

}  // namespace
}  // namespace callstats

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace callstats;
  fuzz::FuzzInput input(data, size);
  const std::size_t blockSize = fuzz::blockSizeFrom(input.take());
  const std::size_t chunk = fuzz::readChunkFrom(input.take());
  const auto nodeCount = static_cast<int16_t>(input.take() % 12);
  const uint8_t path = input.take();  // the field walk's vector path for the fast scan
  const std::string log(input.rest());

  ScanRun fast(log, chunk, nodeCount);
  {
    fuzz::selectVectorPath(path);
    FileTable files(fast.fs);
    files.setReadBlockSize(blockSize);
    fast.run([&] { scanCallerLog(kLogName, fast.tally, files, fast.console); });
  }
  ScanRun plain(log, fuzz::readChunkFrom(0), nodeCount);
  {
    fuzz::selectVectorPath(0);  // the plain loop on the portable path
    FileTable files(plain.fs);
    plain.run([&] { plainScan(files, plain.tally, plain.console); });
  }

  require(fast.outcome == plain.outcome, "the same error, code and location");
  require(fast.tally.callsSeen == plain.tally.callsSeen, "the same number of entries");
  require(sameTable(fast.tally.slotCalls, plain.tally.slotCalls), "the same half-hour counts");
  require(sameTable(fast.tally.nodeCalls, plain.tally.nodeCalls), "the same node counts");
  require(sameTable(fast.tally.baudCalls, plain.tally.baudCalls), "the same speed counts");
  for (int16_t row = 1; row <= kScreenRows; ++row) {
    require(fast.console.rowText(row) == plain.console.rowText(row), "the same screen");
  }
  require(fast.console.cursor() == plain.console.cursor(), "the same cursor");
  require(fast.fs.openHandles() == 0, "the log is closed");
  return 0;
}

// Shared set-up of the report tests: a scratch directory, the file table, tallies and goldens.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "analysis/call_tally.h"
#include "support/scratch_dir.h"
#include "textio/core/locations.h"
#include "textio/files/file_table.h"
#include "textio/platform.h"

namespace callstats::testing {

/// A tally with the given counts: slot -> count, node -> count, the six speed counts.
inline CallTally makeTally(int16_t nodeCount, const std::map<int32_t, int32_t>& slots,
                           const std::array<int32_t, 6>& speeds,
                           const std::map<int32_t, int32_t>& nodes = {}) {
  CallTally tally;
  tally.nodeCalls.create(nodeCount, loc::kCreateNodeTable);
  const auto add = [](Int16Table& table, int32_t index, int32_t count) {
    for (int32_t i = 0; i < count; ++i) table.increment(index, loc::kSlotCount);
  };
  for (const auto& [slot, count] : slots) add(tally.slotCalls, slot, count);
  for (const auto& [node, count] : nodes) add(tally.nodeCalls, node, count);
  for (int32_t c = 0; c < 6; ++c) add(tally.baudCalls, c, speeds[c]);
  return tally;
}

/// The counts of the worked example of both reports.
inline CallTally nightOwlTally() {
  return makeTally(2, {{17, 3}, {18, 7}, {19, 5}, {40, 1}, {47, 7}}, {2, 0, 6, 12, 0, 3},
                   {{1, 14}, {2, 9}});
}

/// The golden file `name` of tests/reports/golden.
inline std::string golden(const std::string& name) {
  const std::string bytes =
      readBytes(std::string(CALLSTATS_SOURCE_DIR) + "/tests/reports/golden/" + name);
  EXPECT_FALSE(bytes.empty()) << "golden file missing: " << name;
  return bytes;
}

/// The lines of `bytes` without their CR LF ends; the text after the last line end is dropped.
inline std::vector<std::string> linesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  return lines;
}

class ReportTest : public ::testing::Test {
 protected:
  ReportTest() : files(fileSystem) {}

  ScratchDir dir;
  PlatformFileSystem fileSystem;
  FileTable files;
};

}  // namespace callstats::testing

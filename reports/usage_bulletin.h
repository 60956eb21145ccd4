// The usage graph bulletin: title, a bar graph of the calls per half-hour, the speed summary.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "analysis/call_tally.h"
#include "textio/core/text.h"
#include "textio/files/file_table.h"

namespace callstats {

/// The graph's rows below its top row.
inline constexpr int16_t kGraphRows = 14;

/// The scale of the graph, worked out from the busiest half-hour.
struct GraphScale {
  /// The largest count of slots 0 to 47.
  int16_t peak = 0;
  /// For row r (1 to 14) at index r - 1: r x peak / 15, remainder dropped.
  std::array<int16_t, kGraphRows> rowThreshold{};
  /// The label of `peak` (2 characters), shown on the top row.
  Text peakLabel;
  /// The label of 67 x peak / 100 and a blank, shown on row 10.
  Text upperLabel;
  /// The label of 34 x peak / 100 and a blank, shown on row 5.
  Text lowerLabel;
};

/// The last two characters of the number text of `value`: " 7", "14", "23" for 123.
Text graphLabel(int16_t value);

/// The scale for the counts of slots 0 to 47, in exact integer arithmetic.
GraphScale computeGraphScale(const Int16Table& slotCalls);
/// The scale of a graph whose largest count is `peak`.
GraphScale graphScaleFor(int16_t peak);

/// Whether a slot with `count` calls is marked on graph row `row` (1 to 14, or 15 for the top
/// row). With a peak of 0 no row is marked.
bool slotMarked(const GraphScale& scale, int16_t count, int16_t row);

/// The sum of the six speed counts, the title's total.
int16_t speedTotal(const CallTally& tally);

/// The bulletin's 23 lines, each without its line end: the bytes writeUsageBulletin writes
/// between the line ends, for the other forms of the bulletin.
std::vector<Text> usageBulletinLines(const Text& systemName, const CallTally& tally);

/// Creates the bulletin at `bulletinPath` as file number 1 (replacing an existing one), writes
/// its 23 lines with `systemName` in the title, and closes it.
void writeUsageBulletin(const Text& systemName, const Text& bulletinPath, const CallTally& tally,
                        FileTable& files);

}  // namespace callstats

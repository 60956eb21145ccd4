/*
 * Turns lookups that miss into none or zero, and derives the counted total by subtraction.
 */
#include "analysis/call_tally.h"

namespace callstats {

std::optional<BaudClass> baudClassOf(int16_t baud) {
  const int c = detail::classIndexOf(baud);
  if (c == kBaudClassCount) return std::nullopt;
  return static_cast<BaudClass>(c);
}

int16_t countOrZero(const Int16Table& table, int32_t index) {
  return table.hasIndex(index) ? table.at(index) : 0;
}

int16_t callsCounted(const CallTally& tally) {
  // 10 seen, 2 local left out and 3 outside the window give 5.
  return static_cast<int16_t>(tally.callsSeen - tally.localLeftOut - tally.notInWindow);
}

}  // namespace callstats

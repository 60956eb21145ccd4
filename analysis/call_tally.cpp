#include "analysis/call_tally.h"

#include <array>

#include "textio/core/int16_math.h"
#include "textio/core/locations.h"

namespace callstats {

namespace {

// The speed of each class, in class order.
constexpr std::array<int16_t, kBaudClassCount> kClassSpeeds = {0, 300, 1200, 2400, 4800, 9600};

}  // namespace

std::optional<BaudClass> baudClassOf(int16_t baud) {
  for (int16_t c = 0; c < kBaudClassCount; ++c) {
    if (kClassSpeeds[c] == baud) return static_cast<BaudClass>(c);
  }
  return std::nullopt;
}

int16_t countOrZero(const Int16Table& table, int32_t index) {
  return table.hasIndex(index) ? table.at(index) : 0;
}

int16_t callsCounted(const CallTally& tally) {
  return static_cast<int16_t>(tally.callsSeen - tally.localLeftOut - tally.notInWindow);
}

void countCall(CallTally& tally, const CallEntry& entry) {
  const std::optional<BaudClass> baudClass = baudClassOf(entry.baud);
  if (tally.leaveOutLocal && baudClass == BaudClass::Local) {
    // At most callsSeen, which the scan has raised for this entry: it cannot overflow.
    ++tally.localLeftOut;
    return;
  }

  int16_t slot = checkedMul(2, entry.hour, loc::kSlotIndex);
  if (entry.minute > 29) slot = checkedAdd(slot, 1, loc::kSlotSecondHalf);
  // Hours outside 0 to 24 (and 24:30 on) have no slot; such a count is dropped.
  if (tally.slotCalls.hasIndex(slot)) tally.slotCalls.increment(slot, loc::kSlotCount);

  // A node digit above the configured node count has no entry either.
  if (tally.nodeCalls.hasIndex(entry.node)) tally.nodeCalls.increment(entry.node, loc::kNodeCount);

  if (baudClass) {
    tally.baudCalls.increment(static_cast<int32_t>(*baudClass), loc::kBaudCount);
  }
}

}  // namespace callstats

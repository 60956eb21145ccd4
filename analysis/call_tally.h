// The counts a run gathers from the caller log: per half-hour slot, per node, per speed class.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "textio/core/int16_table.h"
#include "textio/core/locations.h"

namespace callstats {

class DayTally;

/// The six connection-speed classes, in index order of `CallTally::baudCalls`.
enum class BaudClass : int16_t { Local = 0, Baud300, Baud1200, Baud2400, Baud4800, Baud9600 };

inline constexpr int16_t kBaudClassCount = 6;
/// The highest index of `slotCalls`: 48 half-hours of the day and one entry for hour 24.
inline constexpr int16_t kLastSlot = 48;
/// The half-hour slots that the reports show (0 to 47).
inline constexpr int16_t kDaySlots = 48;

/// The values of one call entry as taken from the log.
struct CallEntry {
  int16_t hour = 0;
  int16_t minute = 0;
  int16_t node = 0;
  int16_t baud = 0;
};

/// Every count of one run. The scan is its only writer, the reports its only readers.
struct CallTally {
  /// Calls per half-hour slot: entry 2h for h:00 to h:29, 2h + 1 for h:30 to h:59.
  Int16Table slotCalls{kLastSlot};
  /// Calls per node number; made by `Int16Table::create` once the node count is known.
  Int16Table nodeCalls;
  /// Calls per `BaudClass`.
  Int16Table baudCalls{kBaudClassCount - 1};
  /// Call entries found so far.
  int16_t callsSeen = 0;
  /// When set, an entry of the local class is counted in none of the tables, only here (and in
  /// callsSeen, which the scan raises before the entry's speed is known).
  bool leaveOutLocal = false;
  int16_t localLeftOut = 0;
  /// When set, each entry's date is read and the entry counted per day there (day_tally.h); with
  /// a window the tables above are filled from the window's days after the scan.
  DayTally* days = nullptr;
  /// Entries that a window leaves out: undated ones and those dated before it.
  int16_t notInWindow = 0;
};

/// The calls the tables count: callsSeen without the local calls and the entries out of the
/// window left out.
int16_t callsCounted(const CallTally& tally);

/// The class whose speed equals `baud`, or none.
std::optional<BaudClass> baudClassOf(int16_t baud);

/// The count in `table` at `index`, 0 when the table has no such entry.
int16_t countOrZero(const Int16Table& table, int32_t index);

namespace detail {

// The speed of each class, in class order.
inline constexpr std::array<int16_t, kBaudClassCount> kClassSpeeds = {0,    300,  1200,
                                                                      2400, 4800, 9600};

// Bits 8 to 13 of a speed tell the six speeds apart: a speed can only have the class whose key
// is its own.
constexpr std::size_t speedKey(int16_t baud) { return (static_cast<uint16_t>(baud) >> 8) & 63; }

// The class of each key, kBaudClassCount for a key of no speed.
inline constexpr std::array<int8_t, 64> kClassOfKey = [] {
  std::array<int8_t, 64> table{};
  table.fill(kBaudClassCount);
  for (int8_t c = 0; c < kBaudClassCount; ++c) table[speedKey(kClassSpeeds[c])] = c;
  return table;
}();

constexpr bool keysTellTheSpeedsApart() {
  for (int8_t c = 0; c < kBaudClassCount; ++c) {
    if (kClassOfKey[speedKey(kClassSpeeds[c])] != c) return false;
  }
  return true;
}
static_assert(keysTellTheSpeedsApart());

// The index of baud's class, kBaudClassCount for none.
inline int classIndexOf(int16_t baud) {
  const int c = kClassOfKey[speedKey(baud)];
  return c != kBaudClassCount && kClassSpeeds[c] == baud ? c : kBaudClassCount;
}

}  // namespace detail

/// Adds one entry to its half-hour slot, its node and its speed class, in this order. A slot or
/// node without a table entry is not counted; the rest of the entry still is. Error 6 when a
/// counter already holds 32767. With `leaveOutLocal`, a local entry is counted only in
/// `localLeftOut`. (In the header: the scan counts every entry.)
inline void countCall(CallTally& tally, const CallEntry& entry) {
  const int baudClass = detail::classIndexOf(entry.baud);
  if (tally.leaveOutLocal && baudClass == static_cast<int>(BaudClass::Local)) {
    // At most callsSeen, which the scan has raised for this entry: it cannot overflow.
    ++tally.localLeftOut;
    return;
  }

  int16_t slot = checkedMul(2, entry.hour, loc::kSlotIndex);
  // 1 for the second half (the sign bit of 29 - minute), 0 for the first, without a branch: the
  // half varies from entry to entry. Twice the hour is even, so the step to the second half
  // (loc::kSlotSecondHalf) cannot pass 32767.
  slot = static_cast<int16_t>(slot + (static_cast<uint32_t>(29 - int{entry.minute}) >> 31));
  // Hours outside 0 to 24 (and 24:30 on) have no slot; such a count is dropped.
  if (tally.slotCalls.hasIndex(slot)) tally.slotCalls.increment(slot, loc::kSlotCount);

  // A node digit above the configured node count has no entry either.
  if (tally.nodeCalls.hasIndex(entry.node)) tally.nodeCalls.increment(entry.node, loc::kNodeCount);

  if (baudClass != kBaudClassCount) tally.baudCalls.increment(baudClass, loc::kBaudCount);
}

}  // namespace callstats

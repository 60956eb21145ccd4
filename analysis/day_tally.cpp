/*
 * Keeps counts per date and, with a window, defers the run's tables until the scan is over.
 * countDatedCall feeds each entry to DayTally::add, which drops dates as the newest one moves on;
 * closeWindow then sums the remaining dates into the tables. It must run once, after the last
 * entry, since it adds to what they hold.
 */
#include "analysis/day_tally.h"

#include "textio/core/locations.h"

namespace callstats {

namespace {

// The counts of `entry` added to `day`, as countCall adds them to the run's tables.
void countOnDay(DayCounts& day, const CallEntry& entry, bool leaveOutLocal) {
  const std::optional<BaudClass> baudClass = baudClassOf(entry.baud);
  if (leaveOutLocal && baudClass == BaudClass::Local) {
    ++day.localLeftOut;
    return;
  }
  ++day.calls;
  // The hour's range (-9 to 99) keeps the slot's arithmetic far inside 16 bits.
  const int32_t slot = 2 * int32_t{entry.hour} + (entry.minute > 29 ? 1 : 0);
  // 24:15 gives 48, the last entry; 24:30 gives 49 and hour -1 a negative slot, both dropped
  // although the call stays counted.
  if (slot >= 0 && slot <= kLastSlot) ++day.slots[static_cast<std::size_t>(slot)];
  if (entry.node >= 0 && entry.node < kEntryNodes)
    ++day.nodes[static_cast<std::size_t>(entry.node)];
  if (baudClass) ++day.bauds[static_cast<std::size_t>(*baudClass)];
}

}  // namespace

void DayTally::add(const std::optional<EntryDate>& date, const CallEntry& entry,
                   bool leaveOutLocal) {
  if (!date) {
    ++undated_;
    return;
  }
  ++dated_;
  ++forms_[static_cast<int16_t>(date->form)];
  const int32_t dayNumber = date->day;
  if (!oldest_ || dayNumber < *oldest_) oldest_ = dayNumber;
  if (!newest_ || dayNumber > *newest_) {
    newest_ = dayNumber;
    if (windowed()) {
      // The dates that the new newest date leaves behind go.
      const int32_t first = *firstDate();
      while (!days_.empty() && days_.begin()->first < first) {
        const DayCounts& gone = days_.begin()->second;
        // The dropped entries move to beforeWindow_, so that it and the kept dates still add up to
        // dated_.
        beforeWindow_ += gone.calls + gone.localLeftOut;
        // The erase would leave lastDay_ dangling; once cleared, it makes the step below look the
        // date up again.
        if (lastDay_ == &gone) lastDay_ = nullptr;
        days_.erase(days_.begin());
      }
    }
  }
  if (windowed() && dayNumber < *firstDate()) {
    ++beforeWindow_;
    return;
  }
  // Map nodes stay put when other dates are inserted or erased, so the pointer can be reused.
  if (lastDay_ == nullptr || lastDayNumber_ != dayNumber) {
    lastDay_ =
        &withinStringSpace(loc::kDayCounts, [&]() -> DayCounts& { return days_[dayNumber]; });
    lastDayNumber_ = dayNumber;
  }
  countOnDay(*lastDay_, entry, leaveOutLocal);
}

std::optional<int32_t> DayTally::firstDate() const {
  if (!newest_) return std::nullopt;
  // Newest day 100 with a window of 7 gives 94, so 94 to 100 are kept.
  return windowed() ? *newest_ - (windowDays_ - 1) : *oldest_;
}

std::array<int32_t, 7> DayTally::weekdayCalls() const {
  std::array<int32_t, 7> calls{};
  for (const auto& [dayNumber, counts] : days_) {
    calls[static_cast<std::size_t>(weekdayOf(dayNumber))] += counts.calls;
  }
  return calls;
}

void countDatedCall(CallTally& tally, const std::optional<EntryDate>& date,
                    const CallEntry& entry) {
  // With a window the date may yet drop out, so the tables wait for closeWindow; counting here too
  // would double the call.
  if (!tally.days->windowed()) countCall(tally, entry);
  tally.days->add(date, entry, tally.leaveOutLocal);
}

void closeWindow(CallTally& tally) {
  const DayTally& days = *tally.days;
  if (days.datedEntries() == 0) raiseRunTimeError(errc::kIllegalFunctionCall, loc::kNoDatedEntry);
  int32_t taken = 0;
  for (const auto& [dayNumber, counts] : days.days()) {
    for (int16_t slot = 0; slot <= kLastSlot; ++slot) {
      const int16_t calls = counts.slots[static_cast<std::size_t>(slot)];
      if (calls != 0) tally.slotCalls.add(slot, calls, loc::kWindowSlotCount);
    }
    for (int16_t node = 0; node < kEntryNodes; ++node) {
      const int16_t calls = counts.nodes[static_cast<std::size_t>(node)];
      if (calls != 0 && tally.nodeCalls.hasIndex(node)) {
        tally.nodeCalls.add(node, calls, loc::kWindowNodeCount);
      }
    }
    for (int16_t c = 0; c < kBaudClassCount; ++c) {
      const int16_t calls = counts.bauds[static_cast<std::size_t>(c)];
      if (calls != 0) tally.baudCalls.add(c, calls, loc::kWindowBaudCount);
    }
    // Both sums are at most callsSeen.
    tally.localLeftOut = static_cast<int16_t>(tally.localLeftOut + counts.localLeftOut);
    // Local calls left out are taken too, or callsCounted would subtract them twice: 100 seen, 85
    // counted and 5 local leave 10 outside.
    taken += counts.calls + counts.localLeftOut;
  }
  tally.notInWindow = static_cast<int16_t>(tally.callsSeen - taken);
}

}  // namespace callstats

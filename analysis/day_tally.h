// The calls of each date the log gives, for a window of the last days (--days), the day chart
// and the JSON tallies.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>

#include "analysis/call_tally.h"
#include "analysis/entry_date.h"

namespace callstats {

/// The largest window of --days: ten years.
inline constexpr int16_t kMaxWindowDays = 3653;
/// The node digits an entry can give (one character: 0 to 9).
inline constexpr int16_t kEntryNodes = 10;

/// The counts of one date, as `CallTally` keeps them for the whole run. Each is at most the
/// run's callsSeen, so none can pass 32767.
struct DayCounts {
  std::array<int16_t, kLastSlot + 1> slots{};
  std::array<int16_t, kEntryNodes> nodes{};
  std::array<int16_t, kBaudClassCount> bauds{};
  /// The date's entries that the counts take (local calls left out are not among them).
  int16_t calls = 0;
  /// Local calls left out (--no-local).
  int16_t localLeftOut = 0;
};

/// The dated entries per date, and what the dates of the logs were. With a window of N days
/// only the dates from N - 1 days before the newest date seen so far on are kept: the newest
/// date only grows, so an older date can never come into the window again. So at most N dates
/// are held at any time.
class DayTally {
 public:
  /// `windowDays` 1 to kMaxWindowDays: that window; 0: every date is kept, no window.
  explicit DayTally(int16_t windowDays = 0) : windowDays_(windowDays) {}

  bool windowed() const { return windowDays_ > 0; }
  int16_t windowDays() const { return windowDays_; }

  /// Counts one entry on its date; an entry without one is only counted as undated.
  void add(const std::optional<EntryDate>& date, const CallEntry& entry, bool leaveOutLocal);

  /// The dates kept, with their counts, in date order.
  const std::map<int32_t, DayCounts>& days() const { return days_; }
  int32_t datedEntries() const { return dated_; }
  int32_t undatedEntries() const { return undated_; }
  /// Dated entries that lay before the window when they were read.
  int32_t entriesBeforeWindow() const { return beforeWindow_; }
  /// The entries written in each `DateForm`.
  int32_t formEntries(DateForm form) const { return forms_[static_cast<int16_t>(form)]; }
  /// The oldest and the newest date of every dated entry; none before the first one.
  std::optional<int32_t> oldestDate() const { return oldest_; }
  std::optional<int32_t> newestDate() const { return newest_; }
  /// The first date of the window (the oldest date seen when there is none); none without dates.
  std::optional<int32_t> firstDate() const;
  /// The number of calls of the kept dates per weekday, Monday first.
  std::array<int32_t, 7> weekdayCalls() const;

 private:
  int16_t windowDays_;
  std::map<int32_t, DayCounts> days_;
  DayCounts* lastDay_ = nullptr;  // the date counted last (logs are mostly in date order)
  int32_t lastDayNumber_ = 0;
  std::optional<int32_t> oldest_;
  std::optional<int32_t> newest_;
  int32_t dated_ = 0;
  int32_t undated_ = 0;
  int32_t beforeWindow_ = 0;
  std::array<int32_t, kDateFormCount> forms_{};
};

/// Counts the entry with its date in `tally.days`; without a window also in the tables of
/// `tally` as countCall does.
void countDatedCall(CallTally& tally, const std::optional<EntryDate>& date, const CallEntry& entry);

/// After the scan, with a window: fills the tables of `tally` (which the scan left empty) from
/// the window's dates and sets what it left out. Error 5 when no entry had a date.
void closeWindow(CallTally& tally);

}  // namespace callstats

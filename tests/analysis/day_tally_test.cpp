/*
 * Checks how call entries are tallied per day and how a window of days limits what a run counts.
 * The first test feeds the day tally directly; the others hang it on a run's tally through its
 * days pointer and go through countDatedCall. With a window set, the run's tables wait for
 * closeWindow to add the kept days, so the order is scan, close, read. Without a window they fill
 * during the scan.
 */
#include "analysis/day_tally.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include "support/scratch_dir.h"
#include "textio/core/locations.h"

namespace callstats {
namespace {

using testing::errorOf;
using testing::ErrorSeen;

constexpr int32_t kMarch11 = 7739;  // 03-11-1991, a Monday

struct Read {
  std::optional<int32_t> day;  // none: undated
  // Cases about dates alone keep this entry. Its speed is not 0, so it is no local call and counts
  // under either value of noLocal.
  CallEntry entry = {14, 5, 1, 2400};
};

struct WindowCase {
  const char* what;
  int16_t window;
  bool noLocal;
  std::vector<Read> reads;
  std::map<int32_t, int16_t> callsPerDay;  // the dates kept
  int32_t beforeWindow;
  int32_t undated;
};

const CallEntry kLocal = {9, 0, 2, 0};

// A window of n days keeps the newest date and the n - 1 dates before it: with 7 days and a newest
// date of kMarch11 + 7, the first date kept is kMarch11 + 1. The newest date is the largest seen,
// not the last read. When it moves forward, entries already tallied on days that fall out join
// those before the window. A day with nothing but local calls stays, with 0 calls.
const WindowCase kWindowCases[] = {
    {"in order",
     2,
     false,
     {{kMarch11}, {kMarch11 + 1}, {kMarch11 + 2}, {kMarch11 + 2}},
     {{kMarch11 + 1, 1}, {kMarch11 + 2, 2}},
     1,
     0},
    {"a late entry inside the window",
     7,
     false,
     {{kMarch11 + 6}, {kMarch11}, {kMarch11 + 3}},
     {{kMarch11, 1}, {kMarch11 + 3, 1}, {kMarch11 + 6, 1}},
     0,
     0},
    {"a late entry before the window",
     7,
     false,
     {{kMarch11 + 7}, {kMarch11}, {kMarch11 + 1}},
     {{kMarch11 + 1, 1}, {kMarch11 + 7, 1}},
     1,
     0},
    {"a jump forward leaves every date",
     3,
     false,
     {{kMarch11}, {kMarch11 + 1}, {kMarch11 + 400}, {}},
     {{kMarch11 + 400, 1}},
     2,
     1},
    {"one day", 1, false, {{kMarch11}, {}, {kMarch11}, {kMarch11 - 1}}, {{kMarch11, 2}}, 1, 1},
    {"local calls left out",
     7,
     true,
     {{kMarch11, kLocal}, {kMarch11}, {kMarch11 + 1, kLocal}},
     {{kMarch11, 1}, {kMarch11 + 1, 0}},
     0,
     0},
    {"no window keeps every date",
     0,
     false,
     {{kMarch11 + 5000}, {kMarch11}, {}},
     {{kMarch11, 1}, {kMarch11 + 5000, 1}},
     0,
     1},
};

TEST(DayTallyTest, TheWindowKeepsTheLastDaysUpToTheNewest) {
  for (const WindowCase& c : kWindowCases) {
    SCOPED_TRACE(c.what);
    DayTally days(c.window);
    for (const Read& read : c.reads) {
      std::optional<EntryDate> date;
      if (read.day) date = EntryDate{*read.day, DateForm::kDashShort};
      days.add(date, read.entry, c.noLocal);
    }
    // Copied to a plain map so that one comparison catches a missing date, a wrong count and a
    // date that should have been dropped.
    std::map<int32_t, int16_t> kept;
    for (const auto& [day, counts] : days.days()) kept[day] = counts.calls;
    EXPECT_EQ(kept, c.callsPerDay);
    EXPECT_EQ(days.entriesBeforeWindow(), c.beforeWindow);
    EXPECT_EQ(days.undatedEntries(), c.undated);
  }
}

TEST(DayTallyTest, ClosingTheWindowFillsTheRunsTables) {
  CallTally tally;
  tally.nodeCalls.create(1, loc::kCreateNodeTable);  // node 2 has no entry
  tally.leaveOutLocal = true;
  DayTally days(2);
  tally.days = &days;
  const std::pair<std::optional<int32_t>, CallEntry> reads[] = {
      {kMarch11, {8, 10, 1, 2400}},       // before the window at its end
      {kMarch11 + 1, {8, 40, 1, 1200}},   // slot 17
      {kMarch11 + 2, {8, 40, 2, 9600}},   // slot 17, node 2 not counted
      {kMarch11 + 2, {24, 0, 1, 300}},    // slot 48
      {kMarch11 + 2, {99, 0, 1, 19200}},  // no slot, no class
      {kMarch11 + 2, {1, 0, 1, 0}},       // local, left out
      {std::nullopt, {8, 40, 1, 2400}},   // undated
  };
  for (const auto& [day, entry] : reads) {
    ++tally.callsSeen;
    std::optional<EntryDate> date;
    if (day) date = EntryDate{*day, DateForm::kSlashLong};
    countDatedCall(tally, date, entry);
  }
  EXPECT_EQ(tally.slotCalls.at(16), 0);  // the scan itself counted nothing
  closeWindow(tally);
  EXPECT_EQ(tally.slotCalls.at(16), 0);
  EXPECT_EQ(tally.slotCalls.at(17), 2);
  EXPECT_EQ(tally.slotCalls.at(48), 1);
  EXPECT_EQ(tally.nodeCalls.at(1), 3);
  EXPECT_EQ(tally.baudCalls.at(static_cast<int32_t>(BaudClass::Baud1200)), 1);
  EXPECT_EQ(tally.baudCalls.at(static_cast<int32_t>(BaudClass::Baud9600)), 1);
  // Both entries at 2400 baud are out, one by its date and one for having none.
  EXPECT_EQ(tally.baudCalls.at(static_cast<int32_t>(BaudClass::Baud2400)), 0);
  EXPECT_EQ(tally.baudCalls.at(static_cast<int32_t>(BaudClass::Baud300)), 1);
  EXPECT_EQ(tally.localLeftOut, 1);
  EXPECT_EQ(tally.notInWindow, 2);  // the undated entry and the one before the window
  // Seven entries seen, less one local and two not in the window.
  EXPECT_EQ(callsCounted(tally), 4);
  // Index 0 is Monday. Tuesday has one call; Wednesday has three, the one at hour 99 among them,
  // which has no slot but is still a call.
  EXPECT_EQ(days.weekdayCalls(), (std::array<int32_t, 7>{0, 1, 3, 0, 0, 0, 0}));
  // The form is counted for the six dated entries, including the local one and the one before the
  // window.
  EXPECT_EQ(days.formEntries(DateForm::kSlashLong), 6);
}

// Each entry goes into both tallies twice, in the dated one once without a date and once with.
// Equal tables, with no closeWindow call, show that a date makes no difference here.
TEST(DayTallyTest, WithoutAWindowTheRunCountsEveryEntryAsBefore) {
  CallTally plain;
  CallTally dated;
  DayTally days;
  dated.days = &days;
  for (CallTally* tally : {&plain, &dated}) tally->nodeCalls.create(2, loc::kCreateNodeTable);
  const CallEntry entries[] = {{8, 10, 1, 2400}, {23, 59, 2, 0}, {30, 0, 9, 14400}};
  for (const CallEntry& entry : entries) {
    countCall(plain, entry);
    countDatedCall(dated, std::nullopt, entry);
    countDatedCall(dated, EntryDate{kMarch11, DateForm::kDashLong}, entry);
    countCall(plain, entry);
  }
  for (int16_t slot = 0; slot <= kLastSlot; ++slot) {
    EXPECT_EQ(dated.slotCalls.at(slot), plain.slotCalls.at(slot)) << slot;
  }
  for (int16_t c = 0; c < kBaudClassCount; ++c) {
    EXPECT_EQ(dated.baudCalls.at(c), plain.baudCalls.at(c)) << c;
  }
  EXPECT_EQ(dated.nodeCalls.at(2), 2);
  // Three, not six: the undated halves reach the run's tables but no day.
  EXPECT_EQ(days.days().at(kMarch11).calls, 3);
}

TEST(DayTallyTest, AWindowWithoutADateIsError5) {
  CallTally tally;
  DayTally days(7);
  tally.days = &days;
  tally.callsSeen = 1;
  countDatedCall(tally, std::nullopt, {8, 10, 1, 2400});
  EXPECT_EQ(errorOf([&] { closeWindow(tally); }),
            (ErrorSeen{errc::kIllegalFunctionCall, loc::kNoDatedEntry}));
}

}  // namespace
}  // namespace callstats

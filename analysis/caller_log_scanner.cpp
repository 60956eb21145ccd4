#include "analysis/caller_log_scanner.h"

#include <iterator>

#include "analysis/day_tally.h"
#include "analysis/entry_date.h"
#include "textio/core/int16_math.h"
#include "textio/core/locations.h"
#include "textio/core/number_text.h"

namespace callstats {

namespace {

constexpr int16_t kProgressRow = 2;

// The progress line: callsSeen, then the entry's hour, minute, baud and node.
constexpr ShowItem kProgressLine[] = {ShowItem::text("Processing Call #"),
                                      ShowItem::slot(),
                                      ShowItem::text(" "),
                                      ShowItem::text("Call at :"),
                                      ShowItem::slot(),
                                      ShowItem::text(":"),
                                      ShowItem::slot(),
                                      ShowItem::text(" at "),
                                      ShowItem::slot(),
                                      ShowItem::text(" baud on Node"),
                                      ShowItem::slot()};
constexpr std::size_t kCallNumberItems = 3;  // written before the values are taken
constexpr std::size_t kValueItems = std::size(kProgressLine) - kCallNumberItems;

// Where one value of an entry stands behind the marker, and the locations of its three steps.
struct EntryValue {
  int16_t offset;
  int16_t length;
  Location place;  // the position of its first character
  Location text;   // its characters cut from the field
  Location value;  // the number rounded to a whole one
};

constexpr EntryValue kHour{kHourOffset, 2, loc::kEntryHourPlace, loc::kEntryHourText,
                           loc::kEntryHour};
constexpr EntryValue kMinute{kMinuteOffset, 2, loc::kEntryMinutePlace, loc::kEntryMinuteText,
                             loc::kEntryMinute};
constexpr EntryValue kNode{kNodeOffset, 1, loc::kEntryNodePlace, loc::kEntryNodeText,
                           loc::kEntryNode};
constexpr EntryValue kBaud{kBaudOffset, 4, loc::kEntryBaudPlace, loc::kEntryBaudText,
                           loc::kEntryBaud};

// The value in the characters of `field` that `what` names behind the marker at `position`;
// places behind the field's end give a shorter or empty text. The characters are read in place.
int16_t entryValue(std::string_view field, int16_t position, const EntryValue& what) {
  const int16_t start = checkedAdd(position, what.offset, what.place);
  return roundedLeadingNumber(substringView(field, start, what.length, what.text), what.value);
}

}  // namespace

void recordCallEntry(std::string_view field, int16_t position, CallTally& tally, Console& console) {
  console.beginLine(kProgressRow, kProgressLine, loc::kProgressCursor);
  checkedIncrement(tally.callsSeen, loc::kCallsSeen);
  console.lineItems(kCallNumberItems, {tally.callsSeen});

  CallEntry entry;
  entry.hour = entryValue(field, position, kHour);
  entry.minute = entryValue(field, position, kMinute);
  entry.node = entryValue(field, position, kNode);
  entry.baud = entryValue(field, position, kBaud);
  if (tally.days != nullptr) {
    countDatedCall(tally, entryDate(field, position), entry);
  } else {
    countCall(tally, entry);
  }

  console.lineItems(kValueItems, {entry.hour, entry.minute, entry.baud, entry.node});
  console.endLine();
}

void scanCallerLog(const Text& callerLogPath, CallTally& tally, FileTable& files, Console& console,
                   FileNaming naming) {
  files.openInput(kRunFileNumber, callerLogPath, loc::kLogOpen, naming, kCallMarker);
  // The end is asked before each read: the field read last is scanned like every other.
  struct Scan {
    CallTally& tally;
    Console& console;
  } scan{tally, console};
  files.forEachWatchedPlace(
      kRunFileNumber, loc::kLogAtEnd, loc::kLogRead,
      [](void* context, std::string_view field, std::size_t offset) {
        Scan& s = *static_cast<Scan*>(context);
        recordCallEntry(field, static_cast<int16_t>(offset + 1), s.tally, s.console);
      },
      &scan);
  files.closeFile(kRunFileNumber);
}

}  // namespace callstats

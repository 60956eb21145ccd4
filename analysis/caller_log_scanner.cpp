#include "analysis/caller_log_scanner.h"

#include <cstring>

#include "textio/int16_math.h"
#include "textio/locations.h"
#include "textio/number_text.h"

namespace callstats {

namespace {

// The run keeps at most one file open, always as number 1.
constexpr int16_t kFileNumber = 1;
constexpr int16_t kProgressRow = 2;

// The value in the `length` characters of `field` that start `offset` places behind the marker
// at `position`; places behind the field's end give a shorter or empty text.
int16_t entryValue(const Text& field, int16_t position, int16_t offset, int16_t length,
                   Location loc) {
  const int16_t start = checkedAdd(position, offset, loc);
  return roundToInt16(parseLeadingNumber(substringAt(field, start, length, loc)), loc);
}

// Records every marker of `field`, positions in rising order. A match is looked for only where
// the first byte is a 'c', and compared in place.
void scanField(const Text& field, CallTally& tally, Console& console) {
  const size_t markerLength = kCallMarker.size();
  if (field.size() < markerLength) return;
  const char* const begin = field.data();
  const char* const lastStart = begin + (field.size() - markerLength);
  const char* p = begin;
  while (p <= lastStart) {
    const void* hit = std::memchr(p, kCallMarker[0], static_cast<size_t>(lastStart - p) + 1);
    if (hit == nullptr) return;
    p = static_cast<const char*>(hit);
    if (std::memcmp(p, kCallMarker.data(), markerLength) == 0) {
      const auto position = static_cast<int16_t>(p - begin + 1);
      recordCallEntry(field, position, tally, console);
      // The scan goes on at the position behind the marker's first character.
      p = begin + checkedAdd(position, 1, loc::kLogMarkerPosition) - 1;
    } else {
      ++p;
    }
  }
}

}  // namespace

void recordCallEntry(const Text& field, int16_t position, CallTally& tally, Console& console) {
  console.moveCursor(kProgressRow, 1, loc::kProgressCursor);
  checkedIncrement(tally.callsSeen, loc::kCallsSeen);
  console.showText("Processing Call #");
  console.showNumber(tally.callsSeen);
  console.showText(" ");

  CallEntry entry;
  entry.hour = entryValue(field, position, kHourOffset, 2, loc::kEntryHour);
  entry.minute = entryValue(field, position, kMinuteOffset, 2, loc::kEntryMinute);
  entry.node = entryValue(field, position, kNodeOffset, 1, loc::kEntryNode);
  entry.baud = entryValue(field, position, kBaudOffset, 4, loc::kEntryBaud);
  countCall(tally, entry);

  console.showText("Call at :");
  console.showNumber(entry.hour);
  console.showText(":");
  console.showNumber(entry.minute);
  console.showText(" at ");
  console.showNumber(entry.baud);
  console.showText(" baud on Node");
  console.showNumber(entry.node);
  console.showLineEnd();
}

void scanCallerLog(const Text& callerLogPath, CallTally& tally, FileTable& files,
                   Console& console) {
  files.openInput(kFileNumber, callerLogPath, loc::kLogOpen);
  Text field;
  // The end is asked before each read: the field read last is scanned like every other.
  while (!files.atEnd(kFileNumber, loc::kLogAtEnd)) {
    files.readTextField(kFileNumber, field, loc::kLogRead);
    scanField(field, tally, console);
  }
  files.closeFile(kFileNumber);
}

}  // namespace callstats

#include "analysis/caller_log_scanner.h"

#include <bit>
#include <cstring>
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

// The `count` (at most 8) bytes at `bytes` as an integer whose lowest byte is the first one.
uint64_t bytesFirstLowest(const char* bytes, std::size_t count) {
  uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, bytes, count);
  } else {
    for (std::size_t i = count; i-- > 0;) word = (word << 8) | static_cast<unsigned char>(bytes[i]);
  }
  return word;
}

// The value of a speed text whose first `count` characters (0 to 3) are digits, with `digits`
// their values from the lowest byte on: the number they make (0 for none) when the character
// behind them ends the number for the number rules too. False when the rules read on or read it
// otherwise: a full stop or an exponent letter behind the digits, and in the first place a
// blank, a tab or a line feed (skipped), a sign or an ampersand.
bool shortSpeed(const char* text, uint64_t digits, std::size_t count, int16_t& speed) {
  const char next = asciiUpper(text[count]);
  if (next == '.' || next == 'E' || next == 'D') return false;
  if (count == 0 &&
      (next == ' ' || next == '\t' || next == '\n' || next == '+' || next == '-' || next == '&')) {
    return false;
  }
  int value = 0;
  for (std::size_t i = 0; i < count; ++i)
    value = value * 10 + static_cast<int>((digits >> (8 * i)) & 0xFF);
  speed = static_cast<int16_t>(value);
  return true;
}

// The common entry, read at once: the field holds every place up to the speed's last one, the
// hour, minute and node characters are digits and so are the speed's, or its first ones up to
// a character that ends the number (shortSpeed). Then each value is its digits' number, as
// entryValue gives it, and none of entryValue's errors can arise. Gives false for any other
// entry.
bool readCommonEntry(std::string_view field, int16_t position, CallEntry& entry) {
  constexpr int16_t kBaudLength = kBaud.length;
  if (position < 1 || position > INT16_MAX - kBaudOffset) return false;
  const auto first = static_cast<std::size_t>(position) - 1;  // the marker's first character
  if (field.size() < first + kBaudOffset + kBaudLength) return false;
  const char* const marker = field.data() + first;
  // Hour, colon, minute as "HH:MM" in the low five bytes (the field goes on far behind them).
  const uint64_t time = bytesFirstLowest(marker + kHourOffset, 8);
  static_assert(kMinuteOffset == kHourOffset + 3 && kHourOffset + 8 < kBaudOffset);
  // Bytes 0 and 1 the hour, 2 and 3 the minute (the colon left out), 4 to 7 the speed.
  const uint64_t digits = (time & 0xFFFF) | ((time >> 8) & 0xFFFF0000) |
                          (bytesFirstLowest(marker + kBaudOffset, kBaudLength) << 32);
  constexpr uint64_t kOnes = 0x0101010101010101;
  // Each byte less '0': 0 to 9 for a digit. Any other byte gives a top bit there, either at once
  // or with 0x76 added. The lowest such byte is found so; a borrow or carry into the bytes
  // above it comes only from it.
  const uint64_t values = digits - 0x30 * kOnes;
  const uint64_t notDigits = (values | (values + 0x76 * kOnes)) & (0x80 * kOnes);
  const unsigned node = static_cast<unsigned char>(marker[kNodeOffset]) - unsigned{'0'};
  if ((notDigits & 0xFFFFFFFF) != 0 || node > 9) return false;
  // Each even byte: ten times its digit and the next one's.
  const uint64_t pairs = (values * 10 + (values >> 8)) & 0x00FF00FF00FF00FF;
  entry.hour = static_cast<int16_t>(pairs & 0xFF);
  entry.minute = static_cast<int16_t>((pairs >> 16) & 0xFF);
  entry.node = static_cast<int16_t>(node);
  const uint64_t speedNotDigits = notDigits >> 32;
  if (speedNotDigits != 0) {
    const auto count = static_cast<std::size_t>(std::countr_zero(speedNotDigits) / 8);
    return shortSpeed(marker + kBaudOffset, values >> 32, count, entry.baud);
  }
  entry.baud = static_cast<int16_t>(((pairs >> 32) & 0xFF) * 100 + (pairs >> 48));
  return true;
}

// Counts the entry with its date. (A function of its own, taking the values as a copy: the
// common way, without days, keeps them in registers.)
void countDatedEntry(std::string_view field, int16_t position, CallTally& tally, CallEntry entry) {
  countDatedCall(tally, entryDate(field, position), entry);
}

}  // namespace

void recordCallEntry(std::string_view field, int16_t position, CallTally& tally, Console& console) {
  console.beginLine(kProgressRow, kProgressLine, loc::kProgressCursor);
  checkedIncrement(tally.callsSeen, loc::kCallsSeen);
  console.lineItems(kCallNumberItems, {tally.callsSeen});

  // The rest, written out for each way of reading, so that each keeps its values as it has them.
  const auto countAndShow = [&](const CallEntry& entry) {
    if (tally.days != nullptr) {
      countDatedEntry(field, position, tally, entry);
    } else {
      countCall(tally, entry);
    }
    console.lineItems(kValueItems, {entry.hour, entry.minute, entry.baud, entry.node});
  };
  CallEntry entry;
  if (readCommonEntry(field, position, entry)) {
    countAndShow(entry);
  } else {
    entry.hour = entryValue(field, position, kHour);
    entry.minute = entryValue(field, position, kMinute);
    entry.node = entryValue(field, position, kNode);
    entry.baud = entryValue(field, position, kBaud);
    countAndShow(entry);
  }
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

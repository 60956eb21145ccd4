// Writing text files: every item is one request to the operating system.
#include "textio/core/number_text.h"
#include "textio/files/file_entry.h"
#include "textio/files/file_table.h"

namespace callstats {

namespace {

constexpr int kZoneWidth = 14;
constexpr char kBlanks[kZoneWidth + 1] = "              ";

}  // namespace

FileTable::Entry& FileTable::outputEntry(int16_t fileNumber, Location loc) {
  Entry* entry = find(fileNumber);
  if (entry == nullptr || !entry->output) raiseRunTimeError(errc::kBadFileMode, loc);
  return *entry;
}

void FileTable::writeItem(int16_t fileNumber, const char* data, std::size_t length, Location loc) {
  Entry& e = outputEntry(fileNumber, loc);
  // An item is handed over in one request, so a failure leaves exactly the earlier items.
  if (length > 0) {
    if (e.device == Device::kScreen) {
      if (screen_) screen_(std::string_view(data, length));
    } else if (e.device != Device::kNull) {
      std::size_t taken = 0;
      OsStatus status = fs_.write(e.handle.get(), data, length, taken);
      if (status.failed()) raiseRunTimeError(errorForStatus(status), loc);
      if (taken < length) raiseRunTimeError(errc::kDiskFull, loc);
    }
  }
  e.column = static_cast<uint16_t>(e.column + length);
}

void FileTable::writeText(int16_t fileNumber, std::string_view text, Location loc) {
  writeItem(fileNumber, text.data(), text.size(), loc);
}

void FileTable::writeNumber(int16_t fileNumber, int16_t value, Location loc) {
  Text printed = printedNumberText(value);
  writeItem(fileNumber, printed.data(), printed.size(), loc);
}

void FileTable::nextZone(int16_t fileNumber, Location loc) {
  Entry& e = outputEntry(fileNumber, loc);
  std::size_t blanks = kZoneWidth - e.column % kZoneWidth;
  writeItem(fileNumber, kBlanks, blanks, loc);
}

void FileTable::endLine(int16_t fileNumber, Location loc) {
  // The screen makes a line end of a carriage return and of a line feed alike, so it is given
  // one: a file written to "SCRN:" looks as it does when typed.
  if (outputEntry(fileNumber, loc).device == Device::kScreen) {
    writeItem(fileNumber, "\r", 1, loc);
  } else {
    writeItem(fileNumber, "\r\n", 2, loc);
  }
  outputEntry(fileNumber, loc).column = 0;
}

}  // namespace callstats

#include "textio/files/file_table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "textio/core/number_text.h"
#include "textio/files/byte_search.h"
#include "textio/files/delimiter_step.h"
#include "textio/files/field_pass.h"
#include "textio/files/run_memory.h"

namespace callstats {

namespace {

constexpr int kZoneWidth = 14;
constexpr char kBlanks[kZoneWidth + 1] = "              ";

/// Appends the `length` bytes at `p` to `field`; no memory for it is error 14. Not inlined, so
/// that the copy is the library's: knowing the field's bound of 255 bytes, the compiler would
/// copy inline with a string move that is slow for short fields.
[[gnu::noinline]] void appendToField(Text& field, const char* p, std::size_t length, Location loc) {
  try {
    field.append(p, length);
  } catch (const std::bad_alloc&) {
    field.clear();
    raiseRunTimeError(errc::kOutOfStringSpace, loc);
  }
}

}  // namespace

struct FileTable::Entry {
  bool output = false;
  Device device = Device::kNone;
  bool hasHandle = false;
  FileHandle handle = 0;

  // Input: the block holds the readable bytes [position, blockLength) not read yet.
  char* block = nullptr;
  bool blockFromRunMemory = false;
  std::size_t blockSize = 0;    // bytes one read asks for, at most the block's capacity
  std::size_t blockLength = 0;
  std::size_t position = 0;
  uint32_t blocksFilled = 0;  // counts the refills, so that a view of the block can be dated
  // Bytes of the size taken at open not yet read from the file, or kUnknownSize.
  int64_t unreadSize = kUnknownSize;
  // Nothing readable lies behind the block: the file's end, its size or a byte 26 was reached.
  bool dataEnded = false;

  // The field read last: in the block itself when it lay wholly inside it, else in `fieldBuffer`
  // (reserved at open, so reading a field never allocates). Before the block is refilled, a
  // field that lies in it is moved into `fieldBuffer`, so its view stays valid until the next
  // operation on the file.
  Text fieldBuffer;
  const char* fieldData = nullptr;
  std::size_t fieldLength = 0;

  // Output: bytes written since the open or the last line end, as a 16-bit count.
  uint16_t column = 0;
};

FileTable::FileTable(FileSystem& fs, std::function<void(std::string_view)> screen)
    : fs_(fs), screen_(std::move(screen)) {}

FileTable::FileTable(FileSystem& fs, RunMemory& memory,
                     std::function<void(std::string_view)> screen)
    : fs_(fs), memory_(&memory), screen_(std::move(screen)) {}

FileTable::~FileTable() { closeAll(); }

std::unique_ptr<FileTable::Entry> FileTable::newEntry(int16_t fileNumber, const Text& name,
                                                      bool forOutput, Location loc) {
  std::string capitalized = capitalizedFileName(name);
  if (capitalized.empty()) raiseRunTimeError(errc::kBadFileName, loc);
  Device device = deviceForName(capitalized);
  if (open_.contains(fileNumber)) raiseRunTimeError(errc::kFileAlreadyOpen, loc);
  // The keyboard cannot be written and the screen cannot be read.
  if ((forOutput && device == Device::kKeyboard) || (!forOutput && device == Device::kScreen)) {
    raiseRunTimeError(errc::kBadFileMode, loc);
  }

  std::unique_ptr<Entry> entry(new (std::nothrow) Entry);
  if (!entry) raiseRunTimeError(errc::kOutOfStringSpace, loc);
  entry->output = forOutput;
  entry->device = device;
  if (!forOutput && device != Device::kNull) {
    if (memory_ != nullptr) {
      entry->block = memory_->takeReadBlock();
      entry->blockFromRunMemory = true;
    } else {
      entry->block = new (std::nothrow) char[kReadBlockSize];
    }
    if (entry->block == nullptr) raiseRunTimeError(errc::kOutOfStringSpace, loc);
    entry->blockSize = readBlockSize_;
    try {
      entry->fieldBuffer.reserve(kMaxFieldLength);
    } catch (const std::bad_alloc&) {
      release(*entry);
      raiseRunTimeError(errc::kOutOfStringSpace, loc);
    }
  }

  OsStatus status;
  bool needsHandle = true;
  try {  // the name's resolution takes memory too
    switch (device) {
      case Device::kNone: {
        std::string path = fs_.resolveName(capitalized);
        if (forOutput) {
          status = fs_.createForWriting(path, entry->handle);
        } else {
          status = fs_.openForReading(path, entry->handle, entry->unreadSize);
        }
        break;
      }
      case Device::kNull:
        needsHandle = false;
        entry->dataEnded = true;
        break;
      case Device::kScreen:
        needsHandle = false;
        break;
      default:
        status = fs_.openDevice(device, forOutput, entry->handle, entry->unreadSize);
        break;
    }
  } catch (...) {
    release(*entry);
    throw;
  }
  if (status.failed()) {
    release(*entry);
    raiseRunTimeError(errorForStatus(status), loc);
  }
  entry->hasHandle = needsHandle;
  return entry;
}

OsStatus FileTable::release(Entry& entry) {
  OsStatus closed;
  if (entry.hasHandle) {
    closed = fs_.close(entry.handle);
    entry.hasHandle = false;
  }
  if (entry.block != nullptr) {
    if (entry.blockFromRunMemory) {
      memory_->returnReadBlock(entry.block);
    } else {
      delete[] entry.block;
    }
    entry.block = nullptr;
  }
  return closed;
}

void FileTable::setReadBlockSize(std::size_t bytes) {
  readBlockSize_ = std::clamp<std::size_t>(bytes, 1, kReadBlockSize);
}

void FileTable::openInput(int16_t fileNumber, const Text& name, Location loc) {
  std::unique_ptr<Entry> entry;
  try {
    entry = newEntry(fileNumber, name, false, loc);
  } catch (const std::bad_alloc&) {
    raiseRunTimeError(errc::kOutOfStringSpace, loc);
  }
  try {
    // A disk file's first block is read at once; a device is read when it is first asked.
    if (entry->device == Device::kNone) fill(*entry, loc);
    open_.emplace(fileNumber, std::move(entry));
  } catch (const std::bad_alloc&) {
    release(*entry);
    raiseRunTimeError(errc::kOutOfStringSpace, loc);
  } catch (...) {
    release(*entry);
    throw;
  }
}

void FileTable::openOutput(int16_t fileNumber, const Text& name, Location loc) {
  std::unique_ptr<Entry> entry;
  try {
    entry = newEntry(fileNumber, name, true, loc);
  } catch (const std::bad_alloc&) {
    raiseRunTimeError(errc::kOutOfStringSpace, loc);
  }
  try {
    open_.emplace(fileNumber, std::move(entry));
  } catch (const std::bad_alloc&) {
    release(*entry);
    raiseRunTimeError(errc::kOutOfStringSpace, loc);
  }
}

inline FileTable::Entry* FileTable::find(int16_t fileNumber) {
  if (last_ != nullptr && lastNumber_ == fileNumber) return last_;
  auto it = open_.find(fileNumber);
  if (it == open_.end()) return nullptr;
  lastNumber_ = fileNumber;
  last_ = it->second.get();
  return last_;
}

inline FileTable::Entry& FileTable::inputEntry(int16_t fileNumber, Location loc) {
  Entry* entry = find(fileNumber);
  if (entry == nullptr || entry->output) raiseRunTimeError(errc::kBadFileMode, loc);
  return *entry;
}

FileTable::Entry& FileTable::outputEntry(int16_t fileNumber, Location loc) {
  Entry* entry = find(fileNumber);
  if (entry == nullptr || !entry->output) raiseRunTimeError(errc::kBadFileMode, loc);
  return *entry;
}

inline bool FileTable::fill(Entry& e, Location loc) {
  return e.position < e.blockLength || refill(e, loc);
}

bool FileTable::refill(Entry& e, Location loc) {
  if (e.fieldData != nullptr && e.fieldData != e.fieldBuffer.data()) {
    e.fieldBuffer.assign(e.fieldData, e.fieldLength);  // within the reserved capacity
    e.fieldData = e.fieldBuffer.data();
  }
  e.position = 0;
  e.blockLength = 0;
  ++e.blocksFilled;
  while (!e.dataEnded) {
    std::size_t want = e.blockSize;
    if (e.unreadSize != kUnknownSize && e.unreadSize < static_cast<int64_t>(want)) {
      want = static_cast<std::size_t>(e.unreadSize);
    }
    if (want == 0) {
      e.dataEnded = true;
      break;
    }
    std::size_t got = 0;
    OsStatus status = fs_.read(e.handle, e.block, want, got);
    if (status.kind == OsStatus::Kind::kInterrupted) {
      if (breakCheck_) {
        breakCheck_();  // ends the run when the break is pending
        continue;
      }
      e.dataEnded = true;
      break;
    }
    if (status.failed()) raiseRunTimeError(errorForStatus(status), loc);
    got = std::min(got, want);
    if (got == 0) {
      // A file of known size that ends early was cut under the run (a log rotated by
      // truncation): what is left is not what was opened, so the run ends rather than count a
      // part of it.
      if (e.unreadSize != kUnknownSize) raiseRunTimeError(errc::kDeviceIoError, loc);
      e.dataEnded = true;
      break;
    }
    if (e.unreadSize != kUnknownSize) e.unreadSize -= static_cast<int64_t>(got);
    if (const void* mark = std::memchr(e.block, kEndOfData, got)) {
      got = static_cast<std::size_t>(static_cast<const char*>(mark) - e.block);
      e.dataEnded = true;
    }
    e.blockLength = got;
    if (got > 0) return true;
  }
  return false;
}

void FileTable::skipBlanks(Entry& e, Location loc) {
  while (fill(e, loc)) {
    const char* end = e.block + e.blockLength;
    const char* p = bytes::firstNonBlank(e.block + e.position, end);
    e.position = static_cast<std::size_t>(p - e.block);
    if (p < end) return;
  }
}

// `ended` is the character that ended the field; it has been consumed. The step is made in the
// block, and on in the next blocks while the block's end leaves it open.
inline void FileTable::delimiterStep(Entry& e, char ended, Location loc) {
  DelimiterStep step(ended);
  for (;;) {
    const char* p = e.block + e.position;
    const bool over = step.over(p, e.block + e.blockLength);
    e.position = static_cast<std::size_t>(p - e.block);
    if (over || !fill(e, loc)) return;
  }
}

Text FileTable::readTextField(int16_t fileNumber, Location loc) {
  Text field;
  readTextField(fileNumber, field, loc);
  return field;
}

void FileTable::readTextField(int16_t fileNumber, Text& field, Location loc) {
  const std::string_view view = readTextFieldView(inputEntry(fileNumber, loc), loc);
  try {
    field.assign(view);
  } catch (const std::bad_alloc&) {
    field.clear();
    raiseRunTimeError(errc::kOutOfStringSpace, loc);
  }
}

inline std::string_view FileTable::readTextFieldView(Entry& e, Location loc) {
  e.fieldData = nullptr;
  e.fieldLength = 0;

  // The common case, without a call per byte: an unquoted field that ends inside the block. The
  // field stays where it is; its delimiter step is finished here when it ends inside the block.
  {
    const char* const end = e.block + e.blockLength;
    const char* p = bytes::firstNonBlank(e.block + e.position, end);
    if (p < end && *p == '"') {
      // A quoted field whose closing quote lies inside the block, within 255 characters.
      const std::size_t n = std::min(static_cast<std::size_t>(end - p - 1), kMaxFieldLength);
      if (const void* quote = std::memchr(p + 1, '"', n)) {
        e.fieldData = p + 1;
        e.fieldLength = static_cast<std::size_t>(static_cast<const char*>(quote) - (p + 1));
        e.position = static_cast<std::size_t>(static_cast<const char*>(quote) + 1 - e.block);
        delimiterStep(e, '"', loc);
        return {e.fieldData, e.fieldLength};
      }
    } else if (p < end) {
      const std::size_t n = std::min(static_cast<std::size_t>(end - p), kMaxFieldLength);
      const std::size_t length = bytes::textFieldEnd(p, n);
      if (length < n) {
        e.fieldData = p;
        e.fieldLength = length;
        e.position = static_cast<std::size_t>(p + length + 1 - e.block);
        delimiterStep(e, p[length], loc);
        return {e.fieldData, e.fieldLength};
      }
    }
  }

  Text& field = e.fieldBuffer;
  field.clear();
  skipBlanks(e, loc);
  if (!fill(e, loc)) raiseRunTimeError(errc::kInputPastEnd, loc);

  const bool quoted = e.block[e.position] == '"';
  if (quoted) ++e.position;
  // A field that reaches 255 characters ends there; the character behind it stays unread.
  while (field.size() < kMaxFieldLength) {
    if (!fill(e, loc)) {
      field.clear();
      raiseRunTimeError(errc::kInputPastEnd, loc);
    }
    const char* p = e.block + e.position;
    std::size_t n = std::min(e.blockLength - e.position, kMaxFieldLength - field.size());
    std::size_t length;
    if (quoted) {
      const void* quote = std::memchr(p, '"', n);
      length = quote ? static_cast<std::size_t>(static_cast<const char*>(quote) - p) : n;
    } else {
      length = bytes::textFieldEnd(p, n);
    }
    appendToField(field, p, length, loc);
    e.position += length;
    if (length < n) {
      char ended = p[length];
      ++e.position;
      e.fieldData = field.data();
      e.fieldLength = field.size();
      delimiterStep(e, ended, loc);
      return {e.fieldData, e.fieldLength};
    }
  }
  return {field.data(), field.size()};
}

Real FileTable::readNumericField(int16_t fileNumber, Location loc) {
  Entry& e = inputEntry(fileNumber, loc);
  e.fieldData = nullptr;
  skipBlanks(e, loc);
  if (!fill(e, loc)) raiseRunTimeError(errc::kInputPastEnd, loc);

  char text[kMaxFieldLength];
  std::size_t size = 0;
  // The data's end after the first character simply ends the field.
  while (size < kMaxFieldLength && fill(e, loc)) {
    const char* p = e.block + e.position;
    std::size_t n = std::min(e.blockLength - e.position, kMaxFieldLength - size);
    std::size_t length = bytes::numericFieldEnd(p, n);
    std::memcpy(text + size, p, length);
    size += length;
    e.position += length;
    if (length < n) {
      char ended = p[length];
      ++e.position;
      delimiterStep(e, ended, loc);  // a comma is consumed and ends the step
      break;
    }
  }
  return parseNumberAtStart(std::string_view(text, size));
}

void FileTable::forEachTextField(int16_t fileNumber, Location atEndLoc, Location readLoc,
                                 FieldVisitor visit, void* context) {
  Entry& e = inputEntry(fileNumber, atEndLoc);
  const char* quietUntil = nullptr;
  uint32_t quietBlock = 0;
  while (fill(e, atEndLoc)) {
    // The fields of this block before the one that may hold the next marker are quiet: one pass
    // over their bytes moves the read position behind them when they are plain (or quoted and
    // closed in time). The field where the pass stops is read as ever; the pass leaves the
    // block's last byte to it, so a line end cut by the block's end is read whole.
    if (quietUntil != nullptr && quietBlock == e.blocksFilled) {
      const std::size_t limit =
          std::min(static_cast<std::size_t>(quietUntil - e.block) + 1, e.blockLength - 1);
      if (limit > e.position) e.position = bytes::passFields(e.block, e.position, limit);
    }
    const BufferedInput before{std::string_view(e.block + e.position, e.blockLength - e.position),
                               e.blocksFilled};
    const std::string_view field = readTextFieldView(e, readLoc);
    if (quietUntil != nullptr && before.block == quietBlock && fieldWithin(field, before) &&
        field.data() + field.size() <= quietUntil) {
      continue;
    }
    quietUntil = visit(context, field, before);
    quietBlock = before.block;
  }
}

bool FileTable::atEnd(int16_t fileNumber, Location loc) {
  Entry& e = inputEntry(fileNumber, loc);
  return !fill(e, loc);
}

void FileTable::writeItem(int16_t fileNumber, const char* data, std::size_t length, Location loc) {
  Entry& e = outputEntry(fileNumber, loc);
  // An item is handed over in one request, so a failure leaves exactly the earlier items.
  if (length > 0) {
    if (e.device == Device::kScreen) {
      if (screen_) screen_(std::string_view(data, length));
    } else if (e.device != Device::kNull) {
      std::size_t taken = 0;
      OsStatus status = fs_.write(e.handle, data, length, taken);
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

void FileTable::closeFile(int16_t fileNumber) { closeEntry(fileNumber); }

void FileTable::closeFile(int16_t fileNumber, Location loc) {
  // Only an output file's close can lose data (a deferred write that failed).
  const CloseOutcome outcome = closeEntry(fileNumber);
  if (outcome.output && outcome.status.failed()) {
    raiseRunTimeError(errorForStatus(outcome.status), loc);
  }
}

FileTable::CloseOutcome FileTable::closeEntry(int16_t fileNumber) {
  auto it = open_.find(fileNumber);
  if (it == open_.end()) return {};
  if (last_ == it->second.get()) last_ = nullptr;
  // The entry leaves the table whatever the close reports: the handle is gone either way.
  const CloseOutcome outcome{it->second->output, release(*it->second)};
  open_.erase(it);
  return outcome;
}

void FileTable::closeAll() {
  last_ = nullptr;
  for (auto& [number, entry] : open_) release(*entry);
  open_.clear();
}

}  // namespace callstats

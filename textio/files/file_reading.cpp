// Reading text files: the read-ahead block, the text and numeric field readers, the end test
// and the bulk pass over the fields a visitor has no use for.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "textio/bytes/byte_search.h"
#include "textio/bytes/delimiter_step.h"
#include "textio/bytes/field_pass.h"
#include "textio/core/number_text.h"
#include "textio/files/file_entry.h"
#include "textio/files/file_table.h"

namespace callstats {

namespace {

/// Appends the `length` bytes at `p` to `field`; no memory for it is error 14. Not inlined, so
/// that the copy is the library's: knowing the field's bound of 255 bytes, the compiler would
/// copy inline with a string move that is slow for short fields.
[[gnu::noinline]] void appendToField(Text& field, const char* p, std::size_t length, Location loc) {
  withinStringSpace(loc, [&] { field.append(p, length); });
}

// The places of the watched text in the block an entry holds, at or behind a place asked for:
// from the list its read made, and behind a full list by a search of the block. The places asked
// for only rise, so the list is walked once and a search is made once per place it finds.
class WatchedPlaces {
 public:
  uint32_t block() const { return block_; }

  /// Starts on the block the entry holds now.
  void take(const FileEntry& e) {
    block_ = e.blocksFilled;
    match_ = e.matches.data();
    matchesEnd_ = match_ + e.matchCount;
    listed_ = true;
    place_ = next(e, 0);
  }

  /// The first place at `at` or behind it, or the block's length.
  std::size_t from(const FileEntry& e, std::size_t at) {
    if (place_ >= at) return place_;
    return next(e, at);
  }

  /// The first place behind the one found last.
  std::size_t behind(const FileEntry& e) {
    if (listed_ && matchesEnd_ - match_ > 1) return place_ = *++match_;
    return next(e, place_ + 1);
  }

 private:
  // from() when the place found last lies before `at`: the first place of the list behind it,
  // else the first one the search of the block's bytes behind the list finds.
  std::size_t next(const FileEntry& e, std::size_t at) {
    if (listed_) {
      while (match_ != matchesEnd_ && *match_ < at) ++match_;
      if (match_ != matchesEnd_) return place_ = *match_;
      listed_ = false;
    }
    const std::size_t resume = std::max(at, e.searchedTo);
    if (resume >= e.blockLength) return place_ = e.blockLength;
    return place_ = resume + bytes::findText(
                                 std::string_view(e.block.data() + resume, e.blockLength - resume),
                                 e.watched);
  }

  uint32_t block_ = 0;  // blocks are counted from 1
  const uint32_t* match_ = nullptr;
  const uint32_t* matchesEnd_ = nullptr;
  std::size_t place_ = 0;  // the place found last
  bool listed_ = true;     // place_ is from the list
};

}  // namespace

inline FileTable::Entry& FileTable::inputEntry(int16_t fileNumber, Location loc) {
  Entry* entry = find(fileNumber);
  if (entry == nullptr || entry->output) raiseRunTimeError(errc::kBadFileMode, loc);
  return *entry;
}

bool FileTable::refill(Entry& e, Location loc) {
  if (e.fieldData != nullptr && e.fieldData != e.fieldBuffer.data()) {
    e.fieldBuffer.assign(e.fieldData, e.fieldLength);  // within the reserved capacity
    e.fieldData = e.fieldBuffer.data();
  }
  e.position = 0;
  e.blockLength = 0;
  e.matchCount = 0;
  e.searchedTo = 0;
  ++e.blocksFilled;
  if (blockHook_) blockHook_();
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
    OsStatus status = fs_.read(e.handle.get(), e.block.data(), want, got);
    if (status.kind == OsStatus::Kind::kInterrupted) {
      if (breakCheck_) {
        breakCheck_();  // ends the run when the break is pending
        continue;
      }
      e.dataEnded = true;
      break;
    }
    if (status.failed()) raiseRunTimeError(errorForStatus(status), loc);
    if (takeRead(e, std::min(got, want), loc)) return true;
  }
  return false;
}

bool FileTable::takeRead(Entry& e, std::size_t got, Location loc) {
  if (got == 0) {
    // A file of known size that ends early was cut under the run (a log rotated by truncation):
    // what is left is not what was opened, so the run ends rather than count a part of it.
    if (e.unreadSize != kUnknownSize) raiseRunTimeError(errc::kDeviceIoError, loc);
    e.dataEnded = true;
    return false;
  }
  if (e.unreadSize != kUnknownSize) e.unreadSize -= static_cast<int64_t>(got);
  if (!e.watched.empty()) {
    // Byte 26 and the watched text in one pass over the block.
    const bytes::BlockScan scan = bytes::scanBlock(e.block.data(), got, kEndOfData, e.watched,
                                                   e.matches.data(), e.matches.size());
    e.matchCount = scan.matches;
    e.searchedTo = scan.searchedTo;
    if (scan.length < got) {
      got = scan.length;
      e.dataEnded = true;
    }
  } else if (const void* mark = std::memchr(e.block.data(), kEndOfData, got)) {
    got = static_cast<std::size_t>(static_cast<const char*>(mark) - e.block.data());
    e.dataEnded = true;
  }
  e.blockLength = got;
  return got > 0;
}

void FileTable::skipBlanks(Entry& e, Location loc) {
  while (fill(e, loc)) {
    const char* end = e.block.data() + e.blockLength;
    const char* p = bytes::firstNonBlank(e.block.data() + e.position, end);
    e.position = static_cast<std::size_t>(p - e.block.data());
    if (p < end) return;
  }
}

// `ended` is the character that ended the field; it has been consumed. The step is made in the
// block, and on in the next blocks while the block's end leaves it open.
inline void FileTable::delimiterStep(Entry& e, char ended, Location loc) {
  DelimiterStep step(ended);
  for (;;) {
    const char* p = e.block.data() + e.position;
    const bool over = step.over(p, e.block.data() + e.blockLength);
    e.position = static_cast<std::size_t>(p - e.block.data());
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
  field.clear();  // empty when there is no memory for the field
  withinStringSpace(loc, [&] { field.assign(view); });
}

[[gnu::always_inline]] inline std::string_view FileTable::readTextFieldView(Entry& e,
                                                                            Location loc) {
  e.fieldData = nullptr;
  e.fieldLength = 0;

  // The common case, without a call per byte: an unquoted field that ends inside the block. The
  // field stays where it is; its delimiter step is finished here when it ends inside the block.
  {
    const char* const end = e.block.data() + e.blockLength;
    const char* p = bytes::firstNonBlank(e.block.data() + e.position, end);
    if (p < end && *p == '"') {
      // A quoted field whose closing quote lies inside the block, within 255 characters.
      const std::size_t n = std::min(static_cast<std::size_t>(end - p - 1), kMaxFieldLength);
      if (const void* quote = std::memchr(p + 1, '"', n)) {
        e.fieldData = p + 1;
        e.fieldLength = static_cast<std::size_t>(static_cast<const char*>(quote) - (p + 1));
        e.position = static_cast<std::size_t>(static_cast<const char*>(quote) + 1 - e.block.data());
        delimiterStep(e, '"', loc);
        return {e.fieldData, e.fieldLength};
      }
    } else if (p < end) {
      const std::size_t n = std::min(static_cast<std::size_t>(end - p), kMaxFieldLength);
      const std::size_t length = bytes::textFieldEnd(p, n);
      if (length < n) {
        e.fieldData = p;
        e.fieldLength = length;
        e.position = static_cast<std::size_t>(p + length + 1 - e.block.data());
        delimiterStep(e, p[length], loc);
        return {e.fieldData, e.fieldLength};
      }
    }
  }

  Text& field = e.fieldBuffer;
  field.clear();
  skipBlanks(e, loc);
  if (!fill(e, loc)) raiseRunTimeError(errc::kInputPastEnd, loc);

  const bool quoted = e.block.data()[e.position] == '"';
  if (quoted) ++e.position;
  // A field that reaches 255 characters ends there; the character behind it stays unread.
  while (field.size() < kMaxFieldLength) {
    if (!fill(e, loc)) {
      field.clear();
      raiseRunTimeError(errc::kInputPastEnd, loc);
    }
    const char* p = e.block.data() + e.position;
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
    const char* p = e.block.data() + e.position;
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
  // What the visitor gave back for the last field it saw: fields of block `skipBlock` that end
  // at or before `skipUntil` are of no use to it.
  const char* skipUntil = nullptr;
  uint32_t skipBlock = 0;
  while (fill(e, atEndLoc)) {
    // One pass over the bytes of those fields moves the read position behind them when they are
    // plain (or quoted and closed in time). The field where the pass stops is read as ever; the
    // pass leaves the block's last byte to it, so a line end cut by the block's end is read
    // whole.
    char* const block = e.block.data();
    if (skipUntil != nullptr && skipBlock == e.blocksFilled) {
      const std::size_t limit =
          std::min(static_cast<std::size_t>(skipUntil - block) + 1, e.blockLength - 1);
      if (limit > e.position) e.position = bytes::passFields(block, e.position, limit);
    }
    const BufferedInput before{std::string_view(block + e.position, e.blockLength - e.position),
                               e.blocksFilled,
                               e.position,
                               e.matches.data(),
                               e.matchCount,
                               e.searchedTo};
    const std::string_view field = readTextFieldView(e, readLoc);
    if (skipUntil != nullptr && before.block == skipBlock && fieldWithin(field, before) &&
        field.data() + field.size() <= skipUntil) {
      continue;
    }
    skipUntil = visit(context, field, before);
    skipBlock = before.block;
  }
}

void FileTable::forEachWatchedPlace(int16_t fileNumber, Location atEndLoc, Location readLoc,
                                    PlaceVisitor visit, void* context) {
  Entry& e = inputEntry(fileNumber, atEndLoc);
  const std::string_view watched = e.watched;
  WatchedPlaces places;
  while (fill(e, atEndLoc)) {
    // The first field of a block is read as it comes: a pass there would mostly stop at once
    // (in a run of line ends longer than the block, at a field longer than it).
    const bool firstOfBlock = places.block() != e.blocksFilled;
    if (firstOfBlock) places.take(e);
    // The fields before the one that holds the next place are passed in one go; the pass
    // leaves the block's last byte to the reads, so a line end cut by the block's end is read
    // whole. The field where it stops is read as ever.
    const char* const block = e.block.data();
    const std::size_t next = places.from(e, e.position);
    const std::size_t limit = std::min(next + watched.size(), e.blockLength - 1);
    if (!firstOfBlock && limit > e.position) {
      e.position = bytes::passFields(block, e.position, limit);
    }
    const std::string_view field = readTextFieldView(e, readLoc);
    if (field.data() < block || field.data() + field.size() > block + e.blockLength) {
      // Copied: it spans two blocks, or the 255 characters cut it.
      for (std::size_t at = bytes::findText(field, watched); at < field.size();
           at = at + 1 + bytes::findText(field.substr(at + 1), watched)) {
        visit(context, field, at);
      }
      continue;
    }
    // A place that runs past the field's end is none of its own.
    const auto begin = static_cast<std::size_t>(field.data() - block);
    const std::size_t end = begin + field.size();
    for (std::size_t at = places.from(e, begin); at + watched.size() <= end;
         at = places.behind(e)) {
      visit(context, field, at - begin);
    }
  }
}

bool FileTable::atEnd(int16_t fileNumber, Location loc) {
  Entry& e = inputEntry(fileNumber, loc);
  return !fill(e, loc);
}

}  // namespace callstats

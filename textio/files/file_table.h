// Sequential text files by file number: field-oriented reading, item-oriented writing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>

#include "textio/bytes/field_length.h"
#include "textio/core/int16_math.h"
#include "textio/core/text.h"
#include "textio/files/file_entry.h"
#include "textio/files/file_system.h"
#include "textio/files/run_memory.h"

namespace callstats {

/// The run keeps at most one file open, always under this number.
inline constexpr int16_t kRunFileNumber = 1;

/// The open files of the run, keyed by file number. Every operation that fails raises a
/// RunTimeError with the caller's location. The table opens and closes (file_table.cpp), the
/// reader reads (file_reading.cpp), the writer writes (file_writing.cpp).
class FileTable {
 public:
  /// `screen` receives what is written to the "SCRN:" device.
  explicit FileTable(FileSystem& fs, std::function<void(std::string_view)> screen = {});
  /// As above; the read-ahead block of an input file is the file buffer that `memory` reserved.
  FileTable(FileSystem& fs, RunMemory& memory, std::function<void(std::string_view)> screen = {});
  ~FileTable();
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  /// Sets the read-ahead block of input files opened from now on: 1 to kReadBlockSize bytes.
  /// The program keeps kReadBlockSize; tests and fuzz targets use small blocks to reach block
  /// edges with small inputs.
  void setReadBlockSize(std::size_t bytes);

  /// Called when a read that waits (the keyboard, a pipe) is interrupted by the break key: it
  /// ends the run (by throwing) when a break is pending, and the read is made again when it
  /// returns. Without one, the file's data ends at the interrupted read.
  void setBreakCheck(std::function<void()> check) { breakCheck_ = std::move(check); }
  /// Called before every block read, so that the screen keeps up (frames, a resize, a stop)
  /// during a long read that shows nothing. It may end the run (by throwing), as the break
  /// check does.
  void setBlockHook(std::function<void()> hook) { blockHook_ = std::move(hook); }

  /// Opens `name` for reading or creates it afresh for writing. With FileNaming::kHost the
  /// name is the host's path as it stands: no capitals, no device, nothing resolved (only an
  /// empty name is refused, as for every name). `watched` (two bytes or more, no byte 26; it
  /// must outlive the file) is looked for in every block of an input file in the same pass that
  /// finds the data's end there: see BufferedInput::matches.
  void openInput(int16_t fileNumber, const Text& name, Location loc,
                 FileNaming naming = FileNaming::kDos, std::string_view watched = {});
  void openOutput(int16_t fileNumber, const Text& name, Location loc,
                  FileNaming naming = FileNaming::kDos);

  /// The next field: a line, or the part of it up to an unquoted comma, at most 255 characters.
  Text readTextField(int16_t fileNumber, Location loc);
  /// As above, into `field` (its storage is reused: no allocation per field).
  void readTextField(int16_t fileNumber, Text& field, Location loc);
  /// The next numeric field, converted by the number rules.
  Real readNumericField(int16_t fileNumber, Location loc);
  /// The readable bytes that follow the read position and are in memory already, and the number
  /// of the read-ahead block that holds them (counted from 1; it changes with every refill). The
  /// next fields are runs of these bytes, so a caller can search ahead of its reads.
  struct BufferedInput {
    std::string_view bytes;
    uint32_t block = 0;
    /// Where `bytes` begin in the block.
    std::size_t offset = 0;
    /// The places in the block, rising, where the text watched since the open stands wholly
    /// in the block's readable bytes: every one that begins before `searchedTo` (a place in
    /// the block), none behind it. Without a watched text none, and searchedTo is 0.
    const uint32_t* matches = nullptr;
    std::size_t matchCount = 0;
    std::size_t searchedTo = 0;
  };
  /// True when `field`, read after `buffered` was taken, lies within those bytes: it was not
  /// copied and is a run of them.
  static bool fieldWithin(std::string_view field, const BufferedInput& buffered) {
    const auto begin = reinterpret_cast<std::uintptr_t>(buffered.bytes.data());
    const auto at = reinterpret_cast<std::uintptr_t>(field.data());
    return at >= begin && at + field.size() <= begin + buffered.bytes.size();
  }

  /// Called with each field of forEachTextField (valid during the call) and the bytes that were
  /// buffered ahead of it. It must not use the file itself. It gives back a place in those
  /// bytes, or nullptr: fields of the same block that were not copied and end at or before
  /// that place hold nothing for it and are not handed over.
  using FieldVisitor = const char* (*)(void* context, std::string_view field,
                                       const BufferedInput& bufferedBefore);
  /// Reads the file's remaining fields to its end: asks atEnd before each read (with
  /// `atEndLoc`), then reads the field as readTextField does, without a copy (with `readLoc`),
  /// and hands it to `visit`. The same as that loop written out, without three calls per field.
  void forEachTextField(int16_t fileNumber, Location atEndLoc, Location readLoc, FieldVisitor visit,
                        void* context);

  /// Called with a field of forEachWatchedPlace (valid during the call) and the offset in it
  /// where the watched text begins. It must not use the file itself.
  using PlaceVisitor = void (*)(void* context, std::string_view field, std::size_t offset);
  /// Reads the file's remaining fields to its end as forEachTextField does, and hands `visit`
  /// every place where the text watched since the open (openInput) stands wholly in a field,
  /// in the order of the fields and of the places in each. The walk goes from place to place
  /// of the list the block's read made: the fields before the one that holds the next place are
  /// passed in one go, and only a field that spans two blocks or that the 255 characters cut is
  /// searched on its own.
  void forEachWatchedPlace(int16_t fileNumber, Location atEndLoc, Location readLoc,
                           PlaceVisitor visit, void* context);

  /// True when no unread byte of the readable data remains.
  bool atEnd(int16_t fileNumber, Location loc);

  void writeText(int16_t fileNumber, std::string_view text, Location loc);
  void writeNumber(int16_t fileNumber, int16_t value, Location loc);
  void nextZone(int16_t fileNumber, Location loc);
  void endLine(int16_t fileNumber, Location loc);

  /// Closes the file; nothing happens when the number is not open. A failure the operating
  /// system reports is ignored (an input file's close changes nothing for the run).
  void closeFile(int16_t fileNumber);
  /// As above, but when the close of an output file fails (a deferred write the system could
  /// not make), the mapped error is raised at `loc`; the number is closed all the same.
  void closeFile(int16_t fileNumber, Location loc);
  /// Closes every open file, ignoring failures (the end steps).
  void closeAll();

 private:
  using Entry = FileEntry;

  Entry* find(int16_t fileNumber);
  Entry& inputEntry(int16_t fileNumber, Location loc);
  /// The next field without a copy: a view into the block, or into the entry's field buffer
  /// when the field spans a refill; valid until the next operation on the file.
  std::string_view readTextFieldView(Entry& entry, Location loc);
  Entry& outputEntry(int16_t fileNumber, Location loc);
  std::unique_ptr<Entry> newEntry(int16_t fileNumber, const Text& name, bool forOutput,
                                  FileNaming naming, Location loc);
  /// Opens or creates the disk file at `path`, made again after an interrupted open.
  OsStatus openDiskFile(const std::string& path, bool forOutput, FileHandle& handle, int64_t& size);
  struct CloseOutcome {
    bool output = false;
    OsStatus status;
  };
  CloseOutcome closeEntry(int16_t fileNumber);
  /// Makes an unread byte available; false at the end of the readable data.
  bool fill(Entry& entry, Location loc);
  /// Reads the next block once the block is used up.
  bool refill(Entry& entry, Location loc);
  /// Takes the `got` bytes (at most the block size) that a read put into the block: false when
  /// they give no readable byte.
  bool takeRead(Entry& entry, std::size_t got, Location loc);
  void skipBlanks(Entry& entry, Location loc);
  void delimiterStep(Entry& entry, char ended, Location loc);
  void writeItem(int16_t fileNumber, const char* data, std::size_t length, Location loc);

  std::map<int16_t, std::unique_ptr<Entry>> open_;
  // The entry found last: a run asks for the same number again and again.
  Entry* last_ = nullptr;
  int16_t lastNumber_ = 0;
  FileSystem& fs_;
  RunMemory* memory_ = nullptr;
  std::function<void(std::string_view)> screen_;
  std::size_t readBlockSize_ = kReadBlockSize;
  std::function<void()> breakCheck_;
  std::function<void()> blockHook_;
};

inline FileTable::Entry* FileTable::find(int16_t fileNumber) {
  if (last_ != nullptr && lastNumber_ == fileNumber) return last_;
  auto it = open_.find(fileNumber);
  if (it == open_.end()) return nullptr;
  lastNumber_ = fileNumber;
  last_ = it->second.get();
  return last_;
}

inline bool FileTable::fill(Entry& e, Location loc) {
  return e.position < e.blockLength || refill(e, loc);
}

}  // namespace callstats

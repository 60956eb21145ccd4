// The entry of an open file in the FileTable, shared by the table (file_table.cpp), the reader
// (file_reading.cpp) and the writer (file_writing.cpp); file_table.h includes it for its inline
// lookups. Not for use outside them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <utility>

#include "textio/core/text.h"
#include "textio/files/file_system.h"
#include "textio/files/run_memory.h"

namespace callstats {

/// The read-ahead block of an input file: the run's reserved file buffer (or another block from
/// the run's memory), else one from the heap; given back when it goes.
class ReadBlock {
 public:
  ReadBlock() = default;
  ReadBlock(const ReadBlock&) = delete;
  ReadBlock& operator=(const ReadBlock&) = delete;
  ~ReadBlock() {
    if (memory_ != nullptr) {
      memory_->returnReadBlock(data_);
    } else {
      delete[] data_;
    }
  }

  /// Takes a block of kReadBlockSize bytes from `memory`, or from the heap when it is nullptr;
  /// false when none can be had.
  bool take(RunMemory* memory) {
    memory_ = memory;
    data_ = memory != nullptr ? memory->takeReadBlock() : new (std::nothrow) char[kReadBlockSize];
    return data_ != nullptr;
  }
  char* data() const { return data_; }

 private:
  char* data_ = nullptr;
  RunMemory* memory_ = nullptr;
};

/// A handle that a FileSystem opened, closed when it goes.
class OpenHandle {
 public:
  OpenHandle() = default;
  OpenHandle(const OpenHandle&) = delete;
  OpenHandle& operator=(const OpenHandle&) = delete;
  ~OpenHandle() { close(); }

  void adopt(FileSystem& fs, FileHandle handle) {
    fs_ = &fs;
    handle_ = handle;
  }
  FileHandle get() const { return handle_; }
  /// Closes the handle held, if any; the close's status.
  OsStatus close() {
    FileSystem* fs = std::exchange(fs_, nullptr);
    return fs != nullptr ? fs->close(handle_) : OsStatus::ok();
  }

 private:
  FileSystem* fs_ = nullptr;
  FileHandle handle_ = 0;
};

/// The places of the watched text listed per block. A block of kReadBlockSize bytes holds more
/// only where the text stands more often than once per 64 bytes; the rest are then searched
/// when they are asked for.
inline constexpr std::size_t kWatchedMatches = 1024;

/// An open file of the FileTable (FileTable::Entry).
struct FileEntry {
  bool output = false;
  Device device = Device::kNone;

  // Input: the block holds the readable bytes [position, blockLength) not read yet.
  ReadBlock block;
  std::size_t blockSize = 0;  // bytes one read asks for, at most the block's capacity
  std::size_t blockLength = 0;
  std::size_t position = 0;
  uint32_t blocksFilled = 0;  // counts the refills, so that a view of the block can be dated
  // Bytes of the size taken at open not yet read from the file, or kUnknownSize.
  int64_t unreadSize = kUnknownSize;
  // Nothing readable lies behind the block: the file's end, its size or a byte 26 was reached.
  bool dataEnded = false;
  // The text looked for in each block as it is read (see FileTable::openInput), where it
  // stands in the block, and the place before which the list is complete.
  std::string_view watched;
  std::array<uint32_t, kWatchedMatches> matches;
  std::size_t matchCount = 0;
  std::size_t searchedTo = 0;

  // The field read last: in the block itself when it lay wholly inside it, else in `fieldBuffer`
  // (reserved at open, so reading a field never allocates). Before the block is refilled, a
  // field that lies in it is moved into `fieldBuffer`, so its view stays valid until the next
  // operation on the file.
  Text fieldBuffer;
  const char* fieldData = nullptr;
  std::size_t fieldLength = 0;

  // Output: bytes written since the open or the last line end, as a 16-bit count.
  uint16_t column = 0;

  // Declared last, so that it is closed before the block is given back.
  OpenHandle handle;
};

}  // namespace callstats

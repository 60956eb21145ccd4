// Test support: an in-memory FileSystem whose requests can be made to fail or fall short.
// Linked by the unit tests and the fuzz targets alike.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "textio/files/file_system.h"

namespace callstats::testing {

class FakeFileSystem : public FileSystem {
 public:
  /// The files by path; a path is its name as resolveName gave it (unchanged here).
  std::map<std::string, std::string> files;
  /// Paths that createForWriting refuses as read-only.
  std::set<std::string> readOnly;
  /// The most bytes one read gives, as when a read is cut short by a signal.
  std::size_t readChunk = static_cast<std::size_t>(-1);
  /// Bytes the disk still takes before it is full.
  std::size_t diskRoom = static_cast<std::size_t>(-1);
  /// Statuses that the next opens, reads and writes give instead of doing anything.
  std::deque<OsStatus> openFaults, readFaults, writeFaults;
  /// Statuses that the next closes report; the handle is gone all the same.
  std::deque<OsStatus> closeFaults;
  /// Paths whose file is cut to this many bytes right after openForReading has taken its size,
  /// as a log truncated under the run: reading then ends before the size given at open.
  std::map<std::string, std::size_t> cutAfterOpen;

  /// What was asked for.
  std::vector<std::string> resolved;
  std::vector<std::size_t> readRequests;
  std::vector<std::string> writes;
  int opens = 0;
  /// The request flag given last, and the ones that reads found given.
  const volatile std::sig_atomic_t* requestFlag = nullptr;
  std::set<const volatile std::sig_atomic_t*> requestFlagsAtReads;

  std::string resolveName(std::string_view name) override;

  OsStatus openForReading(const std::string& path, FileHandle& handle, int64_t& size) override;

  OsStatus createForWriting(const std::string& path, FileHandle& handle) override;

  OsStatus openDevice(Device device, bool forWriting, FileHandle& handle, int64_t& size) override;

  OsStatus read(FileHandle handle, char* buffer, std::size_t capacity, std::size_t& got) override;

  OsStatus write(FileHandle handle, const char* data, std::size_t length,
                 std::size_t& taken) override;

  OsStatus close(FileHandle handle) override;

  void setRequestFlag(const volatile std::sig_atomic_t* flag) override { requestFlag = flag; }

  std::size_t openHandles() const { return handles_.size(); }

 private:
  struct Open {
    std::string path;
    std::size_t offset = 0;
  };

  static OsStatus nextFault(std::deque<OsStatus>& faults);

  OsStatus newHandle(const std::string& path, FileHandle& handle);

  std::map<FileHandle, Open> handles_;
  FileHandle nextHandle_ = 3;
};

}  // namespace callstats::testing

// Test helper: an in-memory FileSystem whose requests can be made to fail or fall short.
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

  /// What was asked for.
  std::vector<std::string> resolved;
  std::vector<std::size_t> readRequests;
  std::vector<std::string> writes;
  int opens = 0;

  std::string resolveName(std::string_view name) override {
    resolved.emplace_back(name);
    return std::string(name);
  }

  OsStatus openForReading(const std::string& path, FileHandle& handle, int64_t& size) override {
    ++opens;
    if (OsStatus fault = nextFault(openFaults); fault.failed()) return fault;
    auto it = files.find(path);
    if (it == files.end()) return OsStatus::systemCode(syscode::kFileNotFound);
    size = static_cast<int64_t>(it->second.size());
    return newHandle(path, handle);
  }

  OsStatus createForWriting(const std::string& path, FileHandle& handle) override {
    ++opens;
    if (OsStatus fault = nextFault(openFaults); fault.failed()) return fault;
    if (readOnly.contains(path)) return OsStatus::systemCode(syscode::kAccessDenied);
    files[path].clear();
    return newHandle(path, handle);
  }

  OsStatus openDevice(Device device, bool forWriting, FileHandle& handle,
                      int64_t& size) override {
    ++opens;
    if (OsStatus fault = nextFault(openFaults); fault.failed()) return fault;
    if (device != Device::kKeyboard || forWriting) {
      return OsStatus::deviceFault(devfault::kUnknownUnit);
    }
    size = kUnknownSize;
    return newHandle("<keyboard>", handle);
  }

  OsStatus read(FileHandle handle, char* buffer, std::size_t capacity,
                std::size_t& got) override {
    readRequests.push_back(capacity);
    if (OsStatus fault = nextFault(readFaults); fault.failed()) return fault;
    Open& file = handles_.at(handle);
    const std::string& content = files[file.path];
    got = 0;
    while (got < capacity && got < readChunk && file.offset < content.size()) {
      buffer[got++] = content[file.offset++];
    }
    return OsStatus::ok();
  }

  OsStatus write(FileHandle handle, const char* data, std::size_t length,
                 std::size_t& taken) override {
    writes.emplace_back(data, length);
    if (OsStatus fault = nextFault(writeFaults); fault.failed()) return fault;
    taken = std::min(length, diskRoom);
    diskRoom -= taken;
    files[handles_.at(handle).path].append(data, taken);
    return OsStatus::ok();
  }

  OsStatus close(FileHandle handle) override {
    handles_.erase(handle);
    return OsStatus::ok();
  }

  std::size_t openHandles() const { return handles_.size(); }

 private:
  struct Open {
    std::string path;
    std::size_t offset = 0;
  };

  static OsStatus nextFault(std::deque<OsStatus>& faults) {
    if (faults.empty()) return OsStatus::ok();
    OsStatus fault = faults.front();
    faults.pop_front();
    return fault;
  }

  OsStatus newHandle(const std::string& path, FileHandle& handle) {
    handle = nextHandle_++;
    handles_[handle] = Open{path, 0};
    return OsStatus::ok();
  }

  std::map<FileHandle, Open> handles_;
  FileHandle nextHandle_ = 3;
};

}  // namespace callstats::testing

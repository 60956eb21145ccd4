/*
 * Keeps files as strings in a map and serves them through numbered handles. An open takes a queued
 * fault first, and on success stores the path with offset 0 under a new handle; read moves that
 * offset, while write appends at the end. A handle holds the path and not the content, so a change
 * that a test makes to files shows through handles already open.
 */
#include "support/fake_file_system.h"

#include <algorithm>

namespace callstats::testing {

std::string FakeFileSystem::resolveName(std::string_view name) {
  resolved.emplace_back(name);
  return std::string(name);
}

OsStatus FakeFileSystem::openForReading(const std::string& path, FileHandle& handle,
                                        int64_t& size) {
  ++opens;
  if (OsStatus fault = nextFault(openFaults); fault.failed()) return fault;
  auto it = files.find(path);
  if (it == files.end()) return OsStatus::failure(errc::kFileNotFound);
  size = static_cast<int64_t>(it->second.size());
  // size already holds the old length: a file of 10 bytes cut to 4 reports 10, and reading ends
  // after 4. The min keeps a larger cut from padding the file.
  if (auto cut = cutAfterOpen.find(path); cut != cutAfterOpen.end()) {
    it->second.resize(std::min(it->second.size(), cut->second));
  }
  return newHandle(path, handle);
}

OsStatus FakeFileSystem::createForWriting(const std::string& path, FileHandle& handle) {
  ++opens;
  if (OsStatus fault = nextFault(openFaults); fault.failed()) return fault;
  if (readOnly.contains(path)) return OsStatus::failure(errc::kAccessRefused);
  files[path].clear();
  return newHandle(path, handle);
}

OsStatus FakeFileSystem::openDevice(Device device, bool forWriting, FileHandle& handle,
                                    int64_t& size) {
  ++opens;
  if (OsStatus fault = nextFault(openFaults); fault.failed()) return fault;
  if (device != Device::kKeyboard || forWriting) {
    return OsStatus::failure(errc::kDeviceIoError);
  }
  size = kUnknownSize;
  // The typed keys are the content of files["<keyboard>"]; without that entry the first read gives
  // 0 bytes.
  return newHandle("<keyboard>", handle);
}

OsStatus FakeFileSystem::read(FileHandle handle, char* buffer, std::size_t capacity,
                              std::size_t& got) {
  readRequests.push_back(capacity);
  requestFlagsAtReads.insert(requestFlag);
  if (OsStatus fault = nextFault(readFaults); fault.failed()) return fault;
  // at throws for a handle that is closed or was never given.
  Open& file = handles_.at(handle);
  const std::string& content = files[file.path];
  got = 0;
  while (got < capacity && got < readChunk && file.offset < content.size()) {
    buffer[got++] = content[file.offset++];
  }
  return OsStatus::ok();
}

OsStatus FakeFileSystem::write(FileHandle handle, const char* data, std::size_t length,
                               std::size_t& taken) {
  writes.emplace_back(data, length);
  if (OsStatus fault = nextFault(writeFaults); fault.failed()) return fault;
  // A full disk shows as a short count with an ok status: with diskRoom 4, a write of 10 bytes
  // takes 4 and the next one takes 0.
  taken = std::min(length, diskRoom);
  diskRoom -= taken;
  files[handles_.at(handle).path].append(data, taken);
  return OsStatus::ok();
}

OsStatus FakeFileSystem::close(FileHandle handle) {
  handles_.erase(handle);
  return nextFault(closeFaults);
}

OsStatus FakeFileSystem::nextFault(std::deque<OsStatus>& faults) {
  if (faults.empty()) return OsStatus::ok();
  OsStatus fault = faults.front();
  faults.pop_front();
  return fault;
}

OsStatus FakeFileSystem::newHandle(const std::string& path, FileHandle& handle) {
  handle = nextHandle_++;
  handles_[handle] = Open{path, 0};
  return OsStatus::ok();
}

}  // namespace callstats::testing

// The table of open files: opening (names, devices, the entry's block and handle) and closing.
#include "textio/files/file_table.h"

#include <algorithm>
#include <new>
#include <utility>

#include "textio/files/file_entry.h"
#include "textio/files/run_memory.h"

namespace callstats {

FileTable::FileTable(FileSystem& fs, std::function<void(std::string_view)> screen)
    : fs_(fs), screen_(std::move(screen)) {}

FileTable::FileTable(FileSystem& fs, RunMemory& memory,
                     std::function<void(std::string_view)> screen)
    : fs_(fs), memory_(&memory), screen_(std::move(screen)) {}

FileTable::~FileTable() { closeAll(); }

std::unique_ptr<FileTable::Entry> FileTable::newEntry(int16_t fileNumber, const Text& name,
                                                      bool forOutput, FileNaming naming,
                                                      Location loc) {
  const bool host = naming == FileNaming::kHost;
  std::string capitalized = host ? std::string(name) : capitalizedFileName(name);
  if (capitalized.empty()) raiseRunTimeError(errc::kBadFileName, loc);
  Device device = host ? Device::kNone : deviceForName(capitalized);
  if (open_.contains(fileNumber)) raiseRunTimeError(errc::kFileAlreadyOpen, loc);
  // The keyboard cannot be written and the screen cannot be read.
  if ((forOutput && device == Device::kKeyboard) || (!forOutput && device == Device::kScreen)) {
    raiseRunTimeError(errc::kBadFileMode, loc);
  }

  // From here on a failure leaves nothing behind: the entry gives back what it holds.
  std::unique_ptr<Entry> entry(new (std::nothrow) Entry);
  if (!entry) raiseRunTimeError(errc::kOutOfStringSpace, loc);
  entry->output = forOutput;
  entry->device = device;
  if (!forOutput && device != Device::kNull) {
    if (!entry->block.take(memory_)) raiseRunTimeError(errc::kOutOfStringSpace, loc);
    entry->blockSize = readBlockSize_;
    entry->fieldBuffer.reserve(kMaxFieldLength);
  }

  OsStatus status;
  FileHandle handle = 0;
  bool needsHandle = true;
  switch (device) {
    case Device::kNone:
      status = openDiskFile(host ? capitalized : fs_.resolveName(capitalized), forOutput, handle,
                            entry->unreadSize);  // the resolved name takes memory too
      break;
    case Device::kNull:
      needsHandle = false;
      entry->dataEnded = true;
      break;
    case Device::kScreen:
      needsHandle = false;
      break;
    default:
      status = fs_.openDevice(device, forOutput, handle, entry->unreadSize);
      break;
  }
  if (status.failed()) raiseRunTimeError(errorForStatus(status), loc);
  if (needsHandle) entry->handle.adopt(fs_, handle);
  return entry;
}

OsStatus FileTable::openDiskFile(const std::string& path, bool forOutput, FileHandle& handle,
                                 int64_t& size) {
  for (;;) {
    const OsStatus status =
        forOutput ? fs_.createForWriting(path, handle) : fs_.openForReading(path, handle, size);
    if (status.kind != OsStatus::Kind::kInterrupted) return status;
    // An open that waits (a FIFO whose other end nobody opened yet) came back at a signal: the
    // break check acts on it as on an interrupted read, then the open is made again.
    if (breakCheck_) breakCheck_();
  }
}

void FileTable::setReadBlockSize(std::size_t bytes) {
  readBlockSize_ = std::clamp<std::size_t>(bytes, 1, kReadBlockSize);
}

void FileTable::openInput(int16_t fileNumber, const Text& name, Location loc, FileNaming naming,
                          std::string_view watched) {
  withinStringSpace(loc, [&] {
    std::unique_ptr<Entry> entry = newEntry(fileNumber, name, false, naming, loc);
    if (watched.size() >= 2) entry->watched = watched;
    // A disk file's first block is read at once; a device is read when it is first asked.
    if (entry->device == Device::kNone) fill(*entry, loc);
    open_.emplace(fileNumber, std::move(entry));
  });
}

void FileTable::openOutput(int16_t fileNumber, const Text& name, Location loc, FileNaming naming) {
  withinStringSpace(
      loc, [&] { open_.emplace(fileNumber, newEntry(fileNumber, name, true, naming, loc)); });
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
  const CloseOutcome outcome{it->second->output, it->second->handle.close()};
  open_.erase(it);
  return outcome;
}

void FileTable::closeAll() {
  last_ = nullptr;
  for (auto& [number, entry] : open_) entry->handle.close();  // in the order of the numbers
  open_.clear();
}

}  // namespace callstats

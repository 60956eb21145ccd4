// The file services of a POSIX system (Linux): file descriptors, errno and directory listings.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "textio/files/file_system.h"

namespace callstats {

/// The system calls that PosixFileSystem makes, one thin wrapper each, so that tests can make
/// them fail (EINTR, EIO, ENOSPC) without a broken disk. A failing call returns -1 (or nullptr)
/// and sets errno, as the real one does.
class PosixCalls {
 public:
  virtual ~PosixCalls() = default;
  virtual int open(const char* path, int flags, mode_t mode);
  virtual ssize_t read(int fd, void* buffer, std::size_t count);
  virtual ssize_t write(int fd, const void* data, std::size_t count);
  virtual int close(int fd);
  virtual int stat(const char* path, struct stat* status);
  virtual int lstat(const char* path, struct stat* status);
  virtual int fstat(int fd, struct stat* status);
  virtual int fcntl(int fd, int command, int argument);
  /// Waits until `fd` has input (or its writer has gone), with every signal blocked except
  /// while it waits: 1 then. -1 with EINTR at once when `flag` is given and not 0, or when a
  /// signal came while it waited; so no signal comes between the look at the flag and the wait.
  virtual int waitForInput(int fd, const volatile std::sig_atomic_t* flag);
  virtual DIR* opendir(const char* path);
  virtual dirent* readdir(DIR* directory);
  virtual int closedir(DIR* directory);
};

/// The status for an errno value of a failed open, read or write (EINTR never reaches here), by
/// the table in file_system_posix.cpp. ENOENT gives file-not-found; openForReading and
/// createForWriting look at the parent directory to tell a missing directory (path-not-found)
/// from it.
OsStatus osStatusForErrno(int error);

/// As osStatusForErrno for a failed open of `path`: ENOENT alone does not tell a missing file
/// from a missing directory on the way, so the parent directory decides (asked through `calls`;
/// without them, through the real system calls).
OsStatus osStatusForOpenError(int error, const std::string& path, PosixCalls& calls);
OsStatus osStatusForOpenError(int error, const std::string& path);

/// The path on this system for a DOS-style name: "\" and "/" both separate components, and each
/// component is looked up in what exists: its own spelling when that exists, else the first
/// directory entry in byte order that equals it ignoring ASCII case, else its own spelling (a
/// file still to be created). A component's trailing blanks are dropped, as DOS ignores them;
/// nothing else changes: other blanks stay, "C:" is not translated (a folder or a symbolic link
/// named "C:" in the current folder stands for the drive). What exists is asked through `calls`
/// (without them, through the real system calls).
std::string resolvePosixName(std::string_view name, PosixCalls& calls);
std::string resolvePosixName(std::string_view name);

/// The real file services over file descriptors. EINTR is retried, except where a call waits: an
/// interrupted read of a device or pipe and an interrupted open (of a FIFO) give `interrupted`.
/// A FIFO is opened without waiting for its writer; each read of what is not a disk file waits
/// for input in `PosixCalls::waitForInput`, watching the request flag.
class PosixFileSystem : public FileSystem {
 public:
  /// The file services over the real system calls.
  PosixFileSystem();
  /// The file services over `calls` (tests).
  explicit PosixFileSystem(PosixCalls& calls) : calls_(calls) {}

  std::string resolveName(std::string_view name) override;
  OsStatus openForReading(const std::string& path, FileHandle& handle, int64_t& size) override;
  OsStatus createForWriting(const std::string& path, FileHandle& handle) override;
  /// The keyboard is the program's standard input; printers and serial ports are not there
  /// (device fault unknown unit, error 57).
  OsStatus openDevice(Device device, bool forWriting, FileHandle& handle, int64_t& size) override;
  OsStatus read(FileHandle handle, char* buffer, std::size_t capacity, std::size_t& got) override;
  OsStatus write(FileHandle handle, const char* data, std::size_t length,
                 std::size_t& taken) override;
  /// A failed deferred write reported by close is as a failed write: ENOSPC, EDQUOT and EFBIG
  /// give a short write (disk full), other errors the errno table (EIO: 57).
  OsStatus close(FileHandle handle) override;
  void setRequestFlag(const volatile std::sig_atomic_t* flag) override { requestFlag_ = flag; }

 private:
  int openInterruptible(const std::string& path, int flags, mode_t mode = 0);
  /// True for a handle whose reads wait for input (not a disk file).
  bool waitsForInput(FileHandle handle) const;

  PosixCalls& calls_;
  const volatile std::sig_atomic_t* requestFlag_ = nullptr;
  std::vector<FileHandle> waiting_;  // the open handles that are no disk file
};

}  // namespace callstats

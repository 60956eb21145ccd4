#include "textio/files/file_system_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace callstats {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool entryExists(PosixCalls& calls, const std::string& path) {
  struct stat st;
  return calls.lstat(path.c_str(), &st) == 0;
}

/// The first entry of `directory` in byte order that equals `component` ignoring ASCII case.
std::optional<std::string> entryIgnoringCase(PosixCalls& calls, const std::string& directory,
                                             std::string_view component) {
  DIR* dir = calls.opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = calls.readdir(dir)) {
    std::string_view entryName(entry->d_name);
    if (equalIgnoringAsciiCase(entryName, component) && (!best || entryName < *best)) {
      best = std::string(entryName);
    }
  }
  calls.closedir(dir);
  return best;
}

bool isDirectory(PosixCalls& calls, const std::string& path) {
  struct stat st;
  return calls.stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The errno values a file service gives, each with the run-time error it becomes and, as in the
// DOS tables the errors come from, the system code or device fault that gives the same error.
struct ErrnoError {
  int errnoValue;
  int16_t error;
};
constexpr ErrnoError kErrnoErrors[] = {
    {ENOENT, errc::kFileNotFound},        // system code 2, file not found (or 3: see below)
    {ENOTDIR, errc::kPathNotFound},       // system code 3, path not found
    {ENAMETOOLONG, errc::kPathNotFound},  // system code 3, path not found
    {ELOOP, errc::kPathNotFound},         // system code 3, path not found
    {EMFILE, errc::kTooManyFiles},        // system code 4, too many open files
    {ENFILE, errc::kTooManyFiles},        // system code 4, too many open files
    {EACCES, errc::kAccessRefused},       // system code 5, access denied
    {EPERM, errc::kAccessRefused},        // system code 5, access denied
    {EISDIR, errc::kAccessRefused},       // system code 5, access denied
    {ENOMEM, errc::kOutOfMemory},         // system code 8, insufficient memory
    {EXDEV, errc::kNotSameDisk},          // system code 17, not the same device
    {EROFS, errc::kDiskWriteProtected},   // device fault 0, disk write-protected
    {EIO, errc::kDeviceIoError},          // device fault 12, general failure: a failing disk,
                                          // an unplugged drive, a lost network mount
};
// ENOENT alone does not tell a missing folder on the way (3, path not found, error 76) from a
// missing file: osStatusForOpenError asks the parent folder. Any other errno: system code 0,
// none given, error 51. On a write or a close, ENOSPC, EDQUOT
// and EFBIG are a disk that took less than it was given: error 61.

bool diskFull(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

PosixCalls& realCalls() {
  static PosixCalls calls;
  return calls;
}

}  // namespace

int PosixCalls::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

ssize_t PosixCalls::read(int fd, void* buffer, std::size_t count) {
  return ::read(fd, buffer, count);
}

ssize_t PosixCalls::write(int fd, const void* data, std::size_t count) {
  return ::write(fd, data, count);
}

int PosixCalls::close(int fd) { return ::close(fd); }

int PosixCalls::stat(const char* path, struct stat* status) { return ::stat(path, status); }

int PosixCalls::lstat(const char* path, struct stat* status) { return ::lstat(path, status); }

int PosixCalls::fstat(int fd, struct stat* status) { return ::fstat(fd, status); }

int PosixCalls::fcntl(int fd, int command, int argument) { return ::fcntl(fd, command, argument); }

int PosixCalls::waitForInput(int fd, const volatile std::sig_atomic_t* flag) {
  // The signals are held back from the look at the flag until ppoll waits, which lets them in
  // again at once: one that came meanwhile interrupts the wait before it begins.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  int result = -1;
  int error = EINTR;
  if (flag == nullptr || *flag == 0) {
    struct pollfd input {
      fd, POLLIN, 0
    };
    result = ::ppoll(&input, 1, nullptr, &before);
    error = errno;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return result;
}

DIR* PosixCalls::opendir(const char* path) { return ::opendir(path); }

dirent* PosixCalls::readdir(DIR* directory) { return ::readdir(directory); }

int PosixCalls::closedir(DIR* directory) { return ::closedir(directory); }

PosixFileSystem::PosixFileSystem() : calls_(realCalls()) {}

int PosixFileSystem::openInterruptible(const std::string& path, int flags, mode_t mode) {
  return calls_.open(path.c_str(), flags | O_CLOEXEC, mode);
}

OsStatus osStatusForErrno(int error) {
  for (const ErrnoError& row : kErrnoErrors) {
    if (row.errnoValue == error) return OsStatus::failure(row.error);
  }
  return OsStatus::failure(errc::kInternalError);
}

OsStatus osStatusForOpenError(int error, const std::string& path, PosixCalls& calls) {
  if (error != ENOENT) return osStatusForErrno(error);
  std::size_t slash = path.find_last_of('/');
  std::string parent = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  return OsStatus::failure(isDirectory(calls, parent) ? errc::kFileNotFound : errc::kPathNotFound);
}

OsStatus osStatusForOpenError(int error, const std::string& path) {
  return osStatusForOpenError(error, path, realCalls());
}

std::string resolvePosixName(std::string_view name) { return resolvePosixName(name, realCalls()); }

std::string resolvePosixName(std::string_view name, PosixCalls& calls) {
  std::string path;
  bool existing = true;  // every component so far exists, so the next one may be looked up
  std::size_t start = 0;
  for (;;) {
    std::size_t end = start;
    while (end < name.size() && !isSeparator(name[end])) ++end;
    std::string_view component = name.substr(start, end - start);
    // DOS ignores blanks at the end of a name (a slip easily made in a DOS editor), so a
    // component's trailing blanks are no part of the Linux name.
    while (!component.empty() && component.back() == ' ') component.remove_suffix(1);
    std::string spelling(component);
    if (existing && !component.empty() && component != "." && component != "..") {
      if (!entryExists(calls, path + spelling)) {
        if (std::optional<std::string> match = entryIgnoringCase(calls, path, component)) {
          spelling = *match;
        } else {
          existing = false;
        }
      }
    }
    path += spelling;
    if (end == name.size()) break;
    path += '/';
    start = end + 1;
  }
  return path;
}

std::string PosixFileSystem::resolveName(std::string_view name) {
  return resolvePosixName(name, calls_);
}

OsStatus PosixFileSystem::openForReading(const std::string& path, FileHandle& handle,
                                         int64_t& size) {
  // O_NONBLOCK: a FIFO opens at once, without waiting for a writer; its reads wait instead (see
  // read), where the request flag is watched. A disk file does not heed it.
  int fd = openInterruptible(path, O_RDONLY | O_NONBLOCK);
  // Only an open that waits can be interrupted; the file table decides what follows.
  if (fd < 0 && errno == EINTR) return OsStatus::interrupted();
  if (fd < 0) return osStatusForOpenError(errno, path, calls_);
  struct stat st;
  if (calls_.fstat(fd, &st) != 0) {
    int error = errno;
    calls_.close(fd);
    return osStatusForErrno(error);
  }
  if (S_ISDIR(st.st_mode)) {  // Linux opens a directory for reading; DOS refuses it
    calls_.close(fd);
    return OsStatus::failure(errc::kAccessRefused);  // system code 5, access denied
  }
  if (!S_ISREG(st.st_mode)) {
    // Its reads wait for input again; the wait before each read watches the request flag.
    if (calls_.fcntl(fd, F_SETFL, 0) != 0) {
      int error = errno;
      calls_.close(fd);
      return osStatusForErrno(error);
    }
    waiting_.push_back(fd);
  }
  handle = fd;
  size = S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : kUnknownSize;
  return OsStatus::ok();
}

OsStatus PosixFileSystem::createForWriting(const std::string& path, FileHandle& handle) {
  // A regular file with no write permission for anyone is read-only: refused before it is
  // emptied, whoever runs the program (root would pass the permission bits).
  struct stat st;
  if (calls_.stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    return OsStatus::failure(errc::kAccessRefused);  // system code 5, access denied
  }
  int fd = openInterruptible(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0 && errno == EINTR) return OsStatus::interrupted();
  if (fd < 0) return osStatusForOpenError(errno, path, calls_);
  handle = fd;
  return OsStatus::ok();
}

OsStatus PosixFileSystem::openDevice(Device device, bool forWriting, FileHandle& handle,
                                     int64_t& size) {
  switch (device) {
    case Device::kKeyboard: {
      if (forWriting) return OsStatus::failure(errc::kAccessRefused);  // system code 5
      int fd = calls_.fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
      if (fd < 0) return osStatusForErrno(errno);
      struct stat st;
      if (calls_.fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) waiting_.push_back(fd);
      handle = fd;
      size = kUnknownSize;
      return OsStatus::ok();
    }
    case Device::kLpt1:
    case Device::kLpt2:
    case Device::kLpt3:
    case Device::kCom1:
    case Device::kCom2:
      return OsStatus::failure(errc::kDeviceIoError);  // not there: device fault 1, unknown unit
    default:
      return OsStatus::failure(errc::kInternalError);  // system code 1, invalid function
  }
}

bool PosixFileSystem::waitsForInput(FileHandle handle) const {
  return std::find(waiting_.begin(), waiting_.end(), handle) != waiting_.end();
}

OsStatus PosixFileSystem::read(FileHandle handle, char* buffer, std::size_t capacity,
                               std::size_t& got) {
  // A signal noted before the read (the break key among them) comes back at once, not after
  // the next input; so does one that comes while the read waits.
  if (waitsForInput(handle) && calls_.waitForInput(handle, requestFlag_) < 0 && errno == EINTR) {
    got = 0;
    return OsStatus::interrupted();
  }
  for (;;) {
    ssize_t n = calls_.read(handle, buffer, capacity);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return OsStatus::ok();
    }
    if (errno != EINTR) return osStatusForErrno(errno);
    // Only a read that waits is interrupted by a signal: the keyboard, a pipe. The file table
    // decides what follows (see setBreakCheck).
    struct stat st;
    if (calls_.fstat(handle, &st) == 0 && !S_ISREG(st.st_mode)) {
      got = 0;
      return OsStatus::interrupted();
    }
  }
}

OsStatus PosixFileSystem::write(FileHandle handle, const char* data, std::size_t length,
                                std::size_t& taken) {
  for (;;) {
    ssize_t n = calls_.write(handle, data, length);
    if (n >= 0) {
      taken = static_cast<std::size_t>(n);
      return OsStatus::ok();
    }
    if (errno == EINTR) continue;
    if (diskFull(errno)) {
      taken = 0;
      return OsStatus::shortWrite();
    }
    return osStatusForErrno(errno);
  }
}

OsStatus PosixFileSystem::close(FileHandle handle) {
  waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), handle), waiting_.end());
  // On Linux the descriptor is released even when close reports EINTR: never retried.
  if (calls_.close(handle) == 0 || errno == EINTR) return OsStatus::ok();
  // A deferred write that found no room: network file systems report it here.
  if (diskFull(errno)) return OsStatus::shortWrite();
  return osStatusForErrno(errno);
}

}  // namespace callstats

#include "textio/files/file_system_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace callstats {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool entryExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

/// The first entry of `directory` in byte order that equals `component` ignoring ASCII case.
std::optional<std::string> entryIgnoringCase(const std::string& directory,
                                             std::string_view component) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view entryName(entry->d_name);
    if (equalIgnoringAsciiCase(entryName, component) && (!best || entryName < *best)) {
      best = std::string(entryName);
    }
  }
  ::closedir(dir);
  return best;
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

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

PosixFileSystem::PosixFileSystem() : calls_(realCalls()) {}

int PosixFileSystem::openRetrying(const std::string& path, int flags, mode_t mode) {
  int fd;
  do {
    fd = calls_.open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

OsStatus osStatusForErrno(int error) {
  switch (error) {
    case ENOENT:
      return OsStatus::systemCode(syscode::kFileNotFound);
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return OsStatus::systemCode(syscode::kPathNotFound);
    case EACCES:
    case EPERM:
    case EISDIR:
      return OsStatus::systemCode(syscode::kAccessDenied);
    case EROFS:
      return OsStatus::deviceFault(devfault::kWriteProtected);
    case EMFILE:
    case ENFILE:
      return OsStatus::systemCode(syscode::kTooManyOpenFiles);
    case ENOMEM:
      return OsStatus::systemCode(syscode::kInsufficientMemory);
    case EXDEV:
      return OsStatus::systemCode(syscode::kNotSameDevice);
    case EIO:
      // A failing disk, an unplugged drive or a lost network mount: the general failure of a
      // device, error 57.
      return OsStatus::deviceFault(devfault::kGeneralFailure);
    default:
      return OsStatus::systemCode(syscode::kNone);
  }
}

OsStatus osStatusForOpenError(int error, const std::string& path) {
  if (error != ENOENT) return osStatusForErrno(error);
  std::size_t slash = path.find_last_of('/');
  std::string parent = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  return OsStatus::systemCode(isDirectory(parent) ? syscode::kFileNotFound
                                                  : syscode::kPathNotFound);
}

std::string resolvePosixName(std::string_view name) {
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
      if (!entryExists(path + spelling)) {
        if (std::optional<std::string> match = entryIgnoringCase(path, component)) {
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

std::string PosixFileSystem::resolveName(std::string_view name) { return resolvePosixName(name); }

OsStatus PosixFileSystem::openForReading(const std::string& path, FileHandle& handle,
                                         int64_t& size) {
  int fd = openRetrying(path, O_RDONLY);
  if (fd < 0) return osStatusForOpenError(errno, path);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    int error = errno;
    calls_.close(fd);
    return osStatusForErrno(error);
  }
  if (S_ISDIR(st.st_mode)) {  // Linux opens a directory for reading; DOS refuses it
    calls_.close(fd);
    return OsStatus::systemCode(syscode::kAccessDenied);
  }
  handle = fd;
  size = S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : kUnknownSize;
  return OsStatus::ok();
}

OsStatus PosixFileSystem::createForWriting(const std::string& path, FileHandle& handle) {
  // A regular file with no write permission for anyone is read-only: refused before it is
  // emptied, whoever runs the program (root would pass the permission bits).
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    return OsStatus::systemCode(syscode::kAccessDenied);
  }
  int fd = openRetrying(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return osStatusForOpenError(errno, path);
  handle = fd;
  return OsStatus::ok();
}

OsStatus PosixFileSystem::openDevice(Device device, bool forWriting, FileHandle& handle,
                                     int64_t& size) {
  switch (device) {
    case Device::kKeyboard: {
      if (forWriting) return OsStatus::systemCode(syscode::kAccessDenied);
      int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
      if (fd < 0) return osStatusForErrno(errno);
      handle = fd;
      size = kUnknownSize;
      return OsStatus::ok();
    }
    case Device::kLpt1:
    case Device::kLpt2:
    case Device::kLpt3:
    case Device::kCom1:
    case Device::kCom2:
      return OsStatus::deviceFault(devfault::kUnknownUnit);
    default:
      return OsStatus::systemCode(syscode::kInvalidFunction);
  }
}

OsStatus PosixFileSystem::read(FileHandle handle, char* buffer, std::size_t capacity,
                               std::size_t& got) {
  for (;;) {
    ssize_t n = calls_.read(handle, buffer, capacity);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return OsStatus::ok();
    }
    if (errno != EINTR) return osStatusForErrno(errno);
    // Only the break key interrupts a read (the other signals restart it), and only a read that
    // waits: the keyboard, a pipe. The file table decides what follows (see setBreakCheck).
    struct stat st;
    if (::fstat(handle, &st) == 0 && !S_ISREG(st.st_mode)) {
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
    switch (errno) {
      case EINTR:
        continue;
      case ENOSPC:
      case EDQUOT:
      case EFBIG:
        taken = 0;
        return OsStatus::shortWrite();
      default:
        return osStatusForErrno(errno);
    }
  }
}

OsStatus PosixFileSystem::close(FileHandle handle) {
  // On Linux the descriptor is released even when close reports EINTR: never retried.
  if (calls_.close(handle) == 0 || errno == EINTR) return OsStatus::ok();
  switch (errno) {
    case ENOSPC:  // a deferred write that found no room (network file systems report it here)
    case EDQUOT:
    case EFBIG:
      return OsStatus::shortWrite();
    default:
      return osStatusForErrno(errno);
  }
}

}  // namespace callstats

#include "textio/files/file_probe_posix.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "textio/files/file_system_posix.h"

namespace callstats {

namespace {

/// The folder that holds `path` ("." for a bare name, "/" for one right under the root).
std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash == 0 ? 1 : slash);
}

bool accessible(const std::string& path, int mode) {
  return ::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0;
}

/// Whether the first bytes of `path` are of a form that the system starts: an ELF program or a
/// script ("#!"). A file that cannot be read is given the benefit of the doubt.
bool startableFormat(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  char head[4] = {};
  ssize_t got;
  do {
    got = ::read(fd, head, sizeof head);
  } while (got < 0 && errno == EINTR);
  ::close(fd);
  if (got < 0) return true;
  const std::string_view bytes(head, static_cast<std::size_t>(got));
  return bytes.substr(0, 2) == "#!" || bytes ==
                                           "\x7f"
                                           "ELF";
}

/// Where a symbolic link that leads to no file would have its file created: the links followed
/// to the first name that is not one (at most 40, as the system follows them).
std::string endOfLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size() - 1);
    if (length <= 0) break;
    std::string next(target.data(), static_cast<std::size_t>(length));
    if (next.front() != '/' && path.find('/') != std::string::npos) {
      next = parentOf(path) + "/" + next;
    }
    path = next;
  }
  return path;
}

}  // namespace

std::string PosixFileProbe::currentFolder() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.data();
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
}

PathFacts PosixFileProbe::factsOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return {};
  if (S_ISREG(st.st_mode)) return {PathKind::kRegular, static_cast<int64_t>(st.st_size)};
  if (S_ISDIR(st.st_mode)) return {PathKind::kDirectory, 0};
  if (S_ISFIFO(st.st_mode)) return {PathKind::kFifo, 0};
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return {PathKind::kDevice, 0};
  return {PathKind::kOther, 0};
}

std::string PosixFileProbe::realPath(const std::string& path) {
  if (char* resolved = ::realpath(path.c_str(), nullptr)) {
    std::string real(resolved);
    std::free(resolved);
    return real;
  }
  // A file still to be created: its folder's real path and its own name.
  const std::string parent = parentOf(path);
  char* folder = ::realpath(parent.c_str(), nullptr);
  if (folder == nullptr) return {};
  std::string real(folder);
  std::free(folder);
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return {};
  if (real.back() != '/') real += '/';
  return real + name;
}

OsStatus PosixFileProbe::probeCreate(const std::string& path) {
  // As open gives for it: an empty name is no file in the current folder.
  if (path.empty()) return osStatusForOpenError(ENOENT, path);
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return OsStatus::failure(errc::kAccessRefused);
    // The read-only rule of createForWriting: no write permission bit for anyone.
    if (S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      return OsStatus::failure(errc::kAccessRefused);
    }
    if (!accessible(path, W_OK)) return osStatusForErrno(errno);
    return OsStatus::ok();
  }
  if (errno != ENOENT) return osStatusForOpenError(errno, path);
  // A new file: its folder must exist and take it.
  const std::string parent = parentOf(path);
  struct stat folder;
  if (::stat(parent.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
    return OsStatus::failure(errc::kPathNotFound);
  }
  if (!accessible(parent, W_OK | X_OK)) return osStatusForErrno(errno);
  return OsStatus::ok();
}

OsStatus PosixFileProbe::probeStart(const std::string& program) {
  struct stat st;
  if (::stat(program.c_str(), &st) != 0) return osStatusForOpenError(errno, program);
  // The system starts only regular files with an execute permission, in a form it knows.
  if (!S_ISREG(st.st_mode) || !accessible(program, X_OK) || !startableFormat(program)) {
    return OsStatus::failure(errc::kAccessRefused);
  }
  return OsStatus::ok();
}

FileIdentity PosixFileProbe::identityOf(const std::string& path) {
  FileIdentity identity;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    identity.exists = true;
    identity.device = static_cast<uint64_t>(st.st_dev);
    identity.number = static_cast<uint64_t>(st.st_ino);
    identity.isDevice = S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode);
    return identity;
  }
  const std::string end = endOfLinks(path);
  identity.futurePath = realPath(end);
  if (identity.futurePath.empty()) identity.futurePath = end;
  return identity;
}

OsStatus changeCurrentFolder(const std::string& folder) {
  if (::chdir(folder.c_str()) == 0) return OsStatus::ok();
  switch (errno) {
    case ENOENT:  // the folder is not there: DOS's CHDIR says path not found
      return OsStatus::failure(errc::kPathNotFound);
    default:
      return osStatusForErrno(errno);
  }
}

}  // namespace callstats

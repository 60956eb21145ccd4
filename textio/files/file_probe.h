// What the board check asks of the file system besides the file services: what a path is, and
// what creating a file or starting a program would give, found out without doing either.
#pragma once

#include <cstdint>
#include <string>

#include "textio/files/file_system.h"

namespace callstats {

/// What a path names, its symbolic links followed.
enum class PathKind : uint8_t {
  kMissing,    // nothing, or a folder on the way cannot be searched
  kRegular,    // a regular file
  kDirectory,  // a folder
  kFifo,       // a named pipe: opening it waits for the other end
  kDevice,     // a character or block device
  kOther,      // a socket and the like
};

struct PathFacts {
  PathKind kind = PathKind::kMissing;
  int64_t size = 0;  // of a regular file
};

/// What tells one file from another: the same device and number are the same file, whichever
/// name or link leads there; a file still to be created is known by the path it would get.
struct FileIdentity {
  bool exists = false;
  uint64_t device = 0;
  uint64_t number = 0;
  /// A character or block device (the null device, a terminal): it holds no file's data.
  bool isDevice = false;
  /// For a file that does not exist: the full path it would be created at (its folder's links
  /// and a link that leads to no file followed), in the form this system compares names in.
  std::string futurePath;
  /// Whether `other` is the same file, or would be created at the same path; never for a device.
  bool sameFileAs(const FileIdentity& other) const {
    if (isDevice || other.isDevice) return false;
    if (exists || other.exists) {
      return exists && other.exists && device == other.device && number == other.number;
    }
    return !futurePath.empty() && futurePath == other.futurePath;
  }
};

class FileProbe {
 public:
  virtual ~FileProbe() = default;

  /// The current folder's absolute path; empty when the system cannot give it.
  virtual std::string currentFolder() = 0;
  /// What `path` (as FileSystem::resolveName gave it) names.
  virtual PathFacts factsOf(const std::string& path) = 0;
  /// `path` with every symbolic link, "." and ".." resolved, for a file that exists or whose
  /// folder exists; empty otherwise.
  virtual std::string realPath(const std::string& path) = 0;
  /// What FileSystem::createForWriting(path) would give (the read-only rule included), with
  /// nothing created, emptied or opened for writing. Told from the permissions: a pseudo file
  /// system that refuses new files of its own accord (/proc, /sys) is not foreseen.
  virtual OsStatus probeCreate(const std::string& path) = 0;
  /// What starting `program` as the command interpreter would give, with nothing started.
  virtual OsStatus probeStart(const std::string& program) = 0;
  /// Which file `path` names or would create, with nothing opened for writing.
  virtual FileIdentity identityOf(const std::string& path) = 0;
};

}  // namespace callstats

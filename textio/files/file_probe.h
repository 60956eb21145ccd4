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
};

}  // namespace callstats

// The operating system's file services, behind a seam so tests can inject failures.
#pragma once

namespace callstats {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
};

}  // namespace callstats

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "run/installed_files.h"

namespace callstats {

namespace {

/// The running program's full path, its links resolved; empty when the system does not say.
std::string runningProgramPath() {
  std::string path(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(length));
  return path;
}

bool isRegularFile(const std::string& path) {
  struct stat facts {};
  return ::stat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode);
}

}  // namespace

InstalledFiles installedFiles() {
  return installedFilesBeside(runningProgramPath(), isRegularFile);
}

}  // namespace callstats

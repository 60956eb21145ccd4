// A fresh directory for one test, made the current directory while the test runs.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <string_view>

#include "textio/core/run_time_error.h"

namespace callstats::testing {

/// On Windows a read-only file cannot be removed: every file under `path` is made writable
/// first. (Nothing to do elsewhere, where the folder's permissions decide.)
inline void makeRemovable(const std::filesystem::path& path) {
#ifdef _WIN32
  std::error_code ignored;
  for (auto it = std::filesystem::recursive_directory_iterator(path, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, ignored);
  }
#else
  (void)path;
#endif
}

class ScratchDir {
 public:
  ScratchDir() : previous_(std::filesystem::current_path()) {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("callstats-test-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    makeRemovable(path_);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

/// Writes `bytes` to `path` exactly.
inline void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// The bytes of `path` (empty when it does not exist).
inline std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The code and location of the RunTimeError that `action` throws; code 0 when it throws none.
struct ErrorSeen {
  int16_t code = 0;
  Location location = 0;
  bool operator==(const ErrorSeen&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ErrorSeen& seen) {
  if (seen.code == 0) return out << "no error";
  return out << "error " << seen.code << " at " << seen.location;
}

template <class Action>
ErrorSeen errorOf(Action&& action) {
  try {
    action();
  } catch (const RunTimeError& error) {
    return {error.code(), error.location()};
  }
  return {};
}

}  // namespace callstats::testing

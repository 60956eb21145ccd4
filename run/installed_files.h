// The files of the install that a hint names: the command interpreter to set as COMSPEC and the
// example for rotating the caller log, found where the running program stands.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace callstats {

/// Files of the install, by their full paths; empty: not there.
struct InstalledFiles {
  /// callstats-shell beside the running program: every install (the package's /usr/bin, a
  /// `cmake --install` prefix) and the build folder put both programs in one folder, while the
  /// prefix a package or an install goes to is chosen after the program is compiled.
  std::string shell;
  /// The logrotate example in the documentation folder of the program's own prefix.
  std::string logrotateExample;
};

/// The files of the install for the program at `programPath` (a full path), each only when
/// `isFile` says that a regular file is there.
InstalledFiles installedFilesBeside(std::string_view programPath,
                                    const std::function<bool(const std::string&)>& isFile);

/// Where the package puts the logrotate example (the hint names it when the program finds none
/// of its own).
extern const std::string_view kPackagedLogrotateExample;

/// The files beside the running program (the system's own calls; in installed_files_posix.cpp
/// and installed_files_win32.cpp).
InstalledFiles installedFiles();

}  // namespace callstats

/*
 * Derives from the running program's path where the command interpreter and the logrotate example
 * of the same install would stand, and keeps each path only if the caller's isFile confirms it.
 * Paths are put together purely as text, so isFile is the one place where the disk may be
 * consulted. The examples' folder is fixed at compile time relative to the program's folder;
 * without it no example is looked for.
 */
#include "run/installed_files.h"

#include "textio/core/system_facts.h"

namespace callstats {

namespace {

#ifdef CALLSTATS_EXAMPLES_FROM_PROGRAM
// The examples' folder from the programs' folder, as the install lays them out
// ("../share/doc/callstats/examples").
constexpr std::string_view kExamplesFromProgram = CALLSTATS_EXAMPLES_FROM_PROGRAM;
#else
constexpr std::string_view kExamplesFromProgram = {};  // an install without the example
#endif

/// `folder` with `relative` ("../x/y") after it, each ".." taking the last name off.
std::string joined(std::string folder, std::string_view relative) {
  while (!relative.empty()) {
    const std::size_t slash = relative.find('/');
    const std::string_view part = relative.substr(0, slash);
    relative = slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
    if (part == "..") {
      const std::size_t last = folder.find_last_of(host::kFolderSeparators);
      // A separator at index 0 is the root and stays: "/usr/bin" becomes "/usr", but "/usr"
      // becomes "/". Without a separator, npos + 1 wraps to 0 and the folder becomes empty.
      folder.resize(last == std::string::npos || last == 0 ? std::min<std::size_t>(last + 1, 1)
                                                           : last);
    } else if (!part.empty() && part != ".") {
      if (folder.empty() || host::kFolderSeparators.find(folder.back()) == std::string_view::npos) {
        folder.push_back(host::kFolderSeparator);
      }
      folder.append(part);
    }
  }
  return folder;
}

}  // namespace

#ifdef CALLSTATS_PACKAGED_EXAMPLES
const std::string_view kPackagedLogrotateExample =
    CALLSTATS_PACKAGED_EXAMPLES "/callstats.logrotate";
#else
const std::string_view kPackagedLogrotateExample = {};
#endif

InstalledFiles installedFilesBeside(std::string_view programPath,
                                    const std::function<bool(const std::string&)>& isFile) {
  InstalledFiles files;
  const std::size_t last = programPath.find_last_of(host::kFolderSeparators);
  // A path without a separator, such as the empty one of an unknown program, gives no folder to
  // search, so both files stay empty.
  if (last == std::string_view::npos) return files;
  const std::string folder(programPath.substr(0, last == 0 ? 1 : last));
  const std::string shell = joined(folder, host::kShellProgramName);
  if (isFile(shell)) files.shell = shell;
  if (!kExamplesFromProgram.empty()) {
    const std::string example = joined(joined(folder, kExamplesFromProgram), "callstats.logrotate");
    if (isFile(example)) files.logrotateExample = example;
  }
  return files;
}

}  // namespace callstats

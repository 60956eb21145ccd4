// The board check's questions to Windows (file attributes, the full path name), and the change
// of the current folder that -C asks for.
#pragma once

#include <string>

#include "textio/files/file_probe.h"

namespace callstats {

class WindowsFileProbe : public FileProbe {
 public:
  std::string currentFolder() override;
  PathFacts factsOf(const std::string& path) override;
  /// The full path (GetFullPathName: the current folder and drive filled in, "." and ".."
  /// resolved), for a file that exists or whose folder exists; empty otherwise.
  std::string realPath(const std::string& path) override;
  OsStatus probeCreate(const std::string& path) override;
  /// A program Windows starts: a file (not a folder) that exists and begins as a program does.
  OsStatus probeStart(const std::string& program) override;
  FileIdentity identityOf(const std::string& path) override;
};

/// Makes `folder` the current folder. A folder that does not exist, or a file in its place, is
/// path-not-found (76); one that may not be entered is access denied (75).
OsStatus changeCurrentFolder(const std::string& folder);

}  // namespace callstats

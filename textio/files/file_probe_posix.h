// The board check's questions to a POSIX system (stat, access, realpath), and the change of the
// current folder that -C asks for.
#pragma once

#include <string>

#include "textio/files/file_probe.h"

namespace callstats {

class PosixFileProbe : public FileProbe {
 public:
  std::string currentFolder() override;
  PathFacts factsOf(const std::string& path) override;
  std::string realPath(const std::string& path) override;
  OsStatus probeCreate(const std::string& path) override;
  OsStatus probeStart(const std::string& program) override;
  FileIdentity identityOf(const std::string& path) override;
};

/// Makes `folder` the current folder. A folder that does not exist, or a file on the way or in
/// its place, is path-not-found (76); one that may not be entered is access denied (75).
OsStatus changeCurrentFolder(const std::string& folder);

}  // namespace callstats

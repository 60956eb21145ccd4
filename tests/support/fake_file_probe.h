// Test support: a FileProbe whose answers a test sets, for the board check and the rule that
// keeps an output off the files the run needs.
#pragma once

#include <map>
#include <string>

#include "textio/files/file_probe.h"

namespace callstats::testing {

class FakeFileProbe : public FileProbe {
 public:
  /// The current folder; a relative path's future path is this folder, "/" and the path.
  std::string folder = "/board";
  /// What each path names; a path not listed is missing, its folder there.
  std::map<std::string, PathFacts> facts;
  /// The identity of each existing path (links: two paths with the same identity). A path
  /// listed here exists.
  std::map<std::string, FileIdentity> identities;
  /// What creating or starting a path gives; not listed: it works.
  std::map<std::string, OsStatus> createStatus, startStatus;

  std::string currentFolder() override { return folder; }
  PathFacts factsOf(const std::string& path) override;
  std::string realPath(const std::string& path) override;
  OsStatus probeCreate(const std::string& path) override;
  OsStatus probeStart(const std::string& program) override;
  FileIdentity identityOf(const std::string& path) override;

  /// Makes `path` an existing regular file with the file number `number`; paths given the same
  /// number are links to one file.
  void addFile(const std::string& path, uint64_t number);
};

}  // namespace callstats::testing

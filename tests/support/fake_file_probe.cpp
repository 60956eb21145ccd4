/*
 * Answers each probe from maps that the test fills, with a default for a path not listed, so no
 * real file is touched.
 */
#include "support/fake_file_probe.h"

namespace callstats::testing {

namespace {

template <typename Value>
Value valueOr(const std::map<std::string, Value>& values, const std::string& key, Value missing) {
  const auto found = values.find(key);
  return found == values.end() ? missing : found->second;
}

}  // namespace

PathFacts FakeFileProbe::factsOf(const std::string& path) { return valueOr(facts, path, {}); }

std::string FakeFileProbe::realPath(const std::string& path) {
  if (path.empty()) return {};
  // Joined as text: "out.txt" under /board gives "/board/out.txt", and ".." or a link is not
  // resolved.
  return path.front() == '/' ? path : folder + "/" + path;
}

OsStatus FakeFileProbe::probeCreate(const std::string& path) {
  return valueOr(createStatus, path, OsStatus::ok());
}

OsStatus FakeFileProbe::probeStart(const std::string& program) {
  return valueOr(startStatus, program, OsStatus::ok());
}

FileIdentity FakeFileProbe::identityOf(const std::string& path) {
  const auto found = identities.find(path);
  if (found != identities.end()) return found->second;
  FileIdentity missing;
  missing.futurePath = realPath(path);
  return missing;
}

void FakeFileProbe::addFile(const std::string& path, uint64_t number) {
  FileIdentity identity;
  identity.exists = true;
  // One device for all files, so the number alone tells whether two paths are the same file.
  identity.device = 1;
  identity.number = number;
  identities[path] = identity;
  // factsOf and identityOf read separate maps; both are set so that their answers agree.
  facts[path] = {PathKind::kRegular, 0};
}

}  // namespace callstats::testing

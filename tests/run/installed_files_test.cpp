// The files of the install that the hints name, found beside the running program.
#include "run/installed_files.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace callstats {
namespace {

// The program's own path is the only clue: callstats-shell is looked for in the same folder and
// the example one level up from bin, so /opt/cs/bin/callstats leads to
// /opt/cs/share/doc/callstats/examples. A path is handed on only if its file is there; otherwise
// it stays empty.
TEST(InstalledFilesTest, FoundBesideTheProgramOnlyWhereTheyAre) {
#ifdef _WIN32
  // The zip: both programs in one folder, and no logrotate example on Windows.
  const std::string program = "C:\\callstats\\callstats.exe";
  const std::string shell = "C:\\callstats\\callstats-shell.exe";
  const std::string example;
  const std::string rootProgram = "C:\\callstats.exe";
  const std::string rootShell = "C:\\callstats-shell.exe";
#else
  const std::string program = "/opt/cs/bin/callstats";
  const std::string shell = "/opt/cs/bin/callstats-shell";
  const std::string example = "/opt/cs/share/doc/callstats/examples/callstats.logrotate";
  // A program in the root folder must lead to /callstats-shell, with one slash and not two.
  const std::string rootProgram = "/callstats";
  const std::string rootShell = "/callstats-shell";
#endif
  struct Case {
    const char* situation;
    std::string programPath;
    std::set<std::string> files;
    InstalledFiles found;
  };
  const Case cases[] = {
      {"an install", program, {program, shell, example}, {shell, example}},
      {"a build folder: no examples beside it", program, {program, shell}, {shell, {}}},
      {"no callstats-shell beside it", program, {program, example}, {{}, example}},
      {"in the root folder", rootProgram, {rootProgram, rootShell}, {rootShell, {}}},
      {"the system does not say where", "", {shell, example}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.situation);
    // The lambda answers from the case's own set, so the disk plays no part. With an empty program
    // path nothing is found, even though the set holds both files.
    const InstalledFiles found = installedFilesBeside(
        c.programPath, [&c](const std::string& path) { return c.files.count(path) != 0; });
    EXPECT_EQ(found.shell, c.found.shell);
    EXPECT_EQ(found.logrotateExample, c.found.logrotateExample);
  }
}

}  // namespace
}  // namespace callstats

// The console when standard output is not a terminal: W 80, cursor at row 1, column 1, plain
// lines at each hand-over, never an escape sequence.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/scratch_dir.h"
#include "terminal_support.h"

namespace callstats {
namespace {

using testing::ProgramRun;
using testing::runProgram;
using testing::ScratchDir;
using testing::writeBytes;

const std::string kDriver = CALLSTATS_CONSOLE_DRIVER;

TEST(TerminalPlainLogTest, LogShowsEachChangedRowOnceAtEachHandOver) {
  ScratchDir dir;
  const std::filesystem::path comspec = dir.path() / "cmd.sh";
  writeBytes(comspec, "#!/bin/sh\necho \"COMMAND $*\"\n");
  chmod(comspec.c_str(), 0755);
  const ProgramRun run = runProgram({kDriver, "scroll"}, "", -1,
                                    {"COMSPEC=" + comspec.string(), "PATH=/usr/bin:/bin"});
  EXPECT_EQ(run.status, 0);
  std::string expected;
  for (int line = 4; line <= 26; ++line) expected += "line " + std::to_string(line) + "\n";
  expected += "status row 25\n";  // the blank row 24 is not written
  expected += "COMMAND /C MARK\n";
  expected += "after\n";  // only row 24 changed after the command
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
}

TEST(TerminalPlainLogTest, CursorStartsAtRow1Column1) {
  ScratchDir dir;
  const ProgramRun run = runProgram({kDriver, "start"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "<here\n");
}

}  // namespace
}  // namespace callstats

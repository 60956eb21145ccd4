// callstats-shell, the interpreter COMSPEC names: CLS, TYPE, unknown commands, reading stdin.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "support/scratch_dir.h"
#include "terminal_support.h"

namespace callstats {
namespace {

using testing::ProgramRun;
using testing::runProgram;
using testing::ScratchDir;
using testing::writeBytes;

const std::string kShell = CALLSTATS_SHELL_BINARY;

class ShellInterpreterTest : public ::testing::Test {
 protected:
  ScratchDir dir;
};

TEST_F(ShellInterpreterTest, TypeShowsCp437AsUtf8UpToTheFirstByte26) {
  writeBytes(
      dir.path() / "BULLETIN.TXT",
      std::string("\xC9\xCD\xBB Calls\r\n\xBA\xDB\xB1\x01\x00\xBA\r\n\tend\a\r\n\x1Ahidden\r\n",
                  33));
  const ProgramRun run = runProgram({kShell, "/C", "TYPE bulletin.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // Line ends, tab and bell are passed on as the PC screen acts on them; every other code shows
  // its glyph.
  EXPECT_EQ(run.out, "╔═╗ Calls\r\n║█▒☺ ║\r\n\tend\a\r\n");
}

TEST_F(ShellInterpreterTest, TypeNameFollowsTheFileLayersRules) {
  std::filesystem::create_directory(dir.path() / "Bbs");
  writeBytes(dir.path() / "Bbs" / "Bull.txt", "found by any case\r\n");
  writeBytes(dir.path() / "PADDED.TXT", "trailing blanks are no part of the name\r\n");
  struct Case {
    std::string command;
    std::string out;
  };
  const Case cases[] = {
      {"TYPE bbs\\bull.TXT", "found by any case\r\n"},
      {"TYPE BBS/BULL.TXT", "found by any case\r\n"},
      {"type " + (dir.path() / "bbs" / "BULL.txt").string(), "found by any case\r\n"},
      {"TYPE padded.txt  ", "trailing blanks are no part of the name\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const ProgramRun run = runProgram({kShell, "/C", c.command});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.out);
  }
}

TEST_F(ShellInterpreterTest, FailuresGoToStandardErrorWithANonZeroStatus) {
  const std::string cases[] = {"TYPE NOFILE.TXT", "TYPE padded.txt", "TYPE", "DIR",
                               "DEL *.*",         "CLS now"};
  writeBytes(dir.path() / "PADDED.TXT  ", "x");
  for (const std::string& command : cases) {
    SCOPED_TRACE(command);
    const ProgramRun run = runProgram({kShell, "/C", command});
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err, "");
  }
  EXPECT_NE(runProgram({kShell, "/C", "TYPE nofile.txt"}).err.find("NOFILE.TXT"),
            std::string::npos);
  EXPECT_NE(runProgram({kShell, "/C", "FORMAT C:"}).err.find("FORMAT C:"), std::string::npos);
}

TEST_F(ShellInterpreterTest, ClsWritesNothingWhenOutputIsNotATerminal) {
  const ProgramRun run = runProgram({kShell, "/C", "CLS"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

TEST_F(ShellInterpreterTest, ClsClearsATerminal) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  const ProgramRun run = runProgram({kShell, "/C", "cls"}, "", slave);
  EXPECT_EQ(run.status, 0);
  char shown[64] = {};
  const ssize_t n = read(master, shown, sizeof shown);
  EXPECT_EQ(std::string(shown, n > 0 ? static_cast<std::size_t>(n) : 0), "\x1b[H\x1b[2J");
  close(slave);
  close(master);
}

TEST_F(ShellInterpreterTest, WithoutSlashCReadsCommandsUntilExitOrTheEnd) {
  writeBytes(dir.path() / "A.TXT", "first\r\n");
  writeBytes(dir.path() / "B.TXT", "second\r\n");
  ProgramRun run = runProgram({kShell}, "TYPE a.txt\nCLS\n  exit  \nTYPE b.txt\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "first\r\n");

  run = runProgram({kShell}, "TYPE B.TXT\r\nTYPE A.TXT");  // no EXIT, no last line end
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "second\r\nfirst\r\n");

  run = runProgram({kShell}, "TYPE A.TXT\nBOGUS\n");
  EXPECT_EQ(run.out, "first\r\n");
  EXPECT_NE(run.err.find("BOGUS"), std::string::npos);
  EXPECT_NE(run.status, 0);  // the last command failed
}

}  // namespace
}  // namespace callstats

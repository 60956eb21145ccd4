// callstats-shell.exe as the Windows programs start it: TYPE writes the file's code page 437
// bytes as they are, CLS writes nothing into a file, failures go to standard error with
// status 1, and a name beyond ASCII is found.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "job_support.h"

namespace callstats {
namespace {

using testing::readBytes;
using testing::ScratchDir;
using testing::writeBytes;

struct ShellRun {
  int status = -1;
  std::string out;
  std::string err;
};

class ShellWin32Test : public ::testing::Test {
 protected:
  /// callstats-shell.exe with `arguments` (a Windows command line's rest) in the scratch folder.
  ShellRun shell(const std::string& arguments) {
    ShellRun run;
    run.status = testing::runWindowsProgram(
        "\"" + std::string(CALLSTATS_SHELL_BINARY) + "\" " + arguments, dir.path(),
        testing::environmentWithComspec("-"), dir.path() / "out.txt", dir.path() / "err.txt");
    run.out = readBytes(dir.path() / "out.txt");
    run.err = readBytes(dir.path() / "err.txt");
    return run;
  }

  ScratchDir dir;
};

TEST_F(ShellWin32Test, TypeWritesTheBytesAsTheyAreUpToTheFirstByte26) {
  const std::string bulletin("\xDA\xC4\xBF\r\n\xB3\x01\x07\t\xDB\xB3\r\n\x00\x82\r\n", 16);
  writeBytes(dir.path() / "BULLETIN.TXT", bulletin + "\x1A" + "hidden\r\n");
  const ShellRun typed = shell("/C \"TYPE bulletin.txt  \"");
  EXPECT_EQ(typed.status, 0) << typed.err;
  EXPECT_EQ(typed.out, bulletin);
  EXPECT_EQ(typed.err, "");

  // The /C form's command split over several arguments is joined by blanks.
  EXPECT_EQ(shell("/C type BULLETIN.TXT").out, bulletin);
}

TEST_F(ShellWin32Test, ClsWritesNothingIntoAFileAndFailuresAreStatus1) {
  const ShellRun cls = shell("/C CLS");
  EXPECT_EQ(cls.status, 0);
  EXPECT_EQ(cls.out, "");

  const ShellRun missing = shell("/C \"TYPE NOFILE.TXT\"");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "callstats-shell: File not found - NOFILE.TXT\n");

  const ShellRun unknown = shell("/C DIR");
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err.rfind("callstats-shell: unknown command: DIR", 0), 0u) << unknown.err;
}

// A name beyond ASCII: the shell reads Windows' Unicode command line, turns it into code page
// 437 as the configuration's names are, and finds the file of that name.
TEST_F(ShellWin32Test, ANameBeyondAsciiIsFoundAsWindowsHasIt) {
  writeBytes(dir.path() / L"CAF\u00C9 \u00C5.TXT", "found\r\n");
  const ShellRun typed = shell("/C \"TYPE caf\u00e9 \u00e5.txt\"");
  EXPECT_EQ(typed.status, 0) << typed.err;
  EXPECT_EQ(typed.out, "found\r\n");
}

}  // namespace
}  // namespace callstats

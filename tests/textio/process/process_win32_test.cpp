// Starting the command interpreter on Windows: the command line as the child's C runtime splits
// it, the environment, and the errors of a start that fails.
#include "textio/process/process_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/recording_screen.h"
#include "support/scratch_dir.h"
#include "textio/core/locations.h"
#include "textio/process/command_shell.h"

namespace callstats {
namespace {

using testing::errorOf;
using testing::ErrorSeen;
using testing::readBytes;
using testing::ScratchDir;
using testing::writeBytes;

// Each test runs its own copy of the recorder program in a fresh scratch directory. A run adds its
// arguments to commands.txt there, one to a line, then the CALLSTATS_RECORD_ENTRY entry if the
// environment has it, then "--end--".
class ProcessTest : public ::testing::Test {
 protected:
  // The members, dir among them, are already constructed when this body runs, so recorder() can be
  // used here although dir is declared further down.
  ProcessTest() { std::filesystem::copy_file(CALLSTATS_RECORDER_PROGRAM, recorder()); }
  std::string recorder() const { return (dir.path() / "record.exe").string(); }
  std::string recorded() const { return readBytes(dir.path() / "commands.txt"); }

  ScratchDir dir;
  WindowsProcessLauncher launcher;
  // The console is built on the backend, so the backend has to come first.
  testing::RecordingBackend backend;
  Console console{backend, 80, {1, 1}};
};

TEST_F(ProcessTest, TheInterpreterGetsSlashCAndTheExactCommand) {
  CommandShell shell(console, launcher, {"COMSPEC=" + recorder()});
  // Nothing is interpreted on the way: blanks, quotes, backslashes and cmd.exe's own
  // characters reach the interpreter as the configuration has them.
  const std::string command = "TYPE C:\\MY BBS\\\"BULL\\\\ETIN\".TXT %PATH% & ^| \\  ";
  shell.runCommand(command, loc::kRunType);  // exit status 7 is not looked at
  EXPECT_EQ(recorded(), "/C\n" + command + "\n--end--\n");
  shell.runCommand("CLS", loc::kRunClear);
  // The record grows with each run, so the first command is expected again in front of the second.
  EXPECT_EQ(recorded(), "/C\n" + command + "\n--end--\n/C\nCLS\n--end--\n");
}

// Every argument comes back whole through CreateProcess and the child's parser.
TEST_F(ProcessTest, ArgumentsComeBackAsTheyWereGiven) {
  // The hard cases mix backslashes and quotes. In the seventh, the two backslashes before the
  // quote go out as five and the quote, and the last backslash is doubled because the closing
  // quote follows it.
  const std::vector<std::string> arguments = {"",
                                              " ",
                                              "\\",
                                              "\\\\",
                                              "\"",
                                              "\\\"",
                                              "a\\\\\"b c\\",
                                              "end\\",
                                              "two  blanks",
                                              "tab\t",
                                              "caf\x82 \xDB\xB1"};
  // The launcher is called directly, without CommandShell, so no "/C" comes before the arguments.
  ASSERT_EQ(launcher.runAndWait(recorder(), arguments, processEnvironment()), OsStatus::ok());
  std::string expected;
  // The empty argument adds a bare line end, so losing it on the way would show as a missing line.
  for (const std::string& argument : arguments) expected += argument + "\n";
  EXPECT_EQ(recorded(), expected + "--end--\n");
}

TEST_F(ProcessTest, TheChildGetsTheEnvironmentGiven) {
  std::vector<std::string> environment = processEnvironment();
  // Added to the program's own entries. The recorder reports this one name, which is why the tests
  // above, where it is not set, expect no such line.
  environment.push_back("CALLSTATS_RECORD_ENTRY=a b=c");
  ASSERT_EQ(launcher.runAndWait(recorder(), {"x"}, environment), OsStatus::ok());
  EXPECT_EQ(recorded(), "x\nCALLSTATS_RECORD_ENTRY=a b=c\n--end--\n");
}

TEST_F(ProcessTest, InterpreterThatCannotBeStarted) {
  writeBytes(dir.path() / "plain.txt", "not a program\r\n");
  std::filesystem::create_directory(dir.path() / "folder");
  struct Case {
    std::string comspec;
    int16_t code;
  };
  // A missing last part of the path and a missing directory give different codes. The text file
  // exists but is no executable image, and it is expected as the same refusal as the folder.
  const Case cases[] = {
      {(dir.path() / "missing.exe").string(), errc::kFileNotFound},
      {"missing-relative.exe", errc::kFileNotFound},
      {(dir.path() / "nodir" / "shell.exe").string(), errc::kPathNotFound},
      {(dir.path() / "plain.txt").string(), errc::kAccessRefused},
      {(dir.path() / "folder").string(), errc::kAccessRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comspec);
    CommandShell shell(console, launcher, {"COMSPEC=" + c.comspec});
    EXPECT_EQ(errorOf([&] { shell.runCommand("CLS", loc::kRunClear); }),
              (ErrorSeen{c.code, loc::kRunClear}));
  }
}

// Windows sets "ComSpec"; its names do not depend on case, so that entry is COMSPEC.
TEST(ProcessEnvironmentTest, ComSpecInAnyCaseIsGivenAsCOMSPEC) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"ComSpec", L"C:\\windows\\system32\\cmd.exe"));
  ASSERT_TRUE(SetEnvironmentVariableW(L"CALLSTATS_TEST_ENTRY", L"a b=c"));
  const std::vector<std::string> entries = processEnvironment();
  // The name must come out in capitals because the search for COMSPEC compares letters exactly: an
  // entry spelled "ComSpec=" would not be found and the command would fail with error 5.
  EXPECT_NE(std::find(entries.begin(), entries.end(), "COMSPEC=C:\\windows\\system32\\cmd.exe"),
            entries.end());
  EXPECT_NE(std::find(entries.begin(), entries.end(), "CALLSTATS_TEST_ENTRY=a b=c"), entries.end());
  EXPECT_EQ(comspecValue(entries), "C:\\windows\\system32\\cmd.exe");
  // A null value removes the variable, so later tests do not see it.
  SetEnvironmentVariableW(L"CALLSTATS_TEST_ENTRY", nullptr);
}

}  // namespace
}  // namespace callstats

/*
 * Starts real child processes through PosixProcessLauncher, directly or behind CommandShell, and
 * checks what they receive and which error a failed start gives. The children are small shell
 * scripts in a scratch directory that write what they see to files beside themselves. The tests
 * read those files once the launcher has returned, which relies on its waiting for the child's
 * end. Signal handling and environment entries belong to the whole test process, so a test that
 * changes them puts them back.
 */
#include "textio/process/process_posix.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "support/emulation.h"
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

// Writes an executable shell script.
std::string script(const std::filesystem::path& path, const std::string& body) {
  // The "#!" line lets the system start the file as a program by itself, without the launcher
  // naming a shell.
  writeBytes(path, "#!/bin/sh\n" + body);
  // Without the execute bits the start would be refused, as with plain.txt below.
  chmod(path.c_str(), 0755);
  return path.string();
}

class ProcessTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  PosixProcessLauncher launcher;
};

// Every argument on a line of its own, after the count: shows exactly what the program got.
constexpr const char* kRecordArguments =
    "out=\"$(dirname \"$0\")/seen\"\n"
    "echo \"$#\" > \"$out\"\n"
    "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"$out\"; done\n"
    "exit 7\n";

TEST_F(ProcessTest, RecordingInterpreterSeesSlashCAndTheExactCommand) {
  const std::string comspec = script(dir.path() / "record.sh", kRecordArguments);
  testing::RecordingBackend backend;
  Console console(backend, 80, {1, 1});
  CommandShell shell(console, launcher, {"COMSPEC=" + comspec});
  // Nothing in the text is interpreted: no shell stands between.
  const std::string command = "TYPE C:\\BBS\\$HOME `id`; echo \"x\" > y *  ";
  shell.runCommand(command, loc::kRunType);  // exit status 7 is not looked at
  // The count 2 shows that the command was not split at its blanks, and the brackets make its two
  // trailing blanks visible.
  EXPECT_EQ(readBytes(dir.path() / "seen"), "2\n[/C]\n[" + command + "]\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "y"));

  // The script's first write uses ">", which empties the file, so only this run's arguments are in
  // it.
  shell.runCommand("CLS", loc::kRunClear);
  EXPECT_EQ(readBytes(dir.path() / "seen"), "2\n[/C]\n[CLS]\n");
}

TEST_F(ProcessTest, ChildGetsTheEnvironmentAndDefaultSignalHandling) {
  // "$$" is the script's own process, so grep reads the signal state of the process that was
  // started and not its own. /proc ties this check to Linux.
  const std::string program = script(dir.path() / "env.sh",
                                     "echo \"$GREETING\" > \"$(dirname \"$0\")/env\"\n"
                                     "grep SigIgn /proc/$$/status > \"$(dirname \"$0\")/sig\"\n");
  // The waiting program ignores signals the child must not inherit ignored.
  struct sigaction ignore {};
  struct sigaction savedTerm {};
  ignore.sa_handler = SIG_IGN;
  // An ignored signal stays ignored across exec, while a handler is reset to the default. That is
  // why the launcher has to reset ignored signals itself.
  sigaction(SIGTERM, &ignore, &savedTerm);
  const OsStatus status = launcher.runAndWait(program, {}, {"GREETING=hello there"});
  // Restored before the checks, since a failing ASSERT leaves the test at once and later tests
  // would run with SIGTERM ignored.
  sigaction(SIGTERM, &savedTerm, nullptr);
  EXPECT_EQ(status, OsStatus::ok());
  EXPECT_EQ(readBytes(dir.path() / "env"), "hello there\n");
  // No standard signal (1 to 31) is ignored; the C library's own ones are not ours to reset.
  const std::string line = readBytes(dir.path() / "sig");
  ASSERT_EQ(line.substr(0, 8), "SigIgn:\t");
  // Bit n-1 stands for signal n, so the mask covers 1 to 31; an ignored SIGTERM (15) would show as
  // 0x4000.
  EXPECT_EQ(std::stoull(line.substr(8), nullptr, 16) & 0x7fffffffULL, 0u) << line;
}

int interrupts = 0;
void countInterrupt(int) { ++interrupts; }

TEST_F(ProcessTest, BreakKeyDuringTheCommandDoesNotReachTheProgram) {
  // $PPID is the test process, so the signal arrives while the launcher waits. The sleep keeps the
  // child alive until after that.
  const std::string program = script(dir.path() / "int.sh", "kill -INT $PPID\nsleep 0.2\n");
  struct sigaction count {};
  struct sigaction saved {};
  count.sa_handler = &countInterrupt;
  sigemptyset(&count.sa_mask);
  sigaction(SIGINT, &count, &saved);
  interrupts = 0;
  EXPECT_EQ(launcher.runAndWait(program, {}, {}), OsStatus::ok());
  EXPECT_EQ(interrupts, 0);
  // raise returns only after the handler has run, so the count can be read at once. It would stay
  // 0 if the launcher had left the signal ignored.
  raise(SIGINT);  // the program's own handling is back
  EXPECT_EQ(interrupts, 1);
  sigaction(SIGINT, &saved, nullptr);
}

TEST_F(ProcessTest, InterpreterThatCannotBeStarted) {
  if (testing::kSpawnFailuresUnseen) GTEST_SKIP() << "posix_spawn reports no failed start here";
  writeBytes(dir.path() / "plain.txt", "not a program\n");
  chmod((dir.path() / "plain.txt").c_str(), 0644);
  // Executable by its mode, but with neither a binary format nor a "#!" line: the start fails on
  // the format and not on the permission.
  writeBytes(dir.path() / "garbage", "\x01\x02\x03 no format\n");
  chmod((dir.path() / "garbage").c_str(), 0755);
  std::filesystem::create_directory(dir.path() / "folder");
  struct Case {
    std::string comspec;
    int16_t code;
  };
  // A missing file and a missing directory both give ENOENT, yet they are expected as different
  // codes, so the system's error alone does not decide the result.
  const Case cases[] = {
      {(dir.path() / "missing").string(), errc::kFileNotFound},
      {"missing-relative", errc::kFileNotFound},
      {"", errc::kFileNotFound},
      {(dir.path() / "nodir" / "shell").string(), errc::kPathNotFound},
      {(dir.path() / "plain.txt").string(), errc::kAccessRefused},
      {(dir.path() / "garbage").string(), errc::kAccessRefused},
      {(dir.path() / "folder").string(), errc::kAccessRefused},
  };
  testing::RecordingBackend backend;
  Console console(backend, 80, {1, 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comspec);
    // COMSPEC is present in every case, even if empty, so the error comes from the start and not
    // from the search for the entry.
    CommandShell shell(console, launcher, {"COMSPEC=" + c.comspec});
    EXPECT_EQ(errorOf([&] { shell.runCommand("CLS", loc::kRunClear); }),
              (ErrorSeen{c.code, loc::kRunClear}));
  }
}

TEST(ProcessEnvironmentTest, HoldsTheProgramsEntries) {
  setenv("CALLSTATS_TEST_ENTRY", "a b=c", 1);
  const std::vector<std::string> entries = processEnvironment();
  EXPECT_NE(std::find(entries.begin(), entries.end(), "CALLSTATS_TEST_ENTRY=a b=c"), entries.end());
  unsetenv("CALLSTATS_TEST_ENTRY");
}

}  // namespace
}  // namespace callstats

// The command line of both programs: --help, -h and --version answer and touch nothing else;
// any other argument is refused on standard error with status 2.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_dir.h"
#include "terminal_support.h"

namespace callstats {
namespace {

using testing::fileText;
using testing::ProgramRun;
using testing::runProgram;
using testing::ScratchDir;
using testing::writeBytes;

const std::string kCallstats = CALLSTATS_BINARY;
const std::string kShell = CALLSTATS_SHELL_BINARY;
const std::string kVersion = CALLSTATS_PROJECT_VERSION;

/// Every file of a folder with its bytes.
std::map<std::string, std::string> folderContents(const std::filesystem::path& dir) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    contents[entry.path().filename().string()] = fileText(entry.path());
  }
  return contents;
}

/// A board folder as the current folder, ready for a run, with a COMSPEC that leaves a mark
/// when it is started.
class CommandLineTest : public ::testing::Test {
 protected:
  CommandLineTest() {
    const std::filesystem::path examples = std::filesystem::path(CALLSTATS_SOURCE_DIR) / "examples";
    writeBytes(dir.path() / "CALLPLOT.CFG", fileText(examples / "CALLPLOT.CFG"));
    writeBytes(dir.path() / "CALLERS.LOG", fileText(examples / "CALLERS.LOG"));
    writeBytes(dir.path() / "SYSOP.RPT", "yesterday's report\r\n");
    writeBytes(dir.path() / "record.sh", "#!/bin/sh\necho \"$@\" >> COMSPEC-RAN\n");
    std::filesystem::permissions(dir.path() / "record.sh", std::filesystem::perms::owner_all);
    environment = {"COMSPEC=" + (dir.path() / "record.sh").string()};
  }

  ScratchDir dir;
  std::vector<std::string> environment;
};

TEST_F(CommandLineTest, HelpAndVersionAnswerOnStandardOutputAndRunNothing) {
  const std::map<std::string, std::string> before = folderContents(dir.path());
  struct Case {
    std::string program;
    std::string argument;
    std::string out;  // a part of the expected standard output, or all of it for --version
  };
  const Case cases[] = {
      {kCallstats, "--help", "callstats(1)"},
      {kCallstats, "-h", "callstats(1)"},
      {kCallstats, "--version", "callstats " + kVersion + "\n"},
      {kShell, "--help", "callstats-shell(1)"},
      {kShell, "-h", "callstats-shell(1)"},
      {kShell, "--version", "callstats-shell " + kVersion + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.argument);
    const ProgramRun run =
        runProgram({c.program, c.argument}, "TYPE CALLPLOT.CFG\n", -1, environment);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    if (c.argument == "--version") {
      EXPECT_EQ(run.out, c.out);
    } else {
      EXPECT_EQ(run.out.rfind("Usage: ", 0), 0u) << run.out;
      EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
      EXPECT_EQ(run.out.back(), '\n');
    }
    // No report written, no old one replaced, no command started, standard input not read.
    EXPECT_EQ(folderContents(dir.path()), before);
  }
}

TEST_F(CommandLineTest, AnyOtherArgumentIsRefusedWithOneLineAndStatus2) {
  const std::map<std::string, std::string> before = folderContents(dir.path());
  struct Case {
    std::vector<std::string> argv;
    std::string err;
  };
  const Case cases[] = {
      {{kCallstats, "--verbose"},
       "callstats: argument '--verbose' not understood; see 'callstats --help'\n"},
      {{kCallstats, "CALLPLOT.CFG"},
       "callstats: argument 'CALLPLOT.CFG' not understood; see 'callstats --help'\n"},
      {{kCallstats, "--help", "now"},
       "callstats: argument 'now' not understood; see 'callstats --help'\n"},
      // What is wrong with options that are understood: one given twice, two that do not go
      // together.
      {{kCallstats, "--json", "A.JSN", "--json", "B.JSN"},
       "callstats: option '--json' is given twice; see 'callstats --help'\n"},
      {{kCallstats, "-C", ".", "-C", "."},
       "callstats: option '-C' is given twice; see 'callstats --help'\n"},
      {{kCallstats, "--help", "--json", "X"},
       "callstats: options '--help' and '--json' do not go together; see 'callstats --help'\n"},
      {{kCallstats, "--version", "--check"},
       "callstats: options '--version' and '--check' do not go together; see "
       "'callstats --help'\n"},
      {{kCallstats, "/C", "CLS"},
       "callstats: argument '/C' not understood; see 'callstats --help'\n"},
      {{kCallstats, ""}, "callstats: argument '' not understood; see 'callstats --help'\n"},
      {{kShell, "/K", "CLS"},
       "callstats-shell: argument '/K' not understood; see 'callstats-shell --help'\n"},
      {{kShell, "TYPE", "CALLPLOT.CFG"},
       "callstats-shell: argument 'TYPE' not understood; see 'callstats-shell --help'\n"},
      {{kShell, "--version", "/C", "CLS"},
       "callstats-shell: argument '/C' not understood; see 'callstats-shell --help'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.argv));
    const ProgramRun run = runProgram(c.argv, "TYPE CALLPLOT.CFG\n", -1, environment);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(folderContents(dir.path()), before);
  }
}

TEST_F(CommandLineTest, TheShellsSlashCFormKeepsOptionSpellingsAsCommandText) {
  // COMSPEC hands over "/C" and the command text, whatever it is: "--help" there is a command
  // (an unknown one), not a request for the usage.
  ProgramRun run = runProgram({kShell, "/C", "--help"}, "", -1, environment);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("--help"), std::string::npos);

  run = runProgram({kShell, "/c", "type", "callplot.cfg"}, "", -1, environment);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, fileText(dir.path() / "CALLPLOT.CFG"));
}

TEST_F(CommandLineTest, OnATerminalTheAnswerIsAllThatIsShown) {
  // With a terminal as standard output a run would ask for the cursor, change modes and draw;
  // an answer writes its text and nothing else.
  struct Case {
    std::vector<std::string> argv;
    std::string shown;
  };
  const Case cases[] = {
      {{kCallstats, "--version"}, "callstats " + kVersion + "\r\n"},
      {{kCallstats, "--bogus"}, ""},
      {{kShell, "--version"}, "callstats-shell " + kVersion + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.argv));
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    // The terminal is read while the program runs, so a program that draws a whole screen
    // cannot block on a full terminal.
    std::string shown;
    std::atomic<bool> ended = false;
    std::thread reader([&] {
      pollfd ready{master, POLLIN, 0};
      char buffer[256];
      for (;;) {
        const bool last = ended;
        while (poll(&ready, 1, 100) == 1 && (ready.revents & POLLIN) != 0) {
          const ssize_t n = read(master, buffer, sizeof buffer);
          if (n <= 0) break;
          shown.append(buffer, static_cast<std::size_t>(n));
        }
        if (last) break;
      }
    });
    const ProgramRun run = runProgram(c.argv, "", slave, environment);
    ended = true;
    reader.join();
    EXPECT_EQ(run.status, c.shown.empty() ? 2 : 0);
    EXPECT_EQ(shown, c.shown);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "COMSPEC-RAN"));
    close(slave);
    close(master);
  }
}

TEST(ManualPagesTest, BothPagesCarryTheBuildsVersion) {
  for (const std::string page : {"callstats.1", "callstats-shell.1"}) {
    SCOPED_TRACE(page);
    const std::string text = fileText(std::filesystem::path(CALLSTATS_MAN_DIR) / page);
    // The header line, behind the line that names the page's preprocessors ('\" t for tbl).
    const std::size_t start = text.rfind("'\\\" ", 0) == 0 ? text.find('\n') + 1 : 0;
    const std::string header = text.substr(start, text.find('\n', start) - start);
    EXPECT_EQ(header.rfind(".TH ", 0), 0u) << header;
    EXPECT_NE(header.find("\"callstats " + kVersion + "\""), std::string::npos) << header;
    EXPECT_FALSE(std::regex_search(text, std::regex("@[A-Z_]+@")))
        << "a placeholder left in " << page;
    EXPECT_NE(text.find(".SH SEE ALSO"), std::string::npos);
  }
}

}  // namespace
}  // namespace callstats

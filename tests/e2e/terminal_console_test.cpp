// The console on a real terminal: a driver program in tmux at 80x25, the pane read back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/emulation.h"
#include "support/scratch_dir.h"
#include "terminal_support.h"

namespace callstats {
namespace {

using testing::readBytes;
using testing::ScratchDir;
using testing::shellQuoted;
using testing::TmuxSession;
using testing::writeBytes;

const std::string kDriver = CALLSTATS_CONSOLE_DRIVER;

class TerminalConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }

  // The pane runs `before`, the driver's scene and then waits, so the screen stays to be read.
  // SIGINT gets a handler in that shell (not an ignore, which the driver would inherit), so a
  // Ctrl+C does not end the waiting shell.
  std::string paneCommand(const std::string& scene, const std::string& comspec = "",
                          const std::string& before = "") {
    const std::string status = (dir.path() / "status").string();
    return "trap : INT; " + before +
           (comspec.empty() ? "" : "COMSPEC=" + shellQuoted(comspec) + " ") + shellQuoted(kDriver) +
           " " + scene + "; echo $? > " + shellQuoted(status) + "; sleep 30";
  }

  std::string script(const std::string& name, const std::string& body) {
    const std::filesystem::path path = dir.path() / name;
    writeBytes(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
    return path.string();
  }

  // Waits until the driver has ended, then a moment for tmux to take in the last output.
  void waitForEnd() {
    ASSERT_TRUE(TmuxSession::waitForFile(dir.path() / "status")) << "the driver did not end";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(readBytes(dir.path() / "status"), "0\n");
  }

  ScratchDir dir;
};

TEST_F(TerminalConsoleTest, ConsoleStartsWhereTheTerminalsCursorStands) {
  TmuxSession tmux("start", paneCommand("start", "", "printf 'one\\ntwo\\nthree'; "), dir.path());
  waitForEnd();
  const std::vector<std::string> rows = tmux.rows();
  EXPECT_EQ(rows[0], "one");
  EXPECT_EQ(rows[1], "two");
  EXPECT_EQ(rows[2], "three<here");
  EXPECT_EQ(tmux.cursor(), "3,11 shown");
}

TEST_F(TerminalConsoleTest, ScrollKeepsRow25AndACommandGetsTheWholeScreen) {
  // The command records its arguments, then goes two rows down from where it was given the
  // cursor and writes: with the whole screen as the scrolling region the second line feed, on
  // row 25, scrolls everything, row 25's text included.
  const std::string comspec =
      script("record.sh", "printf '[%s]' \"$@\" > " + shellQuoted((dir.path() / "seen").string()) +
                              "\nprintf '\\n\\nCMD OUTPUT'\n");
  TmuxSession tmux("scroll", paneCommand("scroll", comspec), dir.path());
  waitForEnd();
  EXPECT_EQ(readBytes(dir.path() / "seen"), "[/C][MARK]");
  std::vector<std::string> expected;
  for (int line = 5; line <= 26; ++line) expected.push_back("line " + std::to_string(line));
  expected.push_back("");               // the blank row 24 of the model, moved up by the command
  expected.push_back("afters row 25");  // the driver went on at its own cursor, row 24
  expected.push_back("CMD OUTPUT");
  EXPECT_EQ(tmux.rows(), expected);
  EXPECT_EQ(tmux.cursor(), "24,6 shown");
}

TEST_F(TerminalConsoleTest, ScrollBeforeAnyCommandLeavesRow25Alone) {
  // The same scene with a command that writes nothing: the program's own screen at the end.
  const std::string comspec = script("quiet.sh", "exit 0\n");
  TmuxSession tmux("quiet", paneCommand("scroll", comspec), dir.path());
  waitForEnd();
  const std::vector<std::string> rows = tmux.rows();
  EXPECT_EQ(rows[0], "line 4");  // lines 1 to 3 scrolled out of rows 1 to 24
  EXPECT_EQ(rows[22], "line 26");
  EXPECT_EQ(rows[23], "after");
  EXPECT_EQ(rows[24], "status row 25");
  EXPECT_EQ(tmux.cursor(), "24,6 shown");
}

TEST_F(TerminalConsoleTest, BreakKeyEndsTheCommandThenTheProgramAtItsNextText) {
  const std::filesystem::path waiting = dir.path() / "waiting";
  const std::filesystem::path go = dir.path() / "go";
  const std::string comspec =
      script("wait.sh", "touch " + shellQuoted(waiting.string()) + "\nwhile [ ! -f " +
                            shellQuoted(go.string()) + " ]; do sleep 0.05; done\ntouch " +
                            shellQuoted((dir.path() / "survived").string()) + "\n");
  TmuxSession tmux("break", paneCommand("break", comspec), dir.path());
  ASSERT_TRUE(TmuxSession::waitForFile(waiting));
  tmux.sendKeys("C-c");  // the command's: it ends the command, not the program
  const bool commandEnded = TmuxSession::waitForFile(dir.path() / "ticking");
  writeBytes(go, "");  // lets a command that was not ended go on
  ASSERT_TRUE(commandEnded || TmuxSession::waitForFile(dir.path() / "ticking"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "survived"));

  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  tmux.sendKeys("C-c");  // the program's: its next text ends it, with status 0 and no message
  waitForEnd();
  const std::vector<std::string> rows = tmux.rows();
  EXPECT_EQ(rows[0], "waiting for the command");
  EXPECT_EQ(rows[2], "after command");
  EXPECT_EQ(rows[4].substr(0, 5), "tick ");
  EXPECT_LT(rows[4].size(), 11u) << rows[4];  // "tick" and a number, no "^C" behind it
  EXPECT_EQ(rows[5], "");                     // the loop did not run out
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (row != 9) {
      EXPECT_EQ(rows[row].find("^C"), std::string::npos) << row + 1;
    }
  }
}

// SIGTERM, SIGHUP and SIGQUIT: the terminal is given back with the cursor shown at column 1 of the
// row below the console's text and cursor, not where the last output left it (where the shell's
// report would stand behind it) nor at the console's cursor (where it would stand in the text).
TEST_F(TerminalConsoleTest, EndBySignalLeavesTheShellsReportBelowTheConsolesText) {
  for (int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    // qemu-user writes its own line about a signal that dumps core onto the terminal.
    if (signal == SIGQUIT && testing::kEmulated) continue;
    ScratchDir own;
    const std::filesystem::path ready = own.path() / "ready";
    const std::filesystem::path ended = own.path() / "status";
    TmuxSession tmux("signal" + std::to_string(signal),
                     "ulimit -c 0; " + shellQuoted(kDriver) + " wait; echo $? > " +
                         shellQuoted(ended.string()) + "; sleep 30",
                     own.path());
    ASSERT_TRUE(TmuxSession::waitForFile(ready));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string pid = readBytes(ready);
    ASSERT_EQ(kill(std::stoi(pid), signal), 0);
    ASSERT_TRUE(TmuxSession::waitForFile(ended));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(readBytes(ended), std::to_string(128 + signal) + "\n");
    const std::vector<std::string> rows = tmux.rows();
    EXPECT_EQ(rows[0], "Processing CALLERS.LOG");
    // The shell's report of the signal ("Terminated", "Hangup", "Quit") starts at row 6, column
    // 1, below the last output; nothing stands behind it, nor at the console's cursor (row 3).
    EXPECT_EQ(rows[2], "");
    EXPECT_EQ(rows[4], "last output");
    ASSERT_FALSE(rows[5].empty()) << "no report of the signal";
    EXPECT_NE(rows[5][0], ' ') << rows[5];
  }
}

// An attribute that an earlier program left set does not colour the program's cells, and it is
// still reset when the shell writes after the program.
TEST_F(TerminalConsoleTest, AttributeLeftSetByAnEarlierProgramIsReset) {
  TmuxSession tmux("attr", paneCommand("attr", "", "printf '\\033[7;31m'; ") + "", dir.path());
  waitForEnd();
  const std::vector<std::string> rows = tmux.rows(true);
  EXPECT_EQ(rows[1], "plain");
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(rows[row - 1].find('\x1b'), std::string::npos) << row << ": " << rows[row - 1];
  }
}

// Progress written for about a second, so that the timer sends many frames of changed cells: the
// screen at the hand-over before a command and at the end is the model's, cell for cell.
TEST_F(TerminalConsoleTest, FramesShowTheModelAtTheHandOverAndAtTheEnd) {
  const std::string comspec =
      script("capture.sh", "tmux capture-pane -p -t \"$TMUX_PANE\" > " +
                               shellQuoted((dir.path() / "pane-1").string()) + "\n");
  const std::string status = (dir.path() / "status").string();
  TmuxSession tmux("frames",
                   "cd " + shellQuoted(dir.path().string()) +
                       " && COMSPEC=" + shellQuoted(comspec) + " " + shellQuoted(kDriver) +
                       " progress; echo $? > " + shellQuoted(status) + "; sleep 30",
                   dir.path());
  ASSERT_TRUE(TmuxSession::waitForFile(dir.path() / "status")) << "the driver did not end";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(readBytes(dir.path() / "status"), "0\n");
  const std::vector<std::string> atCommand =
      TmuxSession::paneRows(readBytes(dir.path() / "pane-1"));
  EXPECT_EQ(atCommand, TmuxSession::paneRows(readBytes(dir.path() / "model-1")));
  EXPECT_EQ(atCommand[2], "PROCESSING COMPLETE - CREATING BULLETIN");
  EXPECT_EQ(tmux.rows(), TmuxSession::paneRows(readBytes(dir.path() / "model-2")));
}

}  // namespace
}  // namespace callstats

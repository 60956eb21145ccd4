// The end of a real run after an error, on a terminal (tmux 80x25): the message starts on the
// row below the cursor and the cursor is shown right behind it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_dir.h"
#include "terminal_support.h"
#include "textio/core/locations.h"

namespace callstats {
namespace {

using testing::readBytes;
using testing::ScratchDir;
using testing::shellQuoted;
using testing::TmuxSession;
using testing::writeBytes;

// "Error", the code and " at pgm-ctr:" with the location, each number in its printed form.
std::string errorMessage(int code, Location location) {
  return "Error " + std::to_string(code) + "  at pgm-ctr: " + std::to_string(location) + " ";
}

class TerminalRunEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }

  // Runs the program in the board folder and waits until it has ended; its exit status is the
  // error's code. Standard error (the hint) goes to a file, so that the terminal shows the
  // program's screen alone.
  void run(const std::string& name, int16_t code) {
    const std::string command = "env -u COMSPEC " + shellQuoted(CALLSTATS_BINARY) + " 2> " +
                                shellQuoted((dir.path() / "hint").string()) + "; echo $? > " +
                                shellQuoted((dir.path() / "status").string()) + "; sleep 30";
    tmux = std::make_unique<TmuxSession>(name, command, dir.path());
    ASSERT_TRUE(TmuxSession::waitForFile(dir.path() / "status"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(readBytes(dir.path() / "status"), std::to_string(code) + "\n");
  }

  ScratchDir dir;
  std::unique_ptr<TmuxSession> tmux;
};

TEST_F(TerminalRunEndTest, MissingConfigurationShowsOnlyTheMessage) {
  run("noconfig", errc::kFileNotFound);
  const std::string message = errorMessage(errc::kFileNotFound, loc::kConfigOpen);
  const std::vector<std::string> rows = tmux->rows();
  EXPECT_EQ(rows[0], "");  // the line end before the message
  EXPECT_EQ(rows[1] + " ", message);
  for (int row = 3; row <= 25; ++row) EXPECT_EQ(rows[row - 1], "") << row;
  EXPECT_EQ(tmux->cursor(), "2," + std::to_string(message.size() + 1) + " shown");
  EXPECT_EQ(readBytes(dir.path() / "hint").rfind("callstats: CALLPLOT.CFG not found in ", 0), 0u);
}

TEST_F(TerminalRunEndTest, ErrorDuringTheScanStandsBelowTheProgress) {
  writeBytes(dir.path() / "CALLPLOT.CFG", "Board\r\nCALLERS.LOG\r\n2\r\nBULL.TXT\r\n");
  writeBytes(dir.path() / "CALLERS.LOG", "Ann Smith logged on, no line end");
  run("noend", errc::kInputPastEnd);
  const std::string message = errorMessage(errc::kInputPastEnd, loc::kLogRead);
  const std::vector<std::string> rows = tmux->rows();
  EXPECT_EQ(rows[0], "Processing CALLERS.LOG");
  EXPECT_EQ(rows[1], "");  // the cursor stood here: one empty row before the message
  EXPECT_EQ(rows[2] + " ", message);
  EXPECT_EQ(tmux->cursor(), "3," + std::to_string(message.size() + 1) + " shown");
}

// "KYBD:" as the caller log: the scan waits for keys; Ctrl+C ends the run at once, as any break
// ends it: status 0, no message, no reports.
class TerminalKeyboardBreakTest : public TerminalRunEndTest {
 protected:
  // Starts the run and waits until it shows that it reads the keyboard.
  void startReadingTheKeyboard(const std::string& name) {
    writeBytes(dir.path() / "CALLPLOT.CFG", "Board\r\nKYBD:\r\n2\r\nBULL.TXT\r\n");
    // The shell that waits for the run is not ended by the break key itself.
    const std::string command = "trap : INT; COMSPEC=/bin/true " + shellQuoted(CALLSTATS_BINARY) +
                                "; echo $? > " + shellQuoted((dir.path() / "status").string()) +
                                "; sleep 30";
    tmux = std::make_unique<TmuxSession>(name, command, dir.path());
    for (int i = 0; i < 200 && tmux->rows()[0] != "Processing KYBD:"; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(tmux->rows()[0], "Processing KYBD:");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }

  void expectBreakEnd() {
    ASSERT_TRUE(TmuxSession::waitForFile(dir.path() / "status")) << "the break did not end the run";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(readBytes(dir.path() / "status"), "0\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "SYSOP.RPT"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "BULL.TXT"));
    const std::vector<std::string> rows = tmux->rows();
    EXPECT_EQ(rows[0], "Processing KYBD:");
    for (int row = 2; row <= 25; ++row) EXPECT_EQ(rows[row - 1], "") << row;
  }
};

TEST_F(TerminalKeyboardBreakTest, BreakWhileTheReadWaitsEndsTheRun) {
  startReadingTheKeyboard("kybd");
  tmux->sendKeys("C-c");
  expectBreakEnd();
}

TEST_F(TerminalKeyboardBreakTest, BreakAfterATypedEntryEndsTheRunBeforeItsProgress) {
  startReadingTheKeyboard("kybdentry");
  std::string entry = "Ann Smith called at 14:05 on 03-11-91";
  entry.resize(10 + 42, ' ');
  tmux->sendKeys("-l " + shellQuoted(entry + "1 at 2400 baud"));
  tmux->sendKeys("Enter");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  tmux->sendKeys("C-c");
  expectBreakEnd();
}

TEST_F(TerminalKeyboardBreakTest, BreakInsideATypedLineEndsTheRun) {
  startReadingTheKeyboard("kybdpart");
  tmux->sendKeys("-l " + shellQuoted("Ann Smith called"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  tmux->sendKeys("C-c");
  expectBreakEnd();
}

}  // namespace
}  // namespace callstats

// A whole run on the example board, the bulletin typed by callstats-shell, on terminals whose
// locale is not UTF-8: no byte that such a terminal takes as a C1 control code reaches it, and the
// final screen shows the ASCII stand-ins (or the Latin-1 letters) in the bulletin's columns.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/emulation.h"
#include "support/scratch_dir.h"
#include "terminal_support.h"

namespace callstats {
namespace {

using testing::ProgramRun;
using testing::readBytes;
using testing::runOnPty;
using testing::ScratchDir;
using testing::shellQuoted;
using testing::TmuxSession;
using testing::writeBytes;

const std::filesystem::path kExamples = std::filesystem::path(CALLSTATS_SOURCE_DIR) / "examples";

class TerminalCharsetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(kExamples / "CALLPLOT.CFG", dir.path() / "CALLPLOT.CFG");
    std::filesystem::copy(kExamples / "CALLERS.LOG", dir.path() / "CALLERS.LOG");
  }

  // The run on a pty, in the board folder, with `locale` as LC_ALL.
  ProgramRun runWithLocale(const std::string& locale) {
    const std::string command =
        "cd " + shellQuoted(dir.path().string()) + " && exec " + shellQuoted(CALLSTATS_BINARY);
    return runOnPty({"/bin/sh", "-c", command},
                    {"LC_ALL=" + locale, "TERM=xterm", "PATH=/usr/bin:/bin",
                     std::string("COMSPEC=") + CALLSTATS_SHELL_BINARY});
  }

  static std::size_t countBytes(const std::string& bytes, int from, int to) {
    std::size_t n = 0;
    for (const char c : bytes) {
      const int b = static_cast<unsigned char>(c);
      if (b >= from && b <= to) ++n;
    }
    return n;
  }

  ScratchDir dir;
};

TEST_F(TerminalCharsetTest, AsciiLocaleGetsOnlyAsciiAndTheFilesStayCodePage437) {
  const ProgramRun utf8 = runWithLocale("C.UTF-8");
  ASSERT_EQ(utf8.status, 0);
  const std::string bulletin = readBytes(dir.path() / "BULLETIN.TXT");
  EXPECT_NE(utf8.out.find("█"), std::string::npos);
  EXPECT_GT(countBytes(utf8.out, 0x80, 0x9F), 0u) << "UTF-8 glyphs hold such bytes";

  const ProgramRun ascii = runWithLocale("C");
  EXPECT_EQ(ascii.status, 0);
  EXPECT_EQ(countBytes(ascii.out, 0x80, 0xFF), 0u);
  EXPECT_NE(ascii.out.find("+---"), std::string::npos);
  EXPECT_NE(ascii.out.find("| #"), std::string::npos);
  EXPECT_EQ(readBytes(dir.path() / "BULLETIN.TXT"), bulletin) << "the file is the same bytes";
}

TEST_F(TerminalCharsetTest, Latin1LocaleGetsNoC1ControlCodes) {
  if (testing::withoutConverters()) GTEST_SKIP() << testing::kNoConverters;
  const std::optional<std::string> latin1 = testing::installedLatin1Locale();
  if (!latin1) GTEST_SKIP() << "no Latin-1 locale installed (locale -a)";
  // A board name with letters Latin-1 has: they reach the terminal as its own bytes.
  writeBytes(dir.path() / "CALLPLOT.CFG",
             "Caf\x82 M\x81nchen\r\nCALLERS.LOG\r\n2\r\nBULLETIN.TXT\r\n");
  const ProgramRun run = runWithLocale(*latin1);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(countBytes(run.out, 0x80, 0x9F), 0u);
  EXPECT_NE(run.out.find("Graph for Caf\xE9 M\xFCnchen"), std::string::npos);
  EXPECT_NE(run.out.find("+---"), std::string::npos);
}

// The final screen of the run in tmux with the pane's locale C: the bulletin's rows in their
// columns, drawn with the stand-ins.
TEST_F(TerminalCharsetTest, FinalScreenShowsTheStandInsInTheBulletinsColumns) {
  if (!testing::tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession tmux("charset",
                   "env LC_ALL=C COMSPEC=" + shellQuoted(CALLSTATS_SHELL_BINARY) + " " +
                       shellQuoted(CALLSTATS_BINARY) + "; touch ended; sleep 30",
                   dir.path());
  ASSERT_TRUE(TmuxSession::waitForFile(dir.path() / "ended"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::vector<std::string> rows = tmux.rows();
  // Below the cleared first row, the bulletin: a blank line, the title, the top border (a
  // corner, 73 edges, a corner), the graph rows, the bottom border.
  EXPECT_EQ(rows[2].rfind("     Call Statistics Graph for Harbor Light BBS", 0), 0u) << rows[2];
  EXPECT_EQ(rows[3], "   +" + std::string(73, '-') + "+");
  EXPECT_EQ(rows[4].substr(0, 4), "19 |");
  EXPECT_EQ(rows[19].substr(0, 4), "  0+");
  for (const std::string& row : rows) {
    for (const char c : row) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << row;
  }
}

}  // namespace
}  // namespace callstats

// callstats-shell, the interpreter COMSPEC names: CLS, TYPE, unknown commands, reading stdin.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "support/emulation.h"
#include "support/scratch_dir.h"
#include "terminal_support.h"

namespace callstats {
namespace {

using testing::ProgramRun;
using testing::readBytes;
using testing::runOnPty;
using testing::runProgram;
using testing::ScratchDir;
using testing::writeBytes;

const std::string kShell = CALLSTATS_SHELL_BINARY;

// A bulletin with bars of each kind (shade, block) and single and double box lines.
std::string goldenBulletin() {
  return readBytes(std::string(CALLSTATS_SOURCE_DIR) +
                   "/tests/reports/golden/peak_100_bulletin.txt");
}

// The bulletin as a terminal without these glyphs shows it: the stand-ins of its box pieces,
// shade and block, one character each.
std::string withStandIns(const std::string& bulletin) {
  struct StandIn {
    unsigned char code;
    char shown;
  };
  constexpr StandIn kStandIns[] = {
      {0xB2, ':'},                                         // ▓
      {0xB3, '|'},                                         // │
      {0xC4, '-'}, {0xCD, '-'},                            // ─ ═
      {0xBE, '+'}, {0xBF, '+'}, {0xD4, '+'}, {0xDA, '+'},  // ╛ ┐ ╘ ┌
      {0xDB, '#'},                                         // █
  };
  std::string shown = bulletin;
  for (char& c : shown) {
    for (const StandIn& s : kStandIns) {
      if (static_cast<unsigned char>(c) == s.code) c = s.shown;
    }
  }
  return shown;
}

bool hasByteFrom0x80(const std::string& bytes) {
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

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

TEST_F(ShellInterpreterTest, ClsSendsNothingToADumbTerminal) {
  struct Case {
    std::vector<std::string> environment;
    std::string shown;
  };
  const Case cases[] = {
      {{"TERM=dumb"}, ""},
      {{"TERM=xterm-256color"}, "\x1b[H\x1b[2J"},
      {{"LC_ALL=C"}, "\x1b[H\x1b[2J"},  // no TERM at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment.front());
    const ProgramRun run = runOnPty({kShell, "/C", "CLS"}, c.environment);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.shown);
  }
}

// On a terminal TYPE writes what the locale's character set can show; in a file it is UTF-8.
TEST_F(ShellInterpreterTest, TypeOnATerminalUsesItsCharacterSet) {
  const std::string bulletin = goldenBulletin();
  ASSERT_GT(bulletin.size(), 1000u);
  writeBytes(dir.path() / "BULLETIN.TXT", bulletin);
  const std::vector<std::string> type = {kShell, "/C", "TYPE bulletin.txt"};

  const ProgramRun asFile = runProgram(type, "", -1, {"LC_ALL=C"});
  EXPECT_EQ(asFile.status, 0);
  EXPECT_NE(asFile.out.find("█"), std::string::npos);
  EXPECT_NE(asFile.out.find("╘═"), std::string::npos);

  const ProgramRun utf8 = runOnPty(type, {"LC_ALL=C.UTF-8", "TERM=xterm"});
  EXPECT_EQ(utf8.status, 0);
  EXPECT_EQ(utf8.out, asFile.out);  // exactly the bytes of a log

  const ProgramRun ascii = runOnPty(type, {"LC_ALL=C", "TERM=xterm"});
  EXPECT_EQ(ascii.status, 0);
  EXPECT_FALSE(hasByteFrom0x80(ascii.out));
  EXPECT_EQ(ascii.out, withStandIns(bulletin));
  EXPECT_NE(ascii.out.find('#'), std::string::npos);

  // LANG counts when LC_ALL is not set.
  EXPECT_EQ(runOnPty(type, {"LANG=C.UTF-8"}).out, asFile.out);
}

TEST_F(ShellInterpreterTest, TypeOnALatin1TerminalUsesItsLetters) {
  if (testing::withoutConverters()) GTEST_SKIP() << testing::kNoConverters;
  const std::optional<std::string> locale = testing::installedLatin1Locale();
  if (!locale) GTEST_SKIP() << "no Latin-1 locale installed (locale -a)";
  writeBytes(dir.path() / "BULLETIN.TXT", goldenBulletin());
  writeBytes(dir.path() / "CAFE.TXT", "Caf\x82 \x9A\xE1 \xDB\xB0 \xC9\xCD\xBB\r\n");
  const std::string environment = "LC_ALL=" + *locale;

  const ProgramRun cafe = runOnPty({kShell, "/C", "TYPE cafe.txt"}, {environment});
  EXPECT_EQ(cafe.status, 0);
  EXPECT_EQ(cafe.out, "Caf\xE9 \xDC\xDF #: +-+\r\n");
  // The bulletin holds nothing Latin-1 has: the same as in ASCII.
  const ProgramRun bulletin = runOnPty({kShell, "/C", "TYPE bulletin.txt"}, {environment});
  EXPECT_EQ(bulletin.out, withStandIns(goldenBulletin()));

  // In a file the locale does not count.
  EXPECT_EQ(runProgram({kShell, "/C", "TYPE cafe.txt"}, "", -1, {environment}).out,
            "Café Üß █░ ╔═╗\r\n");
}

// Standard input on a pipe, standard output on a terminal: the commands of a line-by-line run
// use the terminal's character set too, and no prompt is written.
TEST_F(ShellInterpreterTest, CommandsFromStandardInputTypeForTheTerminal) {
  writeBytes(dir.path() / "A.TXT", "\xDB\xB1\r\n");
  writeBytes(dir.path() / "CMDS.TXT", "TYPE a.txt\nTYPE a.txt\nEXIT\n");
  const ProgramRun run =
      runOnPty({"/bin/sh", "-c", "exec '" + kShell + "' < CMDS.TXT"}, {"LC_ALL=C"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "#:\r\n#:\r\n");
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

// Lines longer than any read and many lines across reads; the error line's exact text.
TEST_F(ShellInterpreterTest, StandardInputLinesOfAnyLength) {
  writeBytes(dir.path() / "A.TXT", "a\r\n");
  const std::string longName(10'000, 'x');
  std::string input = "BOGUS " + longName + "\r\n";
  for (int i = 0; i < 2'000; ++i) input += i % 2 == 0 ? "TYPE a.txt\n" : "\n";
  input += "TYPE \x01.TXT\nTYPE a.txt";
  const ProgramRun run = runProgram({kShell}, input);
  EXPECT_EQ(run.status, 0);
  std::string typed;
  for (int i = 0; i < 1'001; ++i) typed += "a\r\n";
  EXPECT_EQ(run.out, typed);
  EXPECT_EQ(run.err, "callstats-shell: unknown command: BOGUS " + longName +
                         " (this interpreter knows CLS, TYPE name and EXIT)\n"
                         "callstats-shell: File not found - \x01.TXT\n");
}

}  // namespace
}  // namespace callstats

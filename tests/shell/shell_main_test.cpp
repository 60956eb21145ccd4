/*
 * Drives runShell against an in-memory system and compares a transcript and the exit status with
 * the expected ones. FakeShellSystem gives out its input string through readInput, two small files
 * through FakeFileSystem, and a RecordedOutput that gathers everything written into one string.
 * With arguments the command comes from them; with none, the lines of standard input run until
 * EXIT or the end. Each case builds a fresh system, so no read position or transcript carries
 * over.
 */
#include "shell/shell_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "support/fake_file_system.h"

namespace callstats {
namespace {

/// Standard output and standard error in one string, each message as "[error: ...]", so that
/// the order of prompts, output and messages shows.
class RecordedOutput : public ShellOutput {
 public:
  std::string seen;
  void out(std::string_view bytes) override { seen.append(bytes); }
  void error(std::string_view message) override {
    seen.append("[error: ").append(message).append("]");
  }
  bool canClearScreen() const override { return false; }
  const GlyphSet& typedGlyphs() override { return GlyphSet::utf8(); }
  bool typesBytesAsIs() const override { return true; }
};

/// A system whose standard input is a string, given at most three bytes a read.
class FakeShellSystem : public ShellSystem {
 public:
  FakeShellSystem(std::string input, bool interactive)
      : input_(std::move(input)), interactive_(interactive) {
    files_.files["A.TXT"] = "ay";
    files_.files["B.TXT"] = "bee";
  }
  FileSystem& files() override { return files_; }
  ShellOutput& output() override { return output_; }
  bool inputIsInteractive() override { return interactive_; }
  std::size_t readInput(char* buffer, std::size_t capacity) override {
    // The least of the caller's room, the bytes left and three, so a line arrives in pieces: "TYPE
    // A.TXT\n" alone comes as 3, 3, 3 and 2 bytes. With nothing left the read gives 0, which is
    // the end of the input.
    const std::size_t n = std::min({capacity, input_.size() - at_, std::size_t{3}});
    std::memcpy(buffer, input_.data() + at_, n);
    at_ += n;
    return n;
  }
  std::string currentFolder() override { return "C:\\BBS"; }
  const std::string& seen() const { return output_.seen; }

 private:
  testing::FakeFileSystem files_;
  RecordedOutput output_;
  std::string input_;
  // The next byte of input_ to give. It never passes the size, so the subtraction in readInput
  // cannot wrap.
  std::size_t at_ = 0;
  bool interactive_;
};

TEST(ShellMainTest, TheSlashCFormRunsTheCommandBehindIt) {
  struct Case {
    std::vector<std::string> arguments;
    std::string seen;
    int status;
  };
  const Case cases[] = {
      {{"/C", "TYPE A.TXT"}, "ay", 0},
      {{"/c", "TYPE", "A.TXT"}, "ay", 0},  // split over arguments: joined by a blank
      {{"/C", "TYPE", "NONE.TXT"}, "[error: File not found - NONE.TXT]", 1},
      {{"/C", "EXIT"}, "", 0},
      {{"/C", "TYPE A.TXT", "EXTRA"}, "[error: File not found - A.TXT EXTRA]", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    // Interactive, so that a turn to standard input would show as a prompt or as "bee" in the
    // transcript.
    FakeShellSystem system("TYPE B.TXT\n", true);  // standard input is not read
    EXPECT_EQ(runShell(c.arguments, system), c.status);
    EXPECT_EQ(system.seen(), c.seen);
  }
}

TEST(ShellMainTest, StandardInputRunsLineByLineUntilExitOrItsEnd) {
  struct Case {
    const char* situation;
    std::string input;
    bool interactive;
    std::string seen;
    // The status of the last command run, 0 when none ran. EXIT leaves it alone: a failed TYPE
    // before it still gives 1.
    int status;
  };
  const Case cases[] = {
      {"a prompt before each line and at the end", "TYPE A.TXT\nTYPE B.TXT\n", true,
       "C:\\BBS>ayC:\\BBS>beeC:\\BBS>", 0},
      {"no prompt when the input is not interactive", "TYPE A.TXT\nTYPE B.TXT\n", false, "aybee",
       0},
      {"a carriage return before the line feed is dropped", "TYPE A.TXT\r\nTYPE B.TXT\r\n", false,
       "aybee", 0},
      {"a last line without a line end still runs", "TYPE A.TXT\nTYPE B.TXT", false, "aybee", 0},
      {"the status is the last command's", "TYPE NONE.TXT\nTYPE A.TXT\n", false,
       "[error: File not found - NONE.TXT]ay", 0},
      {"a failure last gives 1", "TYPE A.TXT\nTYPE NONE.TXT\n", false,
       "ay[error: File not found - NONE.TXT]", 1},
      {"EXIT ends with the status before it", "TYPE NONE.TXT\nEXIT\nTYPE A.TXT\n", true,
       "C:\\BBS>[error: File not found - NONE.TXT]C:\\BBS>", 1},
      {"an empty input", "", true, "C:\\BBS>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.situation);
    FakeShellSystem system(c.input, c.interactive);
    EXPECT_EQ(runShell({}, system), c.status);
    EXPECT_EQ(system.seen(), c.seen);
  }
}

TEST(ShellMainTest, OnlyARunIsLeftToRunShell) {
  // No value means that the arguments ask for a run; a value is the status to end with instead,
  // here 2 for an option that is not understood.
  EXPECT_EQ(answerShellArguments({}), std::nullopt);
  EXPECT_EQ(answerShellArguments({"/C", "--help"}), std::nullopt);
  EXPECT_EQ(answerShellArguments({"--bogus"}), 2);
}

}  // namespace
}  // namespace callstats

/*
 * Tests the way from main's arguments to what the program answers. argumentsOf turns the count and
 * argv into strings, decideArguments maps those to one action plus the argument it did not
 * understand, and answerArguments turns that decision into output text, error text and an exit
 * status. The stages are tested apart, with decisions built by hand for the last one, so a failure
 * points at a single stage.
 */
#include "textio/core/program_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace callstats {
namespace {

TEST(ProgramArgumentsTest, OnlyTheExactOptionsAloneAreUnderstood) {
  struct Case {
    std::vector<std::string> arguments;
    ArgumentAction action;
    // Empty when nothing was refused, but also when the refused argument was itself empty, so only
    // the action tells {} from {""}.
    std::string notUnderstood;
  };
  const Case cases[] = {
      {{}, ArgumentAction::kRun, ""},
      {{"--help"}, ArgumentAction::kShowHelp, ""},
      {{"-h"}, ArgumentAction::kShowHelp, ""},
      {{"--version"}, ArgumentAction::kShowVersion, ""},
      // Near misses are refused, not guessed at.
      {{"--HELP"}, ArgumentAction::kRefuse, "--HELP"},
      {{"-H"}, ArgumentAction::kRefuse, "-H"},
      {{"--hel"}, ArgumentAction::kRefuse, "--hel"},
      {{"--help="}, ArgumentAction::kRefuse, "--help="},
      {{"-help"}, ArgumentAction::kRefuse, "-help"},
      {{"-v"}, ArgumentAction::kRefuse, "-v"},
      {{"-V"}, ArgumentAction::kRefuse, "-V"},
      {{"/?"}, ArgumentAction::kRefuse, "/?"},
      {{"--"}, ArgumentAction::kRefuse, "--"},
      {{""}, ArgumentAction::kRefuse, ""},
      {{" --help"}, ArgumentAction::kRefuse, " --help"},
      {{"CALLPLOT.CFG"}, ArgumentAction::kRefuse, "CALLPLOT.CFG"},
      // An option with anything behind it is refused at the first argument not understood.
      {{"--help", "--version"}, ArgumentAction::kRefuse, "--version"},
      {{"--version", "extra"}, ArgumentAction::kRefuse, "extra"},
      {{"-h", ""}, ArgumentAction::kRefuse, ""},
      {{"word", "--help"}, ArgumentAction::kRefuse, "word"},
  };
  for (const Case& c : cases) {
    // The printed list puts each string in quotes, so the cases {} and {""} can be told apart in a
    // failure.
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const ArgumentDecision decision = decideArguments(c.arguments);
    EXPECT_EQ(decision.action, c.action);
    EXPECT_EQ(decision.notUnderstood, c.notUnderstood);
  }
}

TEST(ProgramArgumentsTest, ArgumentsOfMainLeaveOutTheProgramName) {
  // The count decides how much is read, not the closing null: 4 gives three strings, with the
  // empty one kept and "x y" still whole, while 1 gives none although more follow.
  const char* const argv[] = {"callstats", "--help", "", "x y", nullptr};
  EXPECT_EQ(argumentsOf(4, argv), (std::vector<std::string>{"--help", "", "x y"}));
  EXPECT_EQ(argumentsOf(1, argv), std::vector<std::string>{});
  // An exec with no argv[0] at all.
  EXPECT_EQ(argumentsOf(0, argv), std::vector<std::string>{});
}

TEST(ProgramArgumentsTest, UsageAndVersionGoToStandardOutputWithStatus0) {
  const ArgumentAnswer usage =
      answerArguments({ArgumentAction::kShowHelp, {}}, "callstats", "Usage: text\n");
  EXPECT_EQ(usage.out, "Usage: text\n");
  EXPECT_EQ(usage.err, "");
  EXPECT_EQ(usage.status, 0);

  // Another program name than above shows that the line starts with the name passed in; the usage
  // text is passed as well but must not appear.
  const ArgumentAnswer version =
      answerArguments({ArgumentAction::kShowVersion, {}}, "callstats-shell", "Usage: text\n");
  EXPECT_EQ(version.out, "callstats-shell " + std::string(programVersion()) + "\n");
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(version.status, 0);
  // The expected line above is built from programVersion() itself, so an empty version would pass
  // there unnoticed.
  EXPECT_FALSE(programVersion().empty());
}

TEST(ProgramArgumentsTest, ARefusalIsOneLineOnStandardErrorPointingAtHelp) {
  struct Case {
    std::string argument;
    std::string err;
  };
  // A newline becomes the four characters \x0A, which keeps the answer on one line. Of the
  // sequence \x1b[2J only the escape byte is replaced; [2J stays as plain text.
  const Case cases[] = {
      {"--verbose", "callstats: argument '--verbose' not understood; see 'callstats --help'\n"},
      {"", "callstats: argument '' not understood; see 'callstats --help'\n"},
      // Control characters would break the line or drive the terminal: they are shown as codes.
      {"a\nb\r\x1b[2J\x7f",
       "callstats: argument 'a\\x0Ab\\x0D\\x1B[2J\\x7F' not understood; see "
       "'callstats --help'\n"},
      // Code page 437 or UTF-8 bytes stay as they are.
      {"\xc3\xa9t\xe9",
       "callstats: argument '\xc3\xa9t\xe9' not understood; see "
       "'callstats --help'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const ArgumentAnswer answer =
        answerArguments({ArgumentAction::kRefuse, c.argument}, "callstats", "Usage: text\n");
    EXPECT_EQ(answer.out, "");
    EXPECT_EQ(answer.err, c.err);
    EXPECT_EQ(answer.status, 2);
  }
}

TEST(ProgramArgumentsTest, RunningAnswersNothing) {
  // The empty braces leave the decision's members at their defaults, and the answer to that must
  // be silent with status 0.
  const ArgumentAnswer answer = answerArguments({}, "callstats", "Usage: text\n");
  EXPECT_EQ(answer.out, "");
  EXPECT_EQ(answer.err, "");
  EXPECT_EQ(answer.status, 0);
}

}  // namespace
}  // namespace callstats

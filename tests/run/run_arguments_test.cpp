/*
 * Checks how a list of command-line arguments becomes a decision, and how that decision becomes
 * the text and exit status given to the user. Tables of argument lists go through
 * decideRunArguments, whose result holds an action, a board folder, the run options and, for a
 * refusal, the offending argument with its reason. Where the wording matters, the decision is
 * passed on to answerArguments and the complete error line is compared. The tests touch no file or
 * folder, so the names and paths in them are plain strings that need not exist.
 */
#include "run/run_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textio/core/locations.h"

namespace callstats {
namespace {

// Rows that leave out the last field expect kNotUnderstood, and this holds for accepted rows too:
// a decision to run or check must still carry that value in its refusal field.
TEST(RunArgumentsTest, CallstatsTakesABoardFolderAndTheCheckInAnyOrder) {
  struct Case {
    std::vector<std::string> arguments;
    ArgumentAction action;
    std::string folder;         // for kRun and kCheck
    // Holds the option alone when the option is known but wrongly used, and the whole argument
    // when it is not recognised. So a repeated "--board=b" gives "--board", while "--check=yes"
    // stays "--check=yes", because --check takes no value.
    std::string notUnderstood;  // for kRefuse
    Refusal refusal = Refusal::kNotUnderstood;
  };
  const Case cases[] = {
      {{}, ArgumentAction::kRun, "", ""},
      {{"-C", "/srv/bbs"}, ArgumentAction::kRun, "/srv/bbs", ""},
      {{"--board", "bbs dir"}, ArgumentAction::kRun, "bbs dir", ""},
      {{"--board=/srv/bbs"}, ArgumentAction::kRun, "/srv/bbs", ""},
      {{"--check"}, ArgumentAction::kCheck, "", ""},
      {{"--check", "-C", "/srv/bbs"}, ArgumentAction::kCheck, "/srv/bbs", ""},
      {{"-C", "/srv/bbs", "--check"}, ArgumentAction::kCheck, "/srv/bbs", ""},
      // The standard options keep their rules: alone, or refused.
      {{"--help"}, ArgumentAction::kShowHelp, "", ""},
      {{"--version"}, ArgumentAction::kShowVersion, "", ""},
      {{"--version", "-C", "x"}, ArgumentAction::kRefuse, "", "-C", Refusal::kNotTogether},
      {{"-C", "x", "--help"}, ArgumentAction::kRefuse, "", "--help", Refusal::kNotTogether},
      // Each option once, whichever of its spellings; no folder given is refused, an empty one
      // too.
      {{"-C", "a", "-C", "b"}, ArgumentAction::kRefuse, "", "-C", Refusal::kGivenTwice},
      {{"-C", "a", "--board=b"}, ArgumentAction::kRefuse, "", "--board", Refusal::kGivenTwice},
      {{"--check", "--check"}, ArgumentAction::kRefuse, "", "--check", Refusal::kGivenTwice},
      {{"-C"}, ArgumentAction::kRefuse, "", "-C", Refusal::kNeedsValue},
      {{"--check", "--board"}, ArgumentAction::kRefuse, "", "--board", Refusal::kNeedsValue},
      {{"-C", ""}, ArgumentAction::kRefuse, "", "-C", Refusal::kNeedsValue},
      {{"--board="}, ArgumentAction::kRefuse, "", "--board", Refusal::kNeedsValue},
      // Near misses and leftovers.
      {{"-c", "/srv/bbs"}, ArgumentAction::kRefuse, "", "-c"},
      {{"-C/srv/bbs"}, ArgumentAction::kRefuse, "", "-C/srv/bbs"},
      {{"--check=yes"}, ArgumentAction::kRefuse, "", "--check=yes"},
      {{"-C", "/srv/bbs", "extra"}, ArgumentAction::kRefuse, "", "extra"},
      {{"CALLPLOT.CFG"}, ArgumentAction::kRefuse, "", "CALLPLOT.CFG"},
  };
  for (const Case& c : cases) {
    // The rows have no names, so the argument list itself identifies the failing one. The checks
    // below are EXPECTs, which let the remaining fields and rows run after a failure.
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const RunArgumentDecision decision = decideRunArguments(c.arguments);
    EXPECT_EQ(decision.action, c.action);
    EXPECT_EQ(decision.folder, c.folder);
    EXPECT_EQ(decision.notUnderstood, c.notUnderstood);
    EXPECT_EQ(decision.refusal, c.refusal);
  }
}

// Mixes both ways of giving a value, as the next argument and after "=", with a flag that takes
// none. The folder stands in the middle to show that it may come between run options.
TEST(RunArgumentsTest, RunOptionsEachOnceInAnyOrderAndLogAsOftenAsGiven) {
  RunOptions all;
  all.ansiFile = "B.ANS";
  all.asciiFile = "B.ASC";
  all.utf8File = "B.UTF";
  all.jsonFile = "T.JSN";
  all.svgFile = "C.SVG";
  // The order matters here: the two --log values are far apart on the command line and use
  // different forms, yet must be collected from left to right.
  all.extraLogs = {"NODE2.LOG", "NODE3.LOG"};
  all.noLocal = true;
  const RunArgumentDecision decision = decideRunArguments(
      {"--no-local", "--ansi", "B.ANS", "--ascii=B.ASC", "--log", "NODE2.LOG", "-C", "/srv/bbs",
       "--utf8", "B.UTF", "--json=T.JSN", "--svg", "C.SVG", "--log=NODE3.LOG"});
  EXPECT_EQ(decision.action, ArgumentAction::kRun);
  EXPECT_EQ(decision.folder, "/srv/bbs");
  EXPECT_EQ(decision.options, all);
  // A file name that looks like an option is a file name.
  EXPECT_EQ(decideRunArguments({"--svg", "--check"}).options.svgFile, "--check");
}

// A check has to know the same files as the run it stands for, so --check changes the action and
// leaves the options filled in.
TEST(RunArgumentsTest, TheCheckTakesTheRunsOptions) {
  const RunArgumentDecision decision = decideRunArguments(
      {"--check", "--log", "NODE2.LOG", "--json", "/srv/www/stats.json", "-C", "/srv/bbs"});
  EXPECT_EQ(decision.action, ArgumentAction::kCheck);
  EXPECT_EQ(decision.folder, "/srv/bbs");
  RunOptions expected;
  expected.extraLogs = {"NODE2.LOG"};
  expected.jsonFile = "/srv/www/stats.json";
  EXPECT_EQ(decision.options, expected);
  // With --check last, the options before it have already been taken in; the action must still
  // become kCheck and not stay kRun.
  EXPECT_EQ(decideRunArguments({"--no-local", "--utf8", "U", "--check"}).action,
            ArgumentAction::kCheck);
}

// The fields are set in the order svg, ansi, json, but the list must come back as ansi, json, svg,
// so the order belongs to outputFilesOf and not to the caller. The extra log is set to show that a
// file which is only read does not appear among the outputs.
TEST(RunArgumentsTest, TheOutputFilesAreListedInTheOrderTheRunWritesThem) {
  RunOptions options;
  options.svgFile = "c.svg";
  options.ansiFile = "b.ans";
  options.jsonFile = "t.json";
  options.extraLogs = {"NODE2.LOG"};
  std::vector<std::string> listed;
  for (const OutputFile& output : outputFilesOf(options)) {
    // Joins option, file and location into one string, so that a single comparison covers both the
    // order and the pairing. A file listed with another option's location would fail here.
    listed.push_back(std::string(output.option) + " " + *output.file + " at " +
                     std::to_string(output.createdAt));
  }
  EXPECT_EQ(listed, (std::vector<std::string>{"--ansi b.ans at " + std::to_string(loc::kAnsiOpen),
                                              "--json t.json at " + std::to_string(loc::kJsonOpen),
                                              "--svg c.svg at " + std::to_string(loc::kSvgOpen)}));
  EXPECT_TRUE(outputFilesOf(RunOptions{}).empty());
}

TEST(RunArgumentsTest, RunOptionsRefusedWithTheReason) {
  struct Case {
    std::vector<std::string> arguments;
    // Only the part that differs between rows. The program name in front and the pointer to --help
    // behind are the same for each refusal and are added at the comparison.
    std::string err;
  };
  const Case cases[] = {
      {{"--ansi"}, "option '--ansi' needs a file name"},
      {{"--json="}, "option '--json' needs a file name"},
      {{"--no-local", "--log"}, "option '--log' needs a file name"},
      {{"--ansis", "A"}, "argument '--ansis' not understood"},
      {{"--no-local=yes"}, "argument '--no-local=yes' not understood"},
      // An option taken once, given again: said so, whichever spelling came second.
      {{"--json", "A.JSN", "--json", "B.JSN"}, "option '--json' is given twice"},
      {{"--svg", "A", "--svg=B"}, "option '--svg' is given twice"},
      {{"--no-local", "--no-local"}, "option '--no-local' is given twice"},
      {{"-C", ".", "-C", "."}, "option '-C' is given twice"},
      {{"--board=.", "-C", "."}, "option '-C' is given twice"},
      {{"--help", "--help"}, "option '--help' is given twice"},
      {{"-h", "--help"}, "option '--help' is given twice"},
      // --help and --version stand alone: the two options are named, in the order given.
      {{"--help", "--json", "X"}, "options '--help' and '--json' do not go together"},
      {{"--json", "X", "-h"}, "options '--json' and '-h' do not go together"},
      {{"--version", "--check"}, "options '--version' and '--check' do not go together"},
      {{"--help", "--version"}, "options '--help' and '--version' do not go together"},
      {{"--check", "--no-local", "--version"},
       "options '--check' and '--version' do not go together"},
      // The first fault from the left is the one named.
      {{"--help", "word"}, "argument 'word' not understood"},
      {{"--json", "A", "--json", "B", "--help"}, "option '--json' is given twice"},
      {{"--version", "--json"}, "options '--version' and '--json' do not go together"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const RunArgumentDecision decision = decideRunArguments(c.arguments);
    // Checked apart from the text, since the message is built from the decision. In the row
    // "--version --json" two faults meet at --json, the clash and the absent file name, and the
    // clash is the one reported.
    EXPECT_EQ(decision.action, ArgumentAction::kRefuse);
    EXPECT_EQ(answerArguments(decision, "callstats", "").err,
              "callstats: " + c.err + "; see 'callstats --help'\n");
  }
}

TEST(RunArgumentsTest, TheDayOptions) {
  struct Case {
    std::vector<std::string> arguments;
    // Zero can serve as the mark for a refused row because it is itself outside the accepted range
    // of 1 to 3653, so no accepted row needs it.
    int16_t days;       // 0: refused
    std::string chart;  // --day-chart's file
  };
  const Case cases[] = {
      {{"--days", "7"}, 7, ""},
      {{"--days=1"}, 1, ""},
      {{"--days", "3653"}, 3653, ""},
      {{"--days", "0007", "--day-chart", "WEEK.BBS"}, 7, "WEEK.BBS"},
      {{"--days", "0"}, 0, ""},
      {{"--days", "3654"}, 0, ""},
      {{"--days", "99999"}, 0, ""},
      {{"--days", "-7"}, 0, ""},
      {{"--days", "+7"}, 0, ""},
      {{"--days", "7d"}, 0, ""},
      {{"--days", " 7"}, 0, ""},
      {{"--days", ""}, 0, ""},
      {{"--days"}, 0, ""},
      {{"--days="}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const RunArgumentDecision decision = decideRunArguments(c.arguments);
    // The refused rows share one message, whether the value is absent, empty, not made of digits
    // alone or out of range. "0007" is accepted as 7, so leading zeros do not count against a
    // value.
    if (c.days == 0) {
      EXPECT_EQ(decision.action, ArgumentAction::kRefuse);
      EXPECT_EQ(answerArguments(decision, "callstats", "").err,
                "callstats: option '--days' needs a number of days from 1 to 3653; see "
                "'callstats --help'\n");
      continue;
    }
    EXPECT_EQ(decision.action, ArgumentAction::kRun);
    EXPECT_EQ(decision.options.days, c.days);
    EXPECT_EQ(decision.options.dayChartFile, c.chart);
  }
  // The chart's forms take their own names; each option once; --check takes them to check.
  const RunOptions forms = decideRunArguments({"--day-ansi", "W.ANS", "--day-ascii=W.ASC",
                                               "--day-utf8", "W.UTF", "--day-chart", "W.BBS"})
                               .options;
  EXPECT_EQ(forms.dayAnsiFile, "W.ANS");
  EXPECT_EQ(forms.dayAsciiFile, "W.ASC");
  EXPECT_EQ(forms.dayUtf8File, "W.UTF");
  EXPECT_EQ(forms.dayChartFile, "W.BBS");
  // Asking for day charts does not set a number of days: the field stays 0, which here means that
  // --days was not given.
  EXPECT_EQ(forms.days, 0);
  const std::pair<std::vector<std::string>, std::string> refused[] = {
      {{"--days", "7", "--days", "7"}, "option '--days' is given twice"},
      {{"--day-chart"}, "option '--day-chart' needs a file name"},
      {{"--day-chart", "A", "--day-chart", "B"}, "option '--day-chart' is given twice"},
      {{"--days", "0", "--check"}, "option '--days' needs a number of days from 1 to 3653"},
  };
  for (const auto& [arguments, err] : refused) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    EXPECT_EQ(answerArguments(decideRunArguments(arguments), "callstats", "").err,
              "callstats: " + err + "; see 'callstats --help'\n");
  }
  // The day options must survive a check as the other run options do, with the number already
  // converted.
  const RunArgumentDecision checked =
      decideRunArguments({"--check", "--days", "7", "--day-utf8", "U"});
  EXPECT_EQ(checked.action, ArgumentAction::kCheck);
  EXPECT_EQ(checked.options.days, 7);
  EXPECT_EQ(checked.options.dayUtf8File, "U");
}

TEST(RunArgumentsTest, AFolderOptionWithoutItsFolderSaysSo) {
  // Not const, because the action is overwritten further down to reuse the same decision.
  RunArgumentDecision decision = decideRunArguments({"--check", "-C"});
  const ArgumentAnswer answer = answerArguments(decision, "callstats", "Usage: text\n");
  // The usage text is handed in but must not show up on a refusal; the user gets the one error
  // line and status 2.
  EXPECT_EQ(answer.out, "");
  EXPECT_EQ(answer.err,
            "callstats: option '-C' needs the board's folder; see 'callstats --help'\n");
  EXPECT_EQ(answer.status, 2);
  // The refusal reason and the option name are still in the decision from before. Status 0 shows
  // that the action alone settles the status, so leftover refusal details do no harm.
  decision.action = ArgumentAction::kCheck;
  EXPECT_EQ(answerArguments(decision, "callstats", "Usage: text\n").status, 0);
}

}  // namespace
}  // namespace callstats

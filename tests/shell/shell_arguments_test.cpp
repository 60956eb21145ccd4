/*
 * Runs decideShellArguments over a table of argument lists and compares both parts of each
 * decision, the action and the argument named as not understood. The table holds that no
 * arguments, or a first one of /C in either case, mean a run, that a help or version option on its
 * own is answered, and that the other lists are refused.
 */
#include "shell/shell_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace callstats {
namespace {

TEST(ShellArgumentsTest, TheSlashCFormAndStandardInputModeRunWhateverFollows) {
  struct Case {
    std::vector<std::string> arguments;
    ArgumentAction action;
    // Empty unless the action is kRefuse. It need not be the first argument: --help followed by /C
    // names /C, as the option stands only alone.
    std::string notUnderstood;
  };
  const Case cases[] = {
      {{}, ArgumentAction::kRun, ""},
      {{"/C", "CLS"}, ArgumentAction::kRun, ""},
      {{"/c", "TYPE", "BULLETIN.TXT"}, ArgumentAction::kRun, ""},
      {{"/C"}, ArgumentAction::kRun, ""},
      // Behind /C everything is the command text, an option's spelling included.
      {{"/C", "--help"}, ArgumentAction::kRun, ""},
      {{"/C", "--version"}, ArgumentAction::kRun, ""},
      {{"/C", "-h", "x"}, ArgumentAction::kRun, ""},
      {{"--help"}, ArgumentAction::kShowHelp, ""},
      {{"-h"}, ArgumentAction::kShowHelp, ""},
      {{"--version"}, ArgumentAction::kShowVersion, ""},
      // Not the /C form: refused, with a pointer at --help.
      {{"/K", "CLS"}, ArgumentAction::kRefuse, "/K"},
      {{"/CCLS"}, ArgumentAction::kRefuse, "/CCLS"},
      {{"-c", "CLS"}, ArgumentAction::kRefuse, "-c"},
      {{"CLS"}, ArgumentAction::kRefuse, "CLS"},
      {{"--help", "/C"}, ArgumentAction::kRefuse, "/C"},
      {{"--version", "/C", "CLS"}, ArgumentAction::kRefuse, "/C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const ArgumentDecision decision = decideShellArguments(c.arguments);
    EXPECT_EQ(decision.action, c.action);
    EXPECT_EQ(decision.notUnderstood, c.notUnderstood);
  }
}

}  // namespace
}  // namespace callstats

/*
 * Builds the help text of callstats-shell and sorts its command line into a run or an answer: the
 * /C form is settled here, any other list by decideArguments.
 */
#include "shell/shell_arguments.h"

#include "textio/core/system_facts.h"

namespace callstats {

std::string shellHelpText() {
  return std::string(
             "Usage: callstats-shell /C command\n"
             "       callstats-shell\n"
             "       callstats-shell --help | -h | --version\n"
             "\n"
             "The command interpreter that COMSPEC names for callstats. With /C it runs one "
             "command and\n"
             "ends; without arguments it reads commands from standard input, one per line, until "
             "EXIT.\n")
      .append(host::kShellHelpCommands)
      .append(
          "\n"
          "  --help, -h   show this text\n"
          "  --version    show the name and version\n"
          "\n")
      .append(host::kShellHelpReference);
}

bool isSlashC(const std::string& argument) { return argument == "/C" || argument == "/c"; }

ArgumentDecision decideShellArguments(const std::vector<std::string>& arguments) {
  // Tested before the general rules, so that "/C" followed by "--help" runs "--help" as a command;
  // only the first argument is looked at.
  if (!arguments.empty() && isSlashC(arguments.front())) return {};
  return decideArguments(arguments);
}

}  // namespace callstats

/*
 * Tests for the /C form before the general argument rules, so its command text is not taken for
 * options.
 */
#include "shell/shell_arguments.h"

namespace callstats {

bool isSlashC(const std::string& argument) { return argument == "/C" || argument == "/c"; }

ArgumentDecision decideShellArguments(const std::vector<std::string>& arguments) {
  if (!arguments.empty() && isSlashC(arguments.front())) return {};
  return decideArguments(arguments);
}

}  // namespace callstats

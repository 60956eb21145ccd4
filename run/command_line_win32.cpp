/*
 * Prefers the command line in code page 437; if that yields nothing, argumentsOf takes argv as it
 * is.
 */
#include "run/command_line.h"
#include "textio/core/program_arguments.h"
#include "textio/core/wide_text_win32.h"

namespace callstats {

std::vector<std::string> commandLineArguments(int argc, const char* const* argv) {
  std::optional<std::vector<std::string>> arguments = commandLineInCp437();
  return arguments ? std::move(*arguments) : argumentsOf(argc, argv);
}

}  // namespace callstats

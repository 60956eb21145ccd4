/*
 * Hands argc and argv to argumentsOf as they are, without conversion.
 */
#include "run/command_line.h"
#include "textio/core/program_arguments.h"

namespace callstats {

std::vector<std::string> commandLineArguments(int argc, const char* const* argv) {
  return argumentsOf(argc, argv);
}

}  // namespace callstats

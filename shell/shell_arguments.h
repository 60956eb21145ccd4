// What callstats-shell does with its command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "textio/core/program_arguments.h"

namespace callstats {

/// The --help text of callstats-shell (for --help and -h).
std::string shellHelpText();

/// The decision for callstats-shell's arguments (argv[0] not included). A first argument "/C"
/// or "/c" is the /C form, whatever follows it (COMSPEC passes "/C" and the command text, which
/// may be anything, "--help" included); no argument is the standard-input mode; both run. Any
/// other list follows decideArguments.
ArgumentDecision decideShellArguments(const std::vector<std::string>& arguments);

/// Whether `argument` is "/C" or "/c".
bool isSlashC(const std::string& argument);

}  // namespace callstats

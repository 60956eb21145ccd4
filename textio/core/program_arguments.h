// The command-line conventions both programs share: --help, -h, --version, the refusal of
// anything else and the answer to each. Decided from the arguments alone, before anything is
// read, written or shown.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace callstats {

/// The exit status after an argument that is not understood.
inline constexpr int kExitArgumentRefused = 2;

/// What a program does with its command line.
enum class ArgumentAction {
  kRun,          // the program's own work
  kShowHelp,     // --help or -h
  kShowVersion,  // --version
  kRefuse,       // anything else
  kCheck,        // callstats --check: the board's files looked at, nothing written or run
};

/// Why a command line is refused.
enum class Refusal : uint8_t {
  kNotUnderstood,  // an argument that is no option
  kNeedsValue,     // an option without its folder or file name
  kGivenTwice,     // an option that is taken once, given again
  kNotTogether,    // two options that do not go together
};

struct ArgumentDecision {
  ArgumentAction action = ArgumentAction::kRun;
  /// For kRefuse: the first argument that was not understood, or the option refused.
  std::string notUnderstood;
  Refusal refusal = Refusal::kNotUnderstood;
  /// For kNeedsValue: what the option needs ("a file name"); for kNotTogether: the option given
  /// before `notUnderstood` that it does not go with.
  std::string other = {};
};

/// The decision for a program that takes no arguments of its own (argv[0] not included): none
/// runs it; exactly "--help" or "-h" shows the usage, exactly "--version" the version; anything
/// else, a second argument behind one of these included, is refused.
ArgumentDecision decideArguments(const std::vector<std::string>& arguments);

/// The version of both programs, as the build names it ("1.0.0").
std::string_view programVersion();

/// What a program writes and the status it ends with, for any decision but kRun.
struct ArgumentAnswer {
  std::string out;  // for standard output
  std::string err;  // for standard error: at most one line
  int status = 0;
};

/// The answer of `program` (its name, e.g. "callstats") to `decision`: the help text as given,
/// "callstats 1.0.0" and a line end, or one line naming what was not understood (control
/// characters shown as \xHH, so it stays one line), the option that needs a folder or a file
/// name, the option given twice, or the two options that do not go together, and pointing at
/// --help, with status 2.
/// Nothing for kRun and kCheck.
ArgumentAnswer answerArguments(const ArgumentDecision& decision, std::string_view program,
                               std::string_view helpText);

/// The arguments of main() behind the program's name.
std::vector<std::string> argumentsOf(int argc, const char* const* argv);

/// Writes `answer` to `out` and `err` and gives its status. A write that fails is dropped, as
/// every write to the screen is.
int showArgumentAnswer(const ArgumentAnswer& answer, std::FILE* out, std::FILE* err);

}  // namespace callstats

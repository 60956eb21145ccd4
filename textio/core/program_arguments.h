// The command-line conventions of the two programs: --help, -h, --version, callstats' own
// options (one table in the .cpp lists them with what each takes), and the refusal of anything
// else. Decided from the arguments alone, before anything is read, written or shown.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "textio/core/run_time_error.h"

namespace callstats {

/// The exit status after an argument that is not understood.
inline constexpr int kExitArgumentRefused = 2;

/// What a program does with its command line.
enum class ArgumentAction {
  kRun,          // the program's own work
  kShowHelp,    // --help or -h
  kShowVersion,  // --version
  kRefuse,       // anything else
  kCheck,        // callstats --check: the board's files looked at, nothing written or run
};

/// What a run of callstats makes besides its two files, and how it counts: the options behind
/// the board's folder. Empty names and false: the run as without arguments.
struct RunOptions {
  /// --ansi, --ascii, --utf8, --json, --svg: the files to write after the bulletin.
  std::string ansiFile;
  std::string asciiFile;
  std::string utf8File;
  std::string jsonFile;
  std::string svgFile;
  /// --log, in the order given: caller logs read after the configured one.
  std::vector<std::string> extraLogs;
  /// --no-local: calls of the local speed class are left out of every count.
  bool noLocal = false;
  /// --days: every count takes only the entries dated within this many days up to the newest
  /// date of the logs (1 to 3653); 0: every entry.
  int16_t days = 0;
  /// --day-chart, --day-ansi, --day-ascii, --day-utf8: the calls per day as a bulletin, and its
  /// forms.
  std::string dayChartFile;
  std::string dayAnsiFile;
  std::string dayAsciiFile;
  std::string dayUtf8File;

  friend bool operator==(const RunOptions&, const RunOptions&) = default;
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
  /// For kRun and kCheck: the folder to work in (-C, --board); empty for the current folder.
  std::string folder = {};
  /// For kRun and kCheck: the output and counting options.
  RunOptions options = {};
  /// For kNeedsValue: what the option needs ("a file name"); for kNotTogether: the option given
  /// before `notUnderstood` that it does not go with.
  std::string other = {};
};

/// The decision for a program that takes no arguments of its own (argv[0] not included): none
/// runs it; exactly "--help" or "-h" shows the usage, exactly "--version" the version; anything
/// else, a second argument behind one of these included, is refused.
ArgumentDecision decideArguments(const std::vector<std::string>& arguments);

/// The decision for callstats (argv[0] not included), by the one table of its options:
/// "--help" or "-h" and "--version", each alone; "-C DIR", "--board DIR" or "--board=DIR" (run
/// in DIR as if started there; DIR must not be empty), "--check", "--ansi", "--ascii",
/// "--utf8", "--json" and "--svg", each with a file name (as "--ansi FILE" or "--ansi=FILE"),
/// "--no-local", each at most once and in any order, and "--log FILE" as often as wanted. The
/// first fault found from the left is refused: an argument not understood, an option without
/// its name, an option given twice, or two options that do not go together.
ArgumentDecision decideRunArguments(const std::vector<std::string>& arguments);

/// An output option of callstats and its file, as the command line gave it.
struct OutputFile {
  std::string_view option;  // "--json"
  const std::string* file;  // in the RunOptions it came from; never empty
  Location createdAt;       // where the run creates it
};

/// The output files of `options`, in the order the run writes them.
std::vector<OutputFile> outputFilesOf(const RunOptions& options);

/// The version of both programs, as the build names it ("1.0.0").
std::string_view programVersion();

/// What a program writes and the status it ends with, for any decision but kRun.
struct ArgumentAnswer {
  std::string out;  // for standard output
  std::string err;  // for standard error: at most one line
  int status = 0;
};

/// The answer of `program` (its name, e.g. "callstats") to `decision`: the usage text as given,
/// "callstats 1.0.0" and a line end, or one line naming what was not understood (control
/// characters shown as \xHH, so it stays one line), the option that needs a folder or a file
/// name, the option given twice, or the two options that do not go together, and pointing at
/// --help, with status 2.
/// Nothing for kRun and kCheck.
ArgumentAnswer answerArguments(const ArgumentDecision& decision, std::string_view program,
                               std::string_view usage);

/// The arguments of main() behind the program's name.
std::vector<std::string> argumentsOf(int argc, const char* const* argv);

/// Writes `answer` to `out` and `err` and gives its status. A write that fails is dropped, as
/// every write to the screen is.
int showArgumentAnswer(const ArgumentAnswer& answer, std::FILE* out, std::FILE* err);

}  // namespace callstats

// The command-line conventions of the two programs: --help, -h, --version, and the refusal of
// anything else. Decided from the arguments alone, before anything is read, written or shown.
#pragma once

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
  kShowUsage,    // --help or -h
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

struct ArgumentDecision {
  ArgumentAction action = ArgumentAction::kRun;
  /// For kRefuse: the first argument that was not understood, or the option whose folder is
  /// missing (`needsFolder`).
  std::string notUnderstood;
  bool needsFolder = false;
  /// For kRun and kCheck: the folder to work in (-C, --board); empty for the current folder.
  std::string folder = {};
  /// For kRun: the output and counting options.
  RunOptions options = {};
  /// For kRefuse: the option in `notUnderstood` lacks its file name, or is a run's option
  /// given with --check.
  bool needsFile = false;
  bool notWithCheck = false;
  /// For kRefuse: --days without a number of days from 1 to 3653.
  bool needsDays = false;
};

/// The decision for a program that takes no arguments of its own (argv[0] not included): none
/// runs it; exactly "--help" or "-h" shows the usage, exactly "--version" the version; anything
/// else, a second argument behind one of these included, is refused.
ArgumentDecision decideArguments(const std::vector<std::string>& arguments);

/// The decision for callstats (argv[0] not included): as decideArguments, and besides these
/// options, each at most once and in any order: "-C DIR", "--board DIR" or "--board=DIR" (run
/// in DIR as if started there; DIR must not be empty) and "--check"; for a run also "--ansi",
/// "--ascii", "--utf8", "--json" and "--svg", each with a file name (as "--ansi FILE" or
/// "--ansi=FILE"), "--log FILE" as often as wanted, and "--no-local". A folder or file option
/// without its name is refused as needing one; a run's option beside --check is refused.
ArgumentDecision decideRunArguments(const std::vector<std::string>& arguments);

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
/// name, or the option that does not go with --check, and pointing at --help, with status 2.
/// Nothing for kRun and kCheck.
ArgumentAnswer answerArguments(const ArgumentDecision& decision, std::string_view program,
                               std::string_view usage);

/// The arguments of main() behind the program's name.
std::vector<std::string> argumentsOf(int argc, const char* const* argv);

/// Writes `answer` to `out` and `err` and gives its status. A write that fails is dropped, as
/// every write to the screen is.
int showArgumentAnswer(const ArgumentAnswer& answer, std::FILE* out, std::FILE* err);

}  // namespace callstats

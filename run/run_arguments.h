// The command line of callstats: the board's folder, --check and the run's options, by the one
// table of its options (in the .cpp, with what each takes), besides --help and --version.
// Decided from the arguments alone, before anything is read, written or shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "textio/core/program_arguments.h"
#include "textio/core/run_time_error.h"

namespace callstats {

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

/// The decision on callstats' command line.
struct RunArgumentDecision : ArgumentDecision {
  /// For kRun and kCheck: the folder to work in (-C, --board); empty for the current folder.
  std::string folder = {};
  /// For kRun and kCheck: the output and counting options.
  RunOptions options = {};
};

/// The decision for callstats (argv[0] not included), by the one table of its options:
/// "--help" or "-h" and "--version", each alone; "-C DIR", "--board DIR" or "--board=DIR" (run
/// in DIR as if started there; DIR must not be empty), "--check", "--ansi", "--ascii",
/// "--utf8", "--json" and "--svg", each with a file name (as "--ansi FILE" or "--ansi=FILE"),
/// "--no-local", each at most once and in any order, and "--log FILE" as often as wanted. The
/// first fault found from the left is refused: an argument not understood, an option without
/// its name, an option given twice, or two options that do not go together.
RunArgumentDecision decideRunArguments(const std::vector<std::string>& arguments);

/// An output option of callstats and its file, as the command line gave it.
struct OutputFile {
  std::string_view option;  // "--json"
  const std::string* file;  // in the RunOptions it came from; never empty
  Location createdAt;       // where the run creates it
};

/// The output files of `options`, in the order the run writes them.
std::vector<OutputFile> outputFilesOf(const RunOptions& options);

}  // namespace callstats

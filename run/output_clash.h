// The rule that keeps an output option off the files the run reads and writes: an output that
// is the configuration, a caller log, SYSOP.RPT, the bulletin, COMSPEC's program or another
// output is refused before anything is touched.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "run/run_arguments.h"
#include "run/run_config.h"
#include "textio/files/file_probe.h"
#include "textio/files/file_system.h"

namespace callstats {

/// A file of the run that an output must not be: what it is, its name, and the rules that
/// turn the name into a path.
struct GuardedFile {
  std::string what;  // "the caller log"
  std::string name;  // as configured or typed
  FileNaming naming = FileNaming::kDos;
};

/// An output that is the same file as one the run needs, or as another output.
struct OutputClash {
  std::string option;  // "--json"
  std::string output;  // its file, as typed
  GuardedFile other;
  /// Not the same file yet, but a name that differs from the DOS-ruled `other` only in case.
  bool byCase = false;
};

/// The files of the run besides the outputs, in the run's order: CALLPLOT.CFG, the configured
/// caller log, each --log, SYSOP.RPT, the bulletin and COMSPEC's program. A setting of `config`
/// that is empty (not read) and a configured name of a device ("NULL:") are left out.
std::vector<GuardedFile> guardedFiles(const RunConfig& config, const RunOptions& options,
                                      const std::optional<std::string>& comspec);

/// Every output of `options` that is one of `guarded` or an output before it: the same device
/// and number where the file exists, the same path where it does not (each name resolved by
/// its own rules), symbolic and hard links included. A device is nobody's file: writing to it
/// loses nothing.
std::vector<OutputClash> findOutputClashes(const std::vector<GuardedFile>& guarded,
                                           const RunOptions& options, FileSystem& fileSystem,
                                           FileProbe& probe);

/// The clash in words: "--json 'callers.log' would overwrite the caller log 'CALLERS.LOG'
/// (the same file)".
std::string clashText(const OutputClash& clash);

/// The settings of CALLPLOT.CFG as far as they can be read, for the names among them; a file
/// that is not a regular one (a FIFO would wait) is not read.
RunConfig configuredNames(FileSystem& fileSystem, FileProbe& probe);

/// The clashes of a run with `options` in the current folder: CALLPLOT.CFG read for its names
/// (configuredNames), COMSPEC taken from `environment`. None without an output option.
std::vector<OutputClash> clashesOfRun(FileSystem& fileSystem, FileProbe& probe,
                                      const RunOptions& options,
                                      const std::vector<std::string>& environment);

/// What callstats writes on standard error when the run is refused for its outputs: one line
/// per clash, nothing when there is none.
std::string outputRefusal(const std::vector<OutputClash>& clashes);

}  // namespace callstats

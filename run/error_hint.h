// The line for humans behind a run-time error: what failed, in words, and on which file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/installed_files.h"
#include "run/run_arguments.h"
#include "run/run_config.h"
#include "textio/core/run_time_error.h"

namespace callstats {

/// What the hint knows of the run.
struct HintContext {
  /// The folder the run works in, as the hint names it; empty when not known.
  std::string folder;
  /// The settings of CALLPLOT.CFG as far as they were read (the others are empty).
  const RunConfig* config = nullptr;
  /// The environment, for the value of COMSPEC.
  const std::vector<std::string>* environment = nullptr;
  /// The caller log being read when it is not the configured one (--log); none or empty: the
  /// configured one.
  const Text* logBeingRead = nullptr;
  /// The options of the run, for the names of the files of the output options.
  const RunOptions* options = nullptr;
  /// The files of the install that the advice names; none: not known.
  const InstalledFiles* installed = nullptr;
};

/// The hint for `error`, one line without its line end, for example
///   callstats: CALLPLOT.CFG not found in /srv/bbs; start callstats in the board's folder, or
///   name that folder with -C DIR (error 53 at 10; see callstats(1))
/// What failed: the words of the location from the location list and the meaning from the code
/// list, or for the failures a sysop meets most their own sentence; the file is the one the
/// location works on (the configuration, the caller log, a report, the command interpreter, a
/// file of an output option), named as configured or given, with the folder for a relative
/// name. Then, for those failures, what to do, after "; ". On Windows the reference is the
/// README beside the program.
std::string errorHint(const RunTimeError& error, const HintContext& context);

/// The line for a board's folder (-C, --board) that cannot be made the current folder; `code`
/// is the error code it gives, the program's exit status:
///   callstats: cannot change to the board's folder /srv/bbs: path not found (error 76; see ...)
std::string folderChangeHint(std::string_view folder, int16_t code);

}  // namespace callstats

// The job, start to end: configuration, node table, scan, the reports, the bulletin shown.
#pragma once

#include <functional>
#include <string>

#include "run/run_arguments.h"
#include "run/run_config.h"
#include "textio/console/console.h"
#include "textio/files/file_table.h"
#include "textio/process/command_shell.h"

namespace callstats {

/// What the run adds to the job from its command line and the system.
struct RunRequest {
  RunOptions options;
  /// The time of the run as ISO 8601 with its offset, for the JSON tallies; asked for only
  /// when they are written.
  std::function<std::string()> clock = {};
};

/// How far the run got, for the hint behind a failure.
struct RunProgress {
  /// The settings of CALLPLOT.CFG as far as they were read.
  RunConfig config;
  /// The caller log being read (the configured one, then each of --log in turn).
  Text logBeingRead;
};

/// Runs the job: reads CALLPLOT.CFG, creates the node table, clears the
/// screen and names the caller log on row 1, scans the log (progress on row 2), writes the
/// completion line, SYSOP.RPT and the bulletin, then runs "CLS" and "TYPE " with the bulletin's
/// path. A failure is thrown as a RunTimeError; the caller reports it and ends the program.
void runSequence(FileTable& files, Console& console, CommandShell& shell);

/// As above, with the options of `request`: the logs of --log read after the configured one
/// into the same tally (row 1 names each in turn), local calls left out with --no-local, every
/// count taken from the window of --days (error 5 when no entry has a date), and the files of
/// the output options and the day chart written after the bulletin. `progress` is kept up to date
/// as the run goes.
void runSequence(FileTable& files, Console& console, CommandShell& shell, const RunRequest& request,
                 RunProgress& progress);

}  // namespace callstats

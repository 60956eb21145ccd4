// The job, start to end: configuration, node table, scan, both reports, the bulletin shown.
#pragma once

#include "run/run_config.h"
#include "textio/console/command_shell.h"
#include "textio/console/console.h"
#include "textio/files/file_table.h"

namespace callstats {

/// Runs the job: reads CALLPLOT.CFG, creates the node table, clears the
/// screen and names the caller log on row 1, scans the log (progress on row 2), writes the
/// completion line, SYSOP.RPT and the bulletin, then runs "CLS" and "TYPE " with the bulletin's
/// path. A failure is thrown as a RunTimeError; the caller reports it and ends the program.
void runSequence(FileTable& files, Console& console, CommandShell& shell);

/// As above, with the settings of CALLPLOT.CFG read into `config` as they are read (so that a
/// failure can be explained with the settings read before it).
void runSequence(FileTable& files, Console& console, CommandShell& shell, RunConfig& config);

}  // namespace callstats

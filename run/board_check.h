// callstats --check: CALLPLOT.CFG read as the run reads it, and each file the run needs looked
// at, with nothing written, created or run.
#pragma once

#include <string>
#include <vector>

#include "run/run_arguments.h"
#include "textio/files/file_probe.h"
#include "textio/files/file_system.h"

namespace callstats {

/// What the check works on: the operating system's pieces, or fakes in tests.
struct BoardCheckServices {
  FileSystem& fileSystem;
  FileProbe& probe;
  /// The environment entries ("NAME=value"); only COMSPEC is looked up.
  std::vector<std::string> environment;
  /// The run's options of the command line that the check looks at too.
  RunOptions options = {};
};

struct BoardCheckResult {
  /// The lines for standard output, each ended by a line feed.
  std::string report;
  /// 0 when the run would get through its file steps (CALLPLOT.CFG, the node table, the caller
  /// log, SYSOP.RPT, the bulletin), otherwise the error code the run would end with there.
  int status = 0;
};

/// Reads CALLPLOT.CFG with the run's rules and reports, one per line: the four settings as
/// understood (texts in quotes, their blanks made visible), the paths as resolved here, whether
/// the caller log opens and how many call entries it holds, whether SYSOP.RPT and the bulletin
/// can be written, and COMSPEC and whether it can be started; then warnings (a byte-order mark
/// or UTF-8 text in the settings, a tab before a path, trailing blanks, more than 32,767
/// entries, a Unix shell as COMSPEC) and the result. A caller log that would make the check
/// wait (the keyboard, a FIFO, a device) is not read. COMSPEC does not change the status: the
/// nightly run gets its own from the crontab line or the unit.
BoardCheckResult checkBoard(BoardCheckServices& services);

}  // namespace callstats

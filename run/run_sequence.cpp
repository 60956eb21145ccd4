#include "run/run_sequence.h"

#include "analysis/call_tally.h"
#include "analysis/caller_log_scanner.h"
#include "reports/sysop_report.h"
#include "reports/usage_bulletin.h"
#include "run/run_config.h"
#include "textio/core/locations.h"

namespace callstats {

void runSequence(FileTable& files, Console& console, CommandShell& shell) {
  RunConfig config;
  runSequence(files, console, shell, config);
}

void runSequence(FileTable& files, Console& console, CommandShell& shell, RunConfig& config) {
  readRunConfigInto(files, config);

  CallTally tally;
  tally.nodeCalls.create(config.nodeCount, loc::kCreateNodeTable);

  console.clearScreen();
  console.moveCursor(1, 1, loc::kHomeCursor);
  console.showText("Processing ");
  console.showText(config.callerLogPath);
  console.showLineEnd();

  scanCallerLog(config.callerLogPath, tally, files, console);

  console.showText("PROCESSING COMPLETE - CREATING BULLETIN");
  console.showLineEnd();

  writeSysopReport(tally, files);
  writeUsageBulletin(config.systemName, config.bulletinPath, tally, files);

  shell.runCommand("CLS", loc::kRunClear);
  shell.runCommand(concatText("TYPE ", config.bulletinPath, loc::kTypeCommandText), loc::kRunType);
}

}  // namespace callstats

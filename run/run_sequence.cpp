/*
 * Carries one run from the settings to the bulletin on the screen. The settings come first because
 * they size the node table and name the first log. The configured log and the extra ones are then
 * scanned into one shared CallTally, from which the reports are written. The caller's RunProgress
 * is filled along the way, so after a throw it still holds the settings read and the last log
 * started.
 */
#include "run/run_sequence.h"

#include <algorithm>
#include <optional>
#include <string>

#include "analysis/call_tally.h"
#include "analysis/caller_log_scanner.h"
#include "analysis/day_tally.h"
#include "reports/extra_outputs.h"
#include "reports/sysop_report.h"
#include "reports/usage_bulletin.h"
#include "run/run_config.h"
#include "textio/core/locations.h"

namespace callstats {

namespace {

constexpr std::string_view kProcessing = "Processing ";

// Names the next caller log on row 1 over the one before, blanking the rest of a longer name
// on that row, and puts the cursor back where the scan left it.
void nameNextLog(Console& console, const Text& path, int16_t& rowOneEnd) {
  const CursorPosition back = console.cursor();
  console.moveCursor(1, 1, loc::kNextLogCursor);
  console.showText(kProcessing);
  console.showText(path);
  const CursorPosition end = console.cursor();
  // With an old end of 23 and a new end of 17, six blanks cover columns 17 to 22.
  if (end.row == 1 && end.column < rowOneEnd) {
    console.showText(Text(static_cast<std::size_t>(rowOneEnd - end.column), ' '));
  }
  // A name that left row 1 counts as filling it, so a shorter one after it blanks through the last
  // column.
  rowOneEnd = end.row == 1 ? end.column : static_cast<int16_t>(console.width() + 1);
  console.moveCursor(back.row, back.column, loc::kNextLogCursorBack);
}

bool anyDayChart(const RunOptions& options) {
  return !options.dayChartFile.empty() || !options.dayAnsiFile.empty() ||
         !options.dayAsciiFile.empty() || !options.dayUtf8File.empty();
}

bool needsDates(const RunOptions& options) {
  // An option whose output uses the day tally must be listed here, or tally.days stays null for
  // it.
  return options.days > 0 || !options.jsonFile.empty() || anyDayChart(options);
}

bool anyOutputOption(const RunOptions& options) {
  return !options.ansiFile.empty() || !options.asciiFile.empty() || !options.utf8File.empty() ||
         !options.jsonFile.empty() || !options.svgFile.empty() || anyDayChart(options);
}

// The completion line; a window says how long it is and how many undated entries it left out.
Text completionLine(const CallTally& tally) {
  Text line = "PROCESSING COMPLETE - CREATING BULLETIN";
  if (tally.days != nullptr && tally.days->windowed()) {
    line += " (" + std::to_string(tally.days->windowDays()) + " DAYS, " +
            std::to_string(tally.days->undatedEntries()) + " UNDATED LEFT OUT)";
  }
  return line;
}

}  // namespace

void runSequence(FileTable& files, Console& console, CommandShell& shell) {
  RunProgress progress;
  runSequence(files, console, shell, RunRequest{}, progress);
}

void runSequence(FileTable& files, Console& console, CommandShell& shell, const RunRequest& request,
                 RunProgress& progress) {
  const RunOptions& options = request.options;
  RunConfig& config = progress.config;
  // Read straight into the caller's progress, so the settings before a failed one survive the
  // throw.
  readRunConfigInto(files, config);

  CallTally tally;
  tally.nodeCalls.create(config.nodeCount, loc::kCreateNodeTable);
  tally.leaveOutLocal = options.noLocal;
  // Dates are read only when something shows them.
  std::optional<DayTally> days;
  // The tally only points at this local, so `days` must live until the last output is written.
  if (needsDates(options)) tally.days = &days.emplace(options.days);

  console.clearScreen();
  console.moveCursor(1, 1, loc::kHomeCursor);
  console.showText(kProcessing);
  console.showText(config.callerLogPath);
  // Where the name ends on row 1, for a next log's name to blank the rest of it.
  int16_t rowOneEnd = console.cursor().row == 1 ? console.cursor().column
                                                : static_cast<int16_t>(console.width() + 1);
  console.showLineEnd();

  // Set before the scan, so a failure to open the log already has its name. Once this is not
  // empty, the block hook of runJob also ends the run on a raised break.
  progress.logBeingRead = config.callerLogPath;
  scanCallerLog(config.callerLogPath, tally, files, console);
  for (const std::string& log : options.extraLogs) {
    progress.logBeingRead = log;
    nameNextLog(console, log, rowOneEnd);
    scanCallerLog(log, tally, files, console, FileNaming::kHost);
  }

  // Waits for the last log, since the window counts back from the newest date of them all, and
  // comes before anything shows a count.
  if (options.days > 0) closeWindow(tally);
  console.showText(completionLine(tally));
  console.showLineEnd();

  writeSysopReport(tally, files);
  writeUsageBulletin(config.systemName, config.bulletinPath, tally, files);

  if (anyOutputOption(options)) {
    TallyJsonFacts facts;
    facts.systemName = config.systemName;
    facts.logs.push_back({config.callerLogPath, false});
    // The flag tells the --log files (true) from the configured log (false).
    for (const std::string& log : options.extraLogs) facts.logs.push_back({log, true});
    if (!options.jsonFile.empty() && request.clock) facts.madeAt = request.clock();
    facts.days = tally.days;
    writeExtraOutputs(
        {options.ansiFile,
         options.asciiFile,
         options.utf8File,
         options.jsonFile,
         options.svgFile,
         {options.dayChartFile, options.dayAnsiFile, options.dayAsciiFile, options.dayUtf8File}},
        facts, tally, files);
  }

  shell.runCommand("CLS", loc::kRunClear);
  // TYPE reads the bulletin from disk, so this must follow writeUsageBulletin.
  shell.runCommand(concatText("TYPE ", config.bulletinPath, loc::kTypeCommandText), loc::kRunType);
}

}  // namespace callstats

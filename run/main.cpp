// The callstats program: the operating system's pieces (textio/platform.h) wired to the
// portable program.
#include <cstdio>
#include <string>

#include "run/board_check.h"
#include "run/clock.h"
#include "run/command_line.h"
#include "run/error_hint.h"
#include "run/help_text.h"
#include "run/installed_files.h"
#include "run/output_clash.h"
#include "run/program.h"
#include "run/run_arguments.h"
#include "run/standard_error.h"
#include "textio/platform.h"

int main(int argc, char** argv) {
  // Bytes as they are on every system: no line feed of an answer or the check becomes CR LF.
  callstats::writeStandardStreamsAsBytes();
  // The command line is decided before the terminal or any file is touched: --help, --version
  // and a refused argument read, write and show nothing but their answer.
  const callstats::RunArgumentDecision decision =
      callstats::decideRunArguments(callstats::commandLineArguments(argc, argv));
  if (decision.action != callstats::ArgumentAction::kRun &&
      decision.action != callstats::ArgumentAction::kCheck) {
    return callstats::showArgumentAnswer(
        callstats::answerArguments(decision, "callstats", callstats::helpText()), stdout, stderr);
  }

  // -C DIR: everything from here on happens in DIR, as if the program had been started there.
  if (!decision.folder.empty()) {
    const callstats::OsStatus changed = callstats::changeCurrentFolder(decision.folder);
    if (changed.failed()) {
      const int16_t code = callstats::errorForStatus(changed);
      callstats::writeLineToStandardError(callstats::folderChangeHint(decision.folder, code));
      return code;
    }
  }

  callstats::PlatformFileSystem fileSystem;
  callstats::PlatformFileProbe probe;
  if (decision.action == callstats::ArgumentAction::kCheck) {
    callstats::BoardCheckServices services{fileSystem, probe, callstats::processEnvironment(),
                                           decision.options};
    const callstats::BoardCheckResult result = callstats::checkBoard(services);
    callstats::writeToStandardOutput(result.report);
    return result.status;
  }

  // An output that is a file the run needs (or another output) is refused before the screen,
  // a file or a program is touched.
  const std::string refusal =
      callstats::outputFilesOf(decision.options).empty()
          ? std::string()
          : callstats::outputRefusal(callstats::clashesOfRun(fileSystem, probe, decision.options,
                                                             callstats::processEnvironment()));
  if (!refusal.empty()) {
    std::fwrite(refusal.data(), 1, refusal.size(), stderr);
    std::fflush(stderr);
    return callstats::kExitArgumentRefused;
  }

  std::string hint;
  int status;
  {
    callstats::PlatformScreen screen;
    callstats::PlatformProcessLauncher launcher;
    callstats::RunMemory memory;
    callstats::ProgramServices services{fileSystem,
                                        memory,
                                        screen.backend(),
                                        screen.width(),
                                        screen.startCursor(),
                                        [&screen] { screen.start(); },
                                        launcher,
                                        callstats::processEnvironment(),
                                        [&hint](std::string_view line) { hint = line; },
                                        [&probe] { return probe.currentFolder(); },
                                        {decision.options, callstats::localTimeIso8601},
                                        callstats::installedFiles};
    status = callstats::runProgram(services);
  }
  // The hint follows the screen's last rows, once the terminal is given back.
  if (!hint.empty()) callstats::writeLineToStandardError(hint);
  return status;
}

// The callstats program: the POSIX pieces wired to the portable program.
#include <cstdio>

#include "run/program.h"
#include "run/usage.h"
#include "textio/console/process_posix.h"
#include "textio/console/terminal_posix.h"
#include "textio/core/program_arguments.h"
#include "textio/files/file_system_posix.h"

int main(int argc, char** argv) {
  // The command line is decided before the terminal or any file is touched: --help, --version
  // and a refused argument read, write and show nothing but their answer.
  const callstats::ArgumentDecision decision =
      callstats::decideArguments(callstats::argumentsOf(argc, argv));
  if (decision.action != callstats::ArgumentAction::kRun) {
    return callstats::showArgumentAnswer(
        callstats::answerArguments(decision, "callstats", callstats::kUsage), stdout, stderr);
  }

  callstats::PosixScreen screen;
  callstats::PosixFileSystem fileSystem;
  callstats::PosixProcessLauncher launcher;
  callstats::RunMemory memory;
  callstats::ProgramServices services{fileSystem,
                                      memory,
                                      screen.backend(),
                                      screen.width(),
                                      callstats::CursorPosition{},
                                      [&screen] { screen.start(); },
                                      launcher,
                                      callstats::processEnvironment()};
  return callstats::runProgram(services);
}

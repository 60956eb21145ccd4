// The callstats program: the POSIX pieces wired to the portable program.
#include "run/program.h"
#include "textio/files/file_system_posix.h"
#include "textio/console/process_posix.h"
#include "textio/console/terminal_posix.h"

int main() {
  callstats::PosixScreen screen;
  callstats::PosixFileSystem fileSystem;
  callstats::PosixProcessLauncher launcher;
  callstats::RunMemory memory;
  callstats::ProgramServices services{fileSystem,
                                      memory,
                                      screen.backend(),
                                      screen.width(),
                                      screen.startCursor(),
                                      [&screen] { screen.start(); },
                                      launcher,
                                      callstats::processEnvironment()};
  return callstats::runProgram(services);
}

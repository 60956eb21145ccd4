#include "run/program.h"

#include <string_view>

#include "run/error_hint.h"
#include "run/run_sequence.h"
#include "textio/console/command_shell.h"
#include "textio/files/file_table.h"

namespace callstats {

void reportRunTimeError(Console& console, const RunTimeError& error) {
  // Always a line end first, so the message starts at column 1 of the row below the cursor.
  console.showLineEnd();
  console.writeCharacters(runTimeErrorMessage(error));
}

void giveErrorHint(const ProgramServices& services, const RunTimeError& error,
                   const RunConfig& config) {
  if (!services.hint) return;
  const std::string folder = services.folder ? services.folder() : std::string();
  services.hint(errorHint(error, {folder, &config, &services.environment}));
}

int runProgram(ProgramServices& services) {
  Console console(services.screen, services.screenWidth, services.startCursor);

  // The start check: nothing of the run is set up yet, so only the screen is given back.
  if (!services.memory.reserve()) {
    console.writeCharacters(kTooBigMessage);
    services.screen.finish(console);
    return kExitTooBig;
  }
  if (services.takeOverScreen) services.takeOverScreen();

  int status = kExitNormal;
  {
    FileTable files(services.fileSystem, services.memory,
                    [&console](std::string_view text) { console.writeCharacters(text); });
    // A break that interrupts a waiting read (the keyboard as the caller log) ends the run there.
    files.setBreakCheck([&console] { console.endOnBreak(); });
    CommandShell shell(console, services.launcher, services.environment);
    RunConfig config;  // the settings as far as they are read, for the hint
    try {
      runSequence(files, console, shell, config);
    } catch (const ProgramBreak&) {
      // A keyboard break ends the run like its normal end.
    } catch (const RunTimeError& error) {
      reportRunTimeError(console, error);
      giveErrorHint(services, error, config);
      status = error.code();
    }
    // The end steps: every open file closed (failures ignored), then the screen.
    files.closeAll();
  }
  services.screen.finish(console);
  return status;
}

}  // namespace callstats

#include "run/program.h"

#include <exception>
#include <string_view>

#include "run/error_hint.h"
#include "run/run_sequence.h"
#include "textio/core/error_message.h"
#include "textio/core/locations.h"
#include "textio/files/file_table.h"
#include "textio/process/command_shell.h"

namespace callstats {

void reportRunTimeError(Console& console, const RunTimeError& error) {
  // Always a line end first, so the message starts at column 1 of the row below the cursor.
  console.showLineEnd();
  console.writeCharacters(runTimeErrorMessage(error));
}

void giveErrorHint(const ProgramServices& services, const RunTimeError& error,
                   const RunProgress& progress) {
  if (!services.hint) return;
  const std::string folder = services.folder ? services.folder() : std::string();
  const InstalledFiles installed = services.installed ? services.installed() : InstalledFiles{};
  services.hint(errorHint(error, {folder, &progress.config, &services.environment,
                                  &progress.logBeingRead, &services.request.options, &installed}));
}

namespace {

// While it lives, a read that waits for input comes back as soon as the screen's request flag is
// raised (a break key, an end by a signal, a frame), so the program acts on it at once.
class RequestsWatched {
 public:
  explicit RequestsWatched(ProgramServices& services) : fileSystem_(services.fileSystem) {
    fileSystem_.setRequestFlag(services.screen.breakRequestFlag());
  }
  ~RequestsWatched() { fileSystem_.setRequestFlag(nullptr); }
  RequestsWatched(const RequestsWatched&) = delete;
  RequestsWatched& operator=(const RequestsWatched&) = delete;

 private:
  FileSystem& fileSystem_;
};

// The job and its reported end; gives the exit status. Every file still open is closed.
int runJob(ProgramServices& services, Console& console) {
  const RequestsWatched watched(services);
  FileTable files(services.fileSystem, services.memory,
                  [&console](std::string_view text) { console.writeCharacters(text); });
  RunProgress progress;  // the settings as far as they are read, for the hint
  // A break that interrupts a waiting read (the keyboard as the caller log) ends the run there;
  // between blocks the screen keeps up with frames and signals. Once the logs are read, a break
  // ends the run at the next block too, so that a long stretch without entries does not hold it
  // back: every screen change from there on begins with a break test, so the screen ends as at
  // the next entry.
  files.setBreakCheck([&console] { console.endOnBreak(); });
  files.setBlockHook([&services, &console, &progress] {
    services.screen.poll();
    if (!progress.logBeingRead.empty()) console.endOnRaisedBreak();
  });
  int status = kExitNormal;
  try {
    CommandShell shell(console, services.launcher, services.environment);
    runSequence(files, console, shell, services.request, progress);
  } catch (const ProgramBreak&) {
    // A keyboard break ends the run like its normal end.
  } catch (const RunTimeError& error) {
    reportRunTimeError(console, error);
    giveErrorHint(services, error, progress);
    status = error.code();
  }
  // The end steps: every open file closed (failures ignored).
  files.closeAll();
  return status;
}

}  // namespace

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
  try {
    status = runJob(services, console);
  } catch (...) {
    // Anything the program did not foresee (a C++ library's exception, such as out of memory in a
    // container): reported as an internal error, then the same end steps as every other end.
    status = errc::kInternalError;
    try {
      const RunTimeError error(errc::kInternalError, loc::kUnforeseenFailure);
      reportRunTimeError(console, error);
      giveErrorHint(services, error, RunProgress{});
    } catch (...) {
      // No memory even for the message: the end steps still run.
    }
  }
  services.screen.finish(console);
  return status;
}

}  // namespace callstats

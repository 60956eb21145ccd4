// A small program on the console for the real-terminal tests: it takes over the terminal as the
// program does and plays one scene, named by its argument.
//
//   start   writes "<here" where the terminal's cursor stood at start
//   width   writes "W=" and the width the screen found
//   scroll  fills the screen past row 24 (two scrolls), keeps row 25, runs COMSPEC "/C MARK",
//           then writes "after" at the console's cursor
//   break   runs COMSPEC "/C WAIT", then writes a counter on row 5 until a break ends it
//   wait    writes on rows 1 and 5, puts the cursor at row 3, column 7, writes its process id
//           into the file "ready" and waits in a read of a pipe that never gets data
//   attr    clears the screen and writes "plain" on row 2
//   progress  clears the screen, writes 3,000 progress lines of changing length on row 2 (for
//           about a second, so that the timer sends many frames), writes the model's rows into
//           "model-1", runs COMSPEC "/C MARK", writes 500 more lines and the rows into "model-2"
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "textio/console/console.h"
#include "textio/core/error_message.h"
#include "textio/process/command_shell.h"
#include "textio/process/process_posix.h"
#include "textio/terminal/terminal_posix.h"

namespace {

constexpr callstats::Location kDriverLoc = 1;

void scroll(callstats::Console& console, callstats::CommandShell& shell) {
  console.clearScreen();
  console.moveCursor(25, 1, kDriverLoc);
  console.showText("status row 25");
  console.moveCursor(1, 1, kDriverLoc);
  for (int line = 1; line <= 26; ++line) {
    console.showText("line " + std::to_string(line));
    console.showLineEnd();
  }
  shell.runCommand("MARK", kDriverLoc);
  console.showText("after");
}

void waitForBreak(callstats::Console& console, callstats::CommandShell& shell) {
  console.clearScreen();
  console.showText("waiting for the command");
  console.moveCursor(10, 1, kDriverLoc);
  shell.runCommand("WAIT", kDriverLoc);
  console.moveCursor(3, 1, kDriverLoc);
  console.showText("after command");
  std::ofstream("ticking") << "1\n";
  for (int16_t tick = 0; tick < 400; ++tick) {
    console.moveCursor(5, 1, kDriverLoc);
    console.showText("tick");
    console.showNumber(tick);
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  console.moveCursor(6, 1, kDriverLoc);
  console.showText("no break came");
}

void waitForSignal(callstats::Console& console) {
  console.clearScreen();
  console.showText("Processing CALLERS.LOG");
  console.moveCursor(5, 1, kDriverLoc);
  console.showText("last output");
  console.moveCursor(3, 7, kDriverLoc);
  std::ofstream("ready") << getpid() << "\n";
  // As a read of a caller log that waits for a pipe: a signal interrupts it, and the break check
  // of the file layer acts on what the signal asked for.
  int never[2];
  if (pipe(never) != 0) return;
  char c;
  while (read(never[0], &c, 1) < 0 && errno == EINTR) console.endOnBreak();
}

// The model's 25 rows, trailing blanks dropped, one per line.
void writeModel(const callstats::Console& console, const char* file) {
  std::ofstream out(file);
  for (int16_t row = 1; row <= callstats::kScreenRows; ++row) {
    std::string_view text = console.rowText(row);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    out << text << "\n";
  }
}

void progressLines(callstats::Console& console, int from, int to) {
  for (int call = from; call <= to; ++call) {
    console.moveCursor(2, 1, kDriverLoc);
    console.showText("Processing Call #");
    console.showNumber(static_cast<int16_t>(call));
    console.showText(" ");
    console.showText("Call at :");
    console.showNumber(static_cast<int16_t>(call % 24));
    console.showText(":");
    console.showNumber(static_cast<int16_t>(call * 7 % 60));
    console.showText(" at ");
    console.showNumber(static_cast<int16_t>(call % 5 == 0 ? 0 : call % 3 == 0 ? 300 : 14400));
    console.showText(" baud on Node");
    console.showNumber(static_cast<int16_t>(call % 13));
    console.showLineEnd();
    if (call % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
}

void progress(callstats::Console& console, callstats::CommandShell& shell) {
  console.clearScreen();
  console.showText("Processing CALLERS.LOG");
  console.showLineEnd();
  progressLines(console, 1, 3000);
  console.showText("PROCESSING COMPLETE - CREATING BULLETIN");
  console.showLineEnd();
  writeModel(console, "model-1");
  shell.runCommand("MARK", kDriverLoc);
  progressLines(console, 3001, 3500);
  writeModel(console, "model-2");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string scene = argc > 1 ? argv[1] : "";
  callstats::PosixScreen screen;
  callstats::Console console(screen.backend(), screen.width(), callstats::CursorPosition{});
  callstats::PosixProcessLauncher launcher;
  callstats::CommandShell shell(console, launcher, callstats::processEnvironment());
  screen.start();
  try {
    if (scene == "start") {
      console.showText("<here");
    } else if (scene == "width") {
      console.showText("W=");
      console.showNumber(console.width());
    } else if (scene == "scroll") {
      scroll(console, shell);
    } else if (scene == "break") {
      waitForBreak(console, shell);
    } else if (scene == "wait") {
      waitForSignal(console);
    } else if (scene == "attr") {
      console.clearScreen();
      console.moveCursor(2, 1, kDriverLoc);
      console.showText("plain");
    } else if (scene == "progress") {
      progress(console, shell);
    }
  } catch (const callstats::ProgramBreak&) {
    // Ends like a normal end: no message.
  } catch (const callstats::RunTimeError& error) {
    console.showLineEnd();
    console.writeCharacters(callstats::runTimeErrorMessage(error));
  }
  screen.backend().finish(console);
  return 0;
}

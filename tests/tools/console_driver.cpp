// A small program on the console for the real-terminal tests: it takes over the terminal as the
// program does and plays one scene, named by its argument.
//
//   start   writes "<here" where the terminal's cursor stood at start
//   width   writes "W=" and the width the screen found
//   scroll  fills the screen past row 24 (two scrolls), keeps row 25, runs COMSPEC "/C MARK",
//           then writes "after" at the console's cursor
//   break   runs COMSPEC "/C WAIT", then writes a counter on row 5 until a break ends it
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "textio/console/command_shell.h"
#include "textio/console/console.h"
#include "textio/console/process_posix.h"
#include "textio/console/terminal_posix.h"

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

}  // namespace

int main(int argc, char** argv) {
  const std::string scene = argc > 1 ? argv[1] : "";
  callstats::PosixScreen screen;
  callstats::Console console(screen.backend(), screen.width(), screen.startCursor());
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

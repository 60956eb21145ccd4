// The program around the job: the start check, the error report, the end steps, the exit status.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "run/installed_files.h"
#include "run/run_config.h"
#include "run/run_sequence.h"
#include "textio/console/console.h"
#include "textio/console/screen_backend.h"
#include "textio/files/file_system.h"
#include "textio/files/run_memory.h"
#include "textio/process/process_launcher.h"

namespace callstats {

/// Written at the cursor when the memory reserved at start cannot be had.
inline constexpr std::string_view kTooBigMessage = "Program too big to fit in memory";

/// The exit status after a normal end or a keyboard break.
inline constexpr int kExitNormal = 0;
/// The exit status after "Program too big to fit in memory".
inline constexpr int kExitTooBig = 7;

/// What the program runs on: the operating system's pieces, or fakes in tests.
struct ProgramServices {
  FileSystem& fileSystem;
  RunMemory& memory;
  /// Shows the console's screen.
  ScreenBackend& screen;
  /// The screen's width W, and the console's cursor at start. Text written before the screen's
  /// first clear goes to the terminal's own cursor, so the terminal is never asked for it.
  int16_t screenWidth = 80;
  CursorPosition startCursor;
  /// Takes over the screen (terminal modes, break key); called once the memory is reserved.
  std::function<void()> takeOverScreen;
  /// Starts the command interpreter.
  ProcessLauncher& launcher;
  /// The environment entries ("NAME=value"); only COMSPEC is looked up.
  std::vector<std::string> environment;
  /// Takes the one-line hint for humans that follows a run-time error's report (for standard
  /// error); none: no hint.
  std::function<void(std::string_view)> hint = {};
  /// The folder the run works in, as the hint names it; asked for only when there is a hint.
  std::function<std::string()> folder = {};
  /// The options of the command line and the clock; none: the run without arguments.
  RunRequest request = {};
  /// The files of the install that the hint's advice names; asked for only when there is a
  /// hint. None: not known.
  std::function<InstalledFiles()> installed = {};
};

/// Runs the program once and gives its exit status: the start check, the job, the report of a
/// run-time error, then the end steps (every file closed, the screen given back at the console's
/// cursor). The status is 0 after a normal end or a break, the error's code after a reported
/// error, and 7 when the start check fails.
int runProgram(ProgramServices& services);

/// Shows the report of `error` on `console`: a line end, then "Error", the code, " at pgm-ctr:"
/// and the location, with no break test, no fit rule and no line end after it.
void reportRunTimeError(Console& console, const RunTimeError& error);

/// Hands the hint for `error` (see errorHint) to the services' hint sink, if there is one.
/// `progress` holds the settings as far as they were read and the log being read.
void giveErrorHint(const ProgramServices& services, const RunTimeError& error,
                   const RunProgress& progress);

}  // namespace callstats

// callstats-shell from its arguments to its exit status, over what it asks of the system it runs
// on (ShellSystem); callstats_shell_posix.cpp and callstats_shell_win32.cpp give that and call it.
//
//   callstats-shell /C command   runs the command and exits (status 0, or 1 when it failed)
//   callstats-shell              reads commands from standard input, one per line, until EXIT
//   callstats-shell --help | -h | --version   answers and exits; any other argument: status 2
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "shell/shell_commands.h"
#include "textio/files/file_system.h"

namespace callstats {

/// What callstats-shell asks of the system: its files, its standard streams, its folder.
class ShellSystem {
 public:
  virtual ~ShellSystem() = default;
  virtual FileSystem& files() = 0;
  /// Standard output and standard error.
  virtual ShellOutput& output() = 0;
  /// Whether standard input is a terminal (a console): a prompt comes before each line then.
  virtual bool inputIsInteractive() = 0;
  /// Reads standard input: the count of bytes read, 0 at the end or on a failure.
  virtual std::size_t readInput(char* buffer, std::size_t capacity) = 0;
  /// The current folder as the prompt shows it; empty when the system does not tell it.
  virtual std::string currentFolder() = 0;
};

/// The answer to arguments (argv[0] not included) that are not a run (--help, -h, --version, a
/// refusal), written to standard output or standard error: its exit status. Nothing when the
/// arguments are a run.
std::optional<int> answerShellArguments(const std::vector<std::string>& arguments);

/// Runs callstats-shell with arguments that are a run: the /C form runs the command behind "/C",
/// given as one argument or split over several (status 1 when it failed, else 0); without
/// arguments, the command lines of standard input until EXIT or its end (a carriage return
/// before the line feed is not part of a line), each after a prompt of the current folder and
/// ">" when the input is interactive; the status is the last command's before EXIT or the end.
int runShell(const std::vector<std::string>& arguments, ShellSystem& system);

}  // namespace callstats

/*
 * Takes callstats-shell from arguments to exit status: answerShellArguments deals with what is not
 * a run, and when it gives nothing, runShell runs one /C command or loops over standard input.
 * Both ways end in runShellCommand, with files and streams reached through ShellSystem.
 */
#include "shell/shell_main.h"

#include <cstdio>

#include "shell/input_lines.h"
#include "shell/shell_arguments.h"

namespace callstats {

namespace {

int statusOf(ShellResult result) { return result == ShellResult::kFailed ? 1 : 0; }

/// The command of the /C form: the arguments behind "/C", a blank between each two.
std::string slashCCommand(const std::vector<std::string>& arguments) {
  std::string command;
  // Starts at 1 to skip "/C": "/C", "TYPE", "A.TXT" give "TYPE A.TXT", and "/C" alone an empty
  // command.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (i > 1) command.push_back(' ');
    command += arguments[i];
  }
  return command;
}

int runInputLines(ShellSystem& system) {
  ShellOutput& output = system.output();
  const bool prompt = system.inputIsInteractive();
  InputLines input(
      [&system](char* buffer, std::size_t capacity) { return system.readInput(buffer, capacity); });
  int status = 0;
  std::string line;
  for (;;) {
    if (prompt) {
      output.out(system.currentFolder());
      output.out(">");
    }
    if (!input.readLine(line)) break;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const ShellResult result = runShellCommand(line, system.files(), output);
    // Leaves before status is set, so a failed TYPE followed by EXIT still ends with 1.
    if (result == ShellResult::kExit) break;
    status = statusOf(result);
  }
  return status;
}

}  // namespace

std::optional<int> answerShellArguments(const std::vector<std::string>& arguments) {
  const ArgumentDecision decision = decideShellArguments(arguments);
  if (decision.action == ArgumentAction::kRun) return std::nullopt;
  return showArgumentAnswer(answerArguments(decision, "callstats-shell", shellHelpText()), stdout,
                            stderr);
}

int runShell(const std::vector<std::string>& arguments, ShellSystem& system) {
  if (arguments.empty()) return runInputLines(system);
  // The first argument is taken to be "/C" unchecked, which holds once answerShellArguments has
  // returned nothing.
  return statusOf(runShellCommand(slashCCommand(arguments), system.files(), system.output()));
}

}  // namespace callstats

// callstats-shell: the command interpreter that COMSPEC names, for "/C CLS" and "/C TYPE name".
// Its entry point and standard streams over POSIX descriptors; the commands are shell_commands.
//
//   callstats-shell /C command   runs the command and exits (status 0, or 1 when it failed)
//   callstats-shell              reads commands from standard input, one per line, until EXIT
//   callstats-shell --help | -h | --version   answers and exits; any other argument: status 2
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell_arguments.h"
#include "shell/shell_commands.h"
#include "textio/files/file_system_posix.h"

namespace {

using callstats::ShellResult;

class StandardStreams : public callstats::ShellOutput {
 public:
  StandardStreams() : terminal_(isatty(STDOUT_FILENO) == 1) {}

  void out(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  void error(std::string_view message) override {
    std::cerr << "callstats-shell: " << message << std::endl;
  }
  bool outputIsTerminal() const override { return terminal_; }

 private:
  bool terminal_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = callstats::argumentsOf(argc, argv);
  const callstats::ArgumentDecision decision = callstats::decideShellArguments(arguments);
  if (decision.action != callstats::ArgumentAction::kRun) {
    return callstats::showArgumentAnswer(
        callstats::answerArguments(decision, "callstats-shell", callstats::kShellUsage), stdout,
        stderr);
  }

  callstats::PosixFileSystem files;
  StandardStreams streams;

  if (!arguments.empty()) {
    // The /C form. The command may come as one argument or split over several.
    std::string command;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
      if (i > 1) command.push_back(' ');
      command += arguments[i];
    }
    return callstats::runShellCommand(command, files, streams) == ShellResult::kFailed ? 1 : 0;
  }

  const bool prompt = isatty(STDIN_FILENO) == 1;
  int status = 0;
  std::string line;
  for (;;) {
    if (prompt) {
      char cwd[4096];
      streams.out(getcwd(cwd, sizeof cwd) != nullptr ? cwd : "");
      streams.out(">");
    }
    if (!std::getline(std::cin, line)) break;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const ShellResult result = callstats::runShellCommand(line, files, streams);
    if (result == ShellResult::kExit) break;
    status = result == ShellResult::kFailed ? 1 : 0;
  }
  return status;
}

// callstats-shell: the command interpreter that COMSPEC names, for "/C CLS" and "/C TYPE name".
// Its entry point and standard streams over POSIX descriptors; the commands are shell_commands.
//
//   callstats-shell /C command   runs the command and exits (status 0, or 1 when it failed)
//   callstats-shell              reads commands from standard input, one per line, until EXIT
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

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

bool isSlashC(const char* argument) {
  return std::strcmp(argument, "/C") == 0 || std::strcmp(argument, "/c") == 0;
}

}  // namespace

int main(int argc, char** argv) {
  callstats::PosixFileSystem files;
  StandardStreams streams;

  if (argc >= 2 && isSlashC(argv[1])) {
    // The command may come as one argument or split over several.
    std::string command;
    for (int i = 2; i < argc; ++i) {
      if (i > 2) command.push_back(' ');
      command += argv[i];
    }
    return callstats::runShellCommand(command, files, streams) == ShellResult::kFailed ? 1 : 0;
  }
  if (argc >= 2) {
    streams.error(std::string("unknown option ") + argv[1] + " (use /C command)");
    return 2;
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

// callstats-shell: the command interpreter that COMSPEC names, for "/C CLS" and "/C TYPE name".
// Its entry point and standard streams over POSIX descriptors; the commands are shell_commands.
//
//   callstats-shell /C command   runs the command and exits (status 0, or 1 when it failed)
//   callstats-shell              reads commands from standard input, one per line, until EXIT
//   callstats-shell --help | -h | --version   answers and exits; any other argument: status 2
//
// No iostreams: their set-up was a third of the start-up's instructions.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/input_lines.h"
#include "shell/shell_arguments.h"
#include "shell/shell_commands.h"
#include "textio/charset/charset_posix.h"
#include "textio/files/file_system_posix.h"

namespace {

using callstats::ShellResult;

// Writes all of `bytes`; a descriptor that takes no more (a closed pipe) drops the rest.
void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

class StandardStreams : public callstats::ShellOutput {
 public:
  StandardStreams()
      : terminal_(isatty(STDOUT_FILENO) == 1), clears_(terminal_ && !callstats::terminalIsDumb()) {}

  void out(std::string_view bytes) override { writeAll(STDOUT_FILENO, bytes); }
  void error(std::string_view message) override {
    std::string line = "callstats-shell: ";
    line.append(message);
    line.push_back('\n');
    writeAll(STDERR_FILENO, line);
  }
  bool canClearScreen() const override { return clears_; }
  const callstats::GlyphSet& typedGlyphs() override {
    if (!terminal_) return callstats::GlyphSet::utf8();
    // The locale is looked at only when a terminal gets glyphs.
    if (!terminalGlyphs_) terminalGlyphs_ = callstats::terminalGlyphSet();
    return *terminalGlyphs_;
  }

 private:
  bool terminal_;
  bool clears_;
  std::optional<callstats::GlyphSet> terminalGlyphs_;
};

// Reads standard input for InputLines: the bytes read, 0 at the end or on a failure (an
// interrupted read is made again).
std::size_t readStandardInput(char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buffer, capacity);
    if (n < 0 && errno == EINTR) continue;
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = callstats::argumentsOf(argc, argv);
  const callstats::ArgumentDecision decision = callstats::decideShellArguments(arguments);
  if (decision.action != callstats::ArgumentAction::kRun) {
    return callstats::showArgumentAnswer(
        callstats::answerArguments(decision, "callstats-shell", callstats::kShellHelpText), stdout,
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
  callstats::InputLines input(readStandardInput);
  int status = 0;
  std::string line;
  for (;;) {
    if (prompt) {
      char cwd[4096];
      streams.out(getcwd(cwd, sizeof cwd) != nullptr ? cwd : "");
      streams.out(">");
    }
    if (!input.readLine(line)) break;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const ShellResult result = callstats::runShellCommand(line, files, streams);
    if (result == ShellResult::kExit) break;
    status = result == ShellResult::kFailed ? 1 : 0;
  }
  return status;
}

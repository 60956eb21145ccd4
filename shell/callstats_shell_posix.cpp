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

#include "shell/shell_arguments.h"
#include "shell/shell_commands.h"
#include "textio/console/charset_posix.h"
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

// Standard input line by line: a line ends at a line feed, which is not part of it; a last line
// without one still counts. Once the input has ended (or failed) it is not read again, so a
// terminal's end of input (Ctrl+D) behind part of a line ends the commands too.
class StandardInput {
 public:
  bool readLine(std::string& line) {
    line.clear();
    bool gotAny = false;
    for (;;) {
      if (at_ == size_ && !fill()) return gotAny;
      const char* start = buffer_ + at_;
      const std::size_t available = size_ - at_;
      const void* lineFeed = std::memchr(start, '\n', available);
      if (lineFeed != nullptr) {
        const auto length = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - start);
        line.append(start, length);
        at_ += length + 1;
        return true;
      }
      line.append(start, available);
      at_ = size_;
      gotAny = true;
    }
  }

 private:
  bool fill() {
    while (!ended_) {
      const ssize_t n = read(STDIN_FILENO, buffer_, sizeof buffer_);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ended_ = true;
        break;
      }
      at_ = 0;
      size_ = static_cast<std::size_t>(n);
      return true;
    }
    return false;
  }

  char buffer_[4096];
  std::size_t at_ = 0;
  std::size_t size_ = 0;
  bool ended_ = false;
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
  StandardInput input;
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

// callstats-shell: the command interpreter that COMSPEC names, for "/C CLS" and "/C TYPE name".
// Its system over POSIX descriptors; what it does is shell_main, the commands shell_commands.
//
// No iostreams: their set-up was a third of the start-up's instructions.
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell_main.h"
#include "textio/charset/charset_posix.h"
#include "textio/core/program_arguments.h"
#include "textio/core/write_all.h"
#include "textio/files/file_system_posix.h"

namespace {

// Writes all of `bytes`; a descriptor that takes no more (a closed pipe) drops the rest.
void writeAll(int fd, std::string_view bytes) {
  callstats::writeAll(bytes, [fd](std::string_view rest) {
    const ssize_t n = write(fd, rest.data(), rest.size());
    return callstats::writeStepOf(n, errno == EINTR);
  });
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

class PosixShellSystem : public callstats::ShellSystem {
 public:
  callstats::FileSystem& files() override { return files_; }
  callstats::ShellOutput& output() override { return streams_; }
  bool inputIsInteractive() override { return isatty(STDIN_FILENO) == 1; }
  /// An interrupted read is made again.
  std::size_t readInput(char* buffer, std::size_t capacity) override {
    for (;;) {
      const ssize_t n = read(STDIN_FILENO, buffer, capacity);
      if (n < 0 && errno == EINTR) continue;
      return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
  }
  std::string currentFolder() override {
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) != nullptr ? cwd : "";
  }

 private:
  callstats::PosixFileSystem files_;
  StandardStreams streams_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = callstats::argumentsOf(argc, argv);
  if (const std::optional<int> answered = callstats::answerShellArguments(arguments)) {
    return *answered;
  }
  PosixShellSystem system;
  return callstats::runShell(arguments, system);
}

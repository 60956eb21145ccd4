// runCommand: the COMSPEC lookup, the argument text, and the screen's hand-over around the command.
#include "textio/process/command_shell.h"

#include <optional>
#include <string_view>
#include <utility>

namespace callstats {

namespace {

constexpr std::string_view kComspec = "COMSPEC";
constexpr std::size_t kMaxCommandLength = 255;

}  // namespace

// The name must be followed by "=", a blank or the end of the entry; the value is what follows
// that character, less leading blanks.
std::optional<std::string> comspecValue(const std::vector<std::string>& environment) {
  for (const std::string& entry : environment) {
    const std::string_view view(entry);
    if (view.substr(0, kComspec.size()) != kComspec) continue;
    std::string_view rest = view.substr(kComspec.size());
    if (!rest.empty() && rest.front() != '=' && rest.front() != ' ') continue;
    if (!rest.empty()) rest.remove_prefix(1);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    return std::string(rest);
  }
  return std::nullopt;
}

CommandShell::CommandShell(Console& console, ProcessLauncher& launcher,
                           std::vector<std::string> environment)
    : console_(console), launcher_(launcher), environment_(std::move(environment)) {}

void CommandShell::runCommand(const Text& command, Location loc) {
  const std::optional<std::string> interpreter = comspecValue(environment_);
  if (!interpreter) raiseRunTimeError(errc::kIllegalFunctionCall, loc);

  // "/C", a blank and the command text, passed as the two arguments "/C" and the text; an empty
  // command gives an empty argument text, so the interpreter gets no arguments.
  std::vector<std::string> arguments;
  if (!command.empty()) {
    arguments.emplace_back("/C");
    arguments.emplace_back(command.substr(0, kMaxCommandLength));
  }

  // The screen is taken back however the command ends, an exception out of the launcher included,
  // so that what the program shows afterwards (an error report) reaches the screen.
  struct TakeBack {
    ScreenBackend& backend;
    ~TakeBack() { backend.afterCommand(); }
  };
  OsStatus status;
  {
    console_.backend().beforeCommand(console_);
    const TakeBack takeBack{console_.backend()};
    status = launcher_.runAndWait(*interpreter, arguments, environment_);
  }
  if (status.failed()) raiseRunTimeError(errorForStatus(status), loc);
}

}  // namespace callstats

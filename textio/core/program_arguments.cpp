#include "textio/core/program_arguments.h"

#include <cstdio>
#include <optional>
#include <string>

namespace callstats {

namespace {

/// `text` with control characters and DEL written as \xHH.
std::string printable(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown.push_back(c);
    }
  }
  return shown;
}

}  // namespace

ArgumentDecision decideArguments(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return {};
  const std::string& first = arguments.front();
  ArgumentAction action = ArgumentAction::kRefuse;
  if (first == "--help" || first == "-h") action = ArgumentAction::kShowUsage;
  if (first == "--version") action = ArgumentAction::kShowVersion;
  if (action == ArgumentAction::kRefuse) return {action, first};
  if (arguments.size() > 1) return {ArgumentAction::kRefuse, arguments[1]};
  return {action, {}};
}

namespace {

/// The options that name a file of their own, and where each keeps it.
struct FileOption {
  std::string_view name;
  std::string RunOptions::*file;
};
constexpr FileOption kFileOptions[] = {
    {"--ansi", &RunOptions::ansiFile},        {"--ascii", &RunOptions::asciiFile},
    {"--utf8", &RunOptions::utf8File},        {"--json", &RunOptions::jsonFile},
    {"--svg", &RunOptions::svgFile},          {"--day-chart", &RunOptions::dayChartFile},
    {"--day-ansi", &RunOptions::dayAnsiFile}, {"--day-ascii", &RunOptions::dayAsciiFile},
    {"--day-utf8", &RunOptions::dayUtf8File},
};
constexpr std::string_view kLogOption = "--log";
constexpr std::string_view kDaysOption = "--days";

/// The value of `option` at `arguments[i]`: joined ("--ansi=FILE") or the next argument
/// ("--ansi FILE", stepping `i` over it). Empty when there is none.
std::string optionValue(const std::vector<std::string>& arguments, std::size_t& i,
                        std::string_view option) {
  const std::string& argument = arguments[i];
  if (argument.size() > option.size()) return argument.substr(option.size() + 1);
  if (i + 1 < arguments.size()) return arguments[++i];
  return {};
}

/// Whether `argument` is the option `name`, alone or with a joined value ("--ansi=FILE").
bool isOption(std::string_view argument, std::string_view name) {
  return argument == name ||
         (argument.size() > name.size() && argument.substr(0, name.size()) == name &&
          argument[name.size()] == '=');
}

ArgumentDecision refusal(std::string_view option) {
  return {ArgumentAction::kRefuse, std::string(option), false, {}};
}

/// "--days N" ("--days=N") at `arguments[i]`, stepping `i` over a separate N: the window's days
/// into `options` (1 to 3653 in plain digits), or the refusal of anything else.
std::optional<ArgumentDecision> takeDays(const std::vector<std::string>& arguments, std::size_t& i,
                                         RunOptions& options, std::string_view& runOption) {
  const std::string text = optionValue(arguments, i, kDaysOption);
  const bool digits = !text.empty() && text.size() <= 4 &&
                      text.find_first_not_of("0123456789") == std::string::npos;
  const int value = digits ? std::stoi(text) : 0;
  if (value < 1 || value > 3653) {
    ArgumentDecision refused = refusal(kDaysOption);
    refused.needsDays = true;
    return refused;
  }
  options.days = static_cast<int16_t>(value);
  if (runOption.empty()) runOption = kDaysOption;
  return std::nullopt;
}

}  // namespace

ArgumentDecision decideRunArguments(const std::vector<std::string>& arguments) {
  const bool onlyStandardOptions = arguments.empty() || arguments.front() == "--help" ||
                                   arguments.front() == "-h" || arguments.front() == "--version";
  if (onlyStandardOptions) return decideArguments(arguments);

  ArgumentDecision decision;
  RunOptions& options = decision.options;
  bool folderGiven = false;
  std::string_view runOption;  // the first option that only a run takes
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool folderOption = argument == "-C" || argument == "--board";
    const bool folderJoined = argument.rfind("--board=", 0) == 0;
    const FileOption* fileOption = nullptr;
    for (const FileOption& candidate : kFileOptions) {
      if (isOption(argument, candidate.name)) fileOption = &candidate;
    }
    if (argument == "--check" && decision.action != ArgumentAction::kCheck) {
      decision.action = ArgumentAction::kCheck;
    } else if ((folderOption || folderJoined) && !folderGiven) {
      std::string folder;
      if (folderJoined) {
        folder = argument.substr(std::string_view("--board=").size());
      } else if (i + 1 < arguments.size()) {
        folder = arguments[++i];
      }
      if (folder.empty()) {
        const std::string option = folderJoined ? "--board" : argument;
        return {ArgumentAction::kRefuse, option, true, {}};
      }
      decision.folder = folder;
      folderGiven = true;
    } else if (fileOption != nullptr && (options.*fileOption->file).empty()) {
      const std::string file = optionValue(arguments, i, fileOption->name);
      if (file.empty()) {
        ArgumentDecision refused = refusal(fileOption->name);
        refused.needsFile = true;
        return refused;
      }
      options.*fileOption->file = file;
      if (runOption.empty()) runOption = fileOption->name;
    } else if (isOption(argument, kLogOption)) {
      const std::string file = optionValue(arguments, i, kLogOption);
      if (file.empty()) {
        ArgumentDecision refused = refusal(kLogOption);
        refused.needsFile = true;
        return refused;
      }
      options.extraLogs.push_back(file);
      if (runOption.empty()) runOption = kLogOption;
    } else if (isOption(argument, kDaysOption) && options.days == 0) {
      if (std::optional<ArgumentDecision> refused = takeDays(arguments, i, options, runOption)) {
        return *refused;
      }
    } else if (argument == "--no-local" && !options.noLocal) {
      options.noLocal = true;
      if (runOption.empty()) runOption = "--no-local";
    } else {
      return refusal(argument);
    }
  }
  if (decision.action == ArgumentAction::kCheck && !runOption.empty()) {
    ArgumentDecision refused = refusal(runOption);
    refused.notWithCheck = true;
    return refused;
  }
  return decision;
}

std::string_view programVersion() { return CALLSTATS_VERSION; }

ArgumentAnswer answerArguments(const ArgumentDecision& decision, std::string_view program,
                               std::string_view usage) {
  ArgumentAnswer answer;
  switch (decision.action) {
    case ArgumentAction::kShowUsage:
      answer.out = usage;
      break;
    case ArgumentAction::kShowVersion:
      answer.out = std::string(program) + " " + std::string(programVersion()) + "\n";
      break;
    case ArgumentAction::kRun:
    case ArgumentAction::kCheck:
      break;
    case ArgumentAction::kRefuse: {
      const bool option =
          decision.needsFolder || decision.needsFile || decision.notWithCheck || decision.needsDays;
      std::string_view reason = "' not understood";
      if (decision.needsFolder) reason = "' needs the board's folder";
      if (decision.needsFile) reason = "' needs a file name";
      if (decision.notWithCheck) reason = "' does not go with --check";
      if (decision.needsDays) reason = "' needs a number of days from 1 to 3653";
      answer.err = std::string(program) + (option ? ": option '" : ": argument '") +
                   printable(decision.notUnderstood) + std::string(reason) + "; see '" +
                   std::string(program) + " --help'\n";
      answer.status = kExitArgumentRefused;
      break;
    }
  }
  return answer;
}

std::vector<std::string> argumentsOf(int argc, const char* const* argv) {
  if (argc < 2) return {};
  return {argv + 1, argv + argc};
}

int showArgumentAnswer(const ArgumentAnswer& answer, std::FILE* out, std::FILE* err) {
  std::fwrite(answer.out.data(), 1, answer.out.size(), out);
  std::fflush(out);
  std::fwrite(answer.err.data(), 1, answer.err.size(), err);
  std::fflush(err);
  return answer.status;
}

}  // namespace callstats

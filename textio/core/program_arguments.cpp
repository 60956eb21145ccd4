#include "textio/core/program_arguments.h"

#include <cstdio>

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

ArgumentDecision decideRunArguments(const std::vector<std::string>& arguments) {
  const bool onlyStandardOptions = arguments.empty() || arguments.front() == "--help" ||
                                   arguments.front() == "-h" || arguments.front() == "--version";
  if (onlyStandardOptions) return decideArguments(arguments);

  ArgumentDecision decision;
  bool folderGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool folderOption = argument == "-C" || argument == "--board";
    const bool folderJoined = argument.rfind("--board=", 0) == 0;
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
    } else {
      return {ArgumentAction::kRefuse, argument, false, {}};
    }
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
    case ArgumentAction::kRefuse:
      answer.err = std::string(program) + (decision.needsFolder ? ": option '" : ": argument '") +
                   printable(decision.notUnderstood) +
                   (decision.needsFolder ? "' needs the board's folder" : "' not understood") +
                   "; see '" + std::string(program) + " --help'\n";
      answer.status = kExitArgumentRefused;
      break;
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

/*
 * Takes a command line to an exit status in three steps that share no state. The argument strings
 * give a decision, the decision gives an answer holding the text for each stream and a status, and
 * the answer is written out. No stream is touched before that last step, so the first two can be
 * checked by comparing values. Option texts quoted in a refusal are escaped first.
 */
#include "textio/core/program_arguments.h"

#include <cstdio>
#include <string>

namespace callstats {

namespace {

/// `text` with control characters and DEL written as \xHH.
std::string printable(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    // Where char is signed, bytes from 128 up are negative and would pass the test below 32; the
    // cast keeps them unescaped.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      // Four characters, as in \x0A for a line feed, and the closing null.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown.push_back(c);
    }
  }
  return shown;
}

/// What is wrong with the command line, in words.
std::string refusalText(const ArgumentDecision& decision) {
  std::string option(1, '\'');
  option.append(printable(decision.notUnderstood)).push_back('\'');
  switch (decision.refusal) {
    case Refusal::kNeedsValue:
      return "option " + option + " needs " + decision.other;
    case Refusal::kGivenTwice:
      return "option " + option + " is given twice";
    case Refusal::kNotTogether:
      return "options '" + printable(decision.other) + "' and " + option + " do not go together";
    case Refusal::kNotUnderstood:
      break;
  }
  return "argument " + option + " not understood";
}

}  // namespace

ArgumentDecision decideArguments(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return {};
  const std::string& first = arguments.front();
  ArgumentAction action = ArgumentAction::kRefuse;
  if (first == "--help" || first == "-h") action = ArgumentAction::kShowHelp;
  if (first == "--version") action = ArgumentAction::kShowVersion;
  // Still kRefuse means that neither comparison matched. `refusal` keeps its default,
  // kNotUnderstood.
  if (action == ArgumentAction::kRefuse) return {action, first};
  // For "--help extra" the refusal names "extra", not the option before it.
  if (arguments.size() > 1) return {ArgumentAction::kRefuse, arguments[1]};
  return {action, {}};
}

std::string_view programVersion() { return CALLSTATS_VERSION; }

ArgumentAnswer answerArguments(const ArgumentDecision& decision, std::string_view program,
                               std::string_view helpText) {
  ArgumentAnswer answer;
  switch (decision.action) {
    case ArgumentAction::kShowHelp:
      answer.out = helpText;
      break;
    case ArgumentAction::kShowVersion:
      answer.out = std::string(program) + " " + std::string(programVersion()) + "\n";
      break;
    case ArgumentAction::kRun:
    case ArgumentAction::kCheck:
      break;
    case ArgumentAction::kRefuse:
      answer.err = std::string(program) + ": " + refusalText(decision) + "; see '" +
                   std::string(program) + " --help'\n";
      answer.status = kExitArgumentRefused;
      break;
  }
  return answer;
}

std::vector<std::string> argumentsOf(int argc, const char* const* argv) {
  // With argc 0, argv + 1 would lie behind argv + argc and the range would be invalid.
  if (argc < 2) return {};
  return {argv + 1, argv + argc};
}

int showArgumentAnswer(const ArgumentAnswer& answer, std::FILE* out, std::FILE* err) {
  std::fwrite(answer.out.data(), 1, answer.out.size(), out);
  // Flushed before `err` is written, so the order holds when both streams lead to the same place.
  std::fflush(out);
  std::fwrite(answer.err.data(), 1, answer.err.size(), err);
  std::fflush(err);
  return answer.status;
}

}  // namespace callstats

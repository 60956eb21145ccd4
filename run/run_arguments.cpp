#include "run/run_arguments.h"

#include <iterator>
#include <optional>
#include <string>

#include "textio/core/locations.h"

namespace callstats {

namespace {

/// How often an option may be given, and with what.
enum class Given : uint8_t {
  kAlone,  // once, with no other option (--help, --version)
  kOnce,
  kRepeatable,  // as often as wanted (--log)
};

/// One option of callstats: its names, what it takes and where it goes.
struct OptionRow {
  std::string_view name;   // "--json"
  std::string_view alias;  // another spelling ("-h", "-C"), or empty
  /// What its value is, for the refusal of an option without one ("a file name"); empty for an
  /// option that takes none.
  std::string_view needs;
  Given given = Given::kOnce;
  /// Keeps the option (its value, if it takes one) in the decision; false: the value is refused
  /// as not what the option needs.
  bool (*store)(RunArgumentDecision&, const std::string& value) = nullptr;
  /// For an output file option, instead of `store`: where its file name is kept (outputFilesOf
  /// lists these), and where the run creates the file.
  std::string RunOptions::*output = nullptr;
  Location createdAt = 0;
};

bool showHelp(RunArgumentDecision& decision, const std::string&) {
  decision.action = ArgumentAction::kShowHelp;
  return true;
}
bool showVersion(RunArgumentDecision& decision, const std::string&) {
  decision.action = ArgumentAction::kShowVersion;
  return true;
}
bool check(RunArgumentDecision& decision, const std::string&) {
  decision.action = ArgumentAction::kCheck;
  return true;
}
bool boardFolder(RunArgumentDecision& decision, const std::string& folder) {
  decision.folder = folder;
  return true;
}
bool extraLog(RunArgumentDecision& decision, const std::string& file) {
  decision.options.extraLogs.push_back(file);
  return true;
}
bool noLocal(RunArgumentDecision& decision, const std::string&) {
  decision.options.noLocal = true;
  return true;
}

/// "--days N": the window's days, 1 to 3653 in plain digits; false for anything else.
bool windowDays(RunArgumentDecision& decision, const std::string& text) {
  const bool digits = !text.empty() && text.size() <= 4 &&
                      text.find_first_not_of("0123456789") == std::string::npos;
  const int value = digits ? std::stoi(text) : 0;
  if (value < 1 || value > 3653) return false;
  decision.options.days = static_cast<int16_t>(value);
  return true;
}

constexpr std::string_view kFileName = "a file name";

/// The options of callstats, one row each; the outputs in the order the run writes them.
constexpr OptionRow kOptions[] = {
    {"--help", "-h", {}, Given::kAlone, showHelp},
    {"--version", {}, {}, Given::kAlone, showVersion},
    {"--board", "-C", "the board's folder", Given::kOnce, boardFolder},
    {"--check", {}, {}, Given::kOnce, check},
    {"--ansi", {}, kFileName, Given::kOnce, nullptr, &RunOptions::ansiFile, loc::kAnsiOpen},
    {"--ascii", {}, kFileName, Given::kOnce, nullptr, &RunOptions::asciiFile, loc::kAsciiOpen},
    {"--utf8", {}, kFileName, Given::kOnce, nullptr, &RunOptions::utf8File, loc::kUtf8Open},
    {"--json", {}, kFileName, Given::kOnce, nullptr, &RunOptions::jsonFile, loc::kJsonOpen},
    {"--svg", {}, kFileName, Given::kOnce, nullptr, &RunOptions::svgFile, loc::kSvgOpen},
    {"--day-chart",
     {},
     kFileName,
     Given::kOnce,
     nullptr,
     &RunOptions::dayChartFile,
     loc::kDayChartOpen},
    {"--day-ansi",
     {},
     kFileName,
     Given::kOnce,
     nullptr,
     &RunOptions::dayAnsiFile,
     loc::kDayAnsiOpen},
    {"--day-ascii",
     {},
     kFileName,
     Given::kOnce,
     nullptr,
     &RunOptions::dayAsciiFile,
     loc::kDayAsciiOpen},
    {"--day-utf8",
     {},
     kFileName,
     Given::kOnce,
     nullptr,
     &RunOptions::dayUtf8File,
     loc::kDayUtf8Open},
    {"--days", {}, "a number of days from 1 to 3653", Given::kOnce, windowDays},
    {"--log", {}, kFileName, Given::kRepeatable, extraLog},
    {"--no-local", {}, {}, Given::kOnce, noLocal},
};
constexpr std::size_t kOptionCount = std::size(kOptions);

/// An argument matched to its row: the spelling used, and its value when joined ("--ansi=F").
struct Matched {
  const OptionRow* row = nullptr;
  std::string_view spelling;
  bool joined = false;
  std::string_view joinedValue;
};

Matched matchOption(std::string_view argument) {
  for (const OptionRow& row : kOptions) {
    if (argument == row.name || (!row.alias.empty() && argument == row.alias)) {
      return {&row, argument, false, {}};
    }
    const bool joined = !row.needs.empty() && argument.size() > row.name.size() &&
                        argument.substr(0, row.name.size()) == row.name &&
                        argument[row.name.size()] == '=';
    if (joined) return {&row, row.name, true, argument.substr(row.name.size() + 1)};
  }
  return {};
}

RunArgumentDecision refusal(Refusal why, std::string_view option, std::string_view other = {}) {
  RunArgumentDecision refused;
  refused.action = ArgumentAction::kRefuse;
  refused.refusal = why;
  refused.notUnderstood = std::string(option);
  refused.other = std::string(other);
  return refused;
}

/// Reads the command line left to right and stops at its first fault.
class RunArgumentReader {
 public:
  explicit RunArgumentReader(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  RunArgumentDecision decide() {
    for (next_ = 0; next_ < arguments_.size();) {
      const std::string& argument = arguments_[next_++];
      const Matched matched = matchOption(argument);
      if (matched.row == nullptr) return refusal(Refusal::kNotUnderstood, argument);
      if (std::optional<RunArgumentDecision> refused = take(matched)) return *refused;
    }
    return decision_;
  }

 private:
  /// Keeps the option `matched`; a refusal when it may not be given here or lacks its value.
  std::optional<RunArgumentDecision> take(const Matched& matched) {
    const OptionRow& row = *matched.row;
    const std::size_t index = static_cast<std::size_t>(&row - kOptions);
    const bool alone = row.given == Given::kAlone;
    if (seen_[index] && row.given != Given::kRepeatable) {
      return refusal(Refusal::kGivenTwice, matched.spelling);
    }
    if (!first_.empty() && (alone || firstAlone_)) {
      return refusal(Refusal::kNotTogether, matched.spelling, first_);
    }
    seen_[index] = true;
    if (first_.empty()) {
      first_ = matched.spelling;
      firstAlone_ = alone;
    }
    const bool takesValue = !row.needs.empty();
    std::string value;
    if (takesValue) value = matched.joined ? std::string(matched.joinedValue) : nextValue();
    if ((takesValue && value.empty()) || !store(row, value)) {
      RunArgumentDecision refused = refusal(Refusal::kNeedsValue, matched.spelling);
      refused.other = std::string(row.needs);
      return refused;
    }
    return std::nullopt;
  }

  /// The argument behind the option, taken as its value; empty when there is none.
  std::string nextValue() { return next_ < arguments_.size() ? arguments_[next_++] : ""; }

  bool store(const OptionRow& row, const std::string& value) {
    if (row.output != nullptr) {
      decision_.options.*row.output = value;
      return true;
    }
    return row.store(decision_, value);
  }

  const std::vector<std::string>& arguments_;
  std::size_t next_ = 0;
  RunArgumentDecision decision_;
  bool seen_[kOptionCount] = {};
  std::string_view first_;  // the first option given, as spelt
  bool firstAlone_ = false;
};

}  // namespace

RunArgumentDecision decideRunArguments(const std::vector<std::string>& arguments) {
  return RunArgumentReader(arguments).decide();
}

std::vector<OutputFile> outputFilesOf(const RunOptions& options) {
  std::vector<OutputFile> files;
  for (const OptionRow& row : kOptions) {
    if (row.output != nullptr && !(options.*row.output).empty()) {
      files.push_back({row.name, &(options.*row.output), row.createdAt});
    }
  }
  return files;
}

}  // namespace callstats

#include "run/error_hint.h"

#include <optional>
#include <string_view>

#include "run/shown_text.h"
#include "textio/console/command_shell.h"
#include "textio/core/locations.h"

namespace callstats {

namespace {

/// The file that the operations of a location work on, by the ranges of the location list.
enum class Subject {
  kNone,
  kConfig,
  kCallerLog,
  kInterpreter,
  kSysopReport,
  kBulletin,
  kOutputFile
};

Subject subjectOf(Location location) {
  if (location >= 10 && location <= 19) return Subject::kConfig;
  if (location == loc::kRunClear || location == loc::kRunType) return Subject::kInterpreter;
  if (location >= 40 && location <= 69) return Subject::kCallerLog;  // the log and its entries
  if (location >= 100 && location <= 119) return Subject::kSysopReport;
  if (location >= loc::kBulletinOpen && location <= 169) return Subject::kBulletin;
  if (location >= loc::kAnsiOpen && location <= 209) return Subject::kOutputFile;
  return Subject::kNone;
}

bool isOpen(Location location) {
  return location == loc::kConfigOpen || location == loc::kLogOpen || location == loc::kRunClear ||
         location == loc::kRunType;
}

// What separates a folder from a name in a path of the system: on Windows also "\" and a
// drive's ":".
#ifdef _WIN32
constexpr std::string_view kFolderSeparators = "/\\:";
#else
constexpr std::string_view kFolderSeparators = "/";
#endif

bool isAbsolute(std::string_view name) {
#ifdef _WIN32
  // A name on a drive ("C:\BBS", "C:BBS") is not looked for in the current folder either.
  if (name.size() >= 2 && name[1] == ':') return true;
#endif
  return !name.empty() && (name.front() == '/' || name.front() == '\\');
}

/// `name` and, when it is relative, the folder it is looked for in, with `between` (a verb)
/// after the name: "CALLERS.LOG not found in /srv/bbs".
std::string nameIn(std::string_view shown, std::string_view name, const std::string& folder,
                   std::string_view between = {}) {
  std::string text(shown);
  text.append(between);
  if (!isAbsolute(name) && !folder.empty()) text.append(" in ").append(shownPath(folder));
  return text;
}

/// A configured path for the sentence; an empty one is said to be empty.
std::string configuredName(const Text& path, const std::string& folder) {
  if (path.empty()) return "no name: the setting is empty";
  return nameIn(shownName(path), path, folder);
}

/// The file of the output option whose steps `location` names.
const std::string& outputFileOf(Location location, const RunOptions& options) {
  if (location <= loc::kAnsiClose) return options.ansiFile;
  if (location <= loc::kAsciiClose) return options.asciiFile;
  if (location <= loc::kUtf8Close) return options.utf8File;
  if (location <= loc::kJsonClose) return options.jsonFile;
  if (location <= loc::kSvgClose) return options.svgFile;
  if (location <= loc::kDayChartClose) return options.dayChartFile;
  if (location <= loc::kDayAnsiClose) return options.dayAnsiFile;
  if (location <= loc::kDayAsciiClose) return options.dayAsciiFile;
  return options.dayUtf8File;
}

// A window (--days) over logs without a date: what a date is, and what to do.
std::string noDatedEntrySentence(const HintContext& context) {
  std::string days;
  if (context.options != nullptr) days.append(" ").append(std::to_string(context.options->days));
  return "no call entry of the caller logs has a date (MM-DD-YY, MM-DD-YYYY, MM/DD/YY or "
         "MM/DD/YYYY, starting 15 to 41 places behind \"called at\"), so the window of --days" +
         days +
         " has no end and no report is written; run without --days, and see what "
         "callstats --check says of the log's dates";
}

}  // namespace

std::string errorHint(const RunTimeError& error, const HintContext& context) {
  static const RunConfig kNoSettings;
  const RunConfig& config = context.config != nullptr ? *context.config : kNoSettings;
  const Location location = error.location();
  const std::string_view words = loc::locationWords(location);
  const std::string_view meaning = errorCodeMeaning(error.code());
  std::optional<std::string> comspec;
  if (context.environment != nullptr) comspec = comspecValue(*context.environment);
  const Text& callerLog = context.logBeingRead != nullptr && !context.logBeingRead->empty()
                              ? *context.logBeingRead
                              : config.callerLogPath;

  std::string what;  // the file, as the sentence names it
  switch (subjectOf(location)) {
    case Subject::kConfig:
      what = nameIn("CALLPLOT.CFG", "CALLPLOT.CFG", context.folder);
      break;
    case Subject::kCallerLog:
      what = configuredName(callerLog, context.folder);
      break;
    case Subject::kSysopReport:
      what = nameIn("SYSOP.RPT", "SYSOP.RPT", context.folder);
      break;
    case Subject::kBulletin:
      what = configuredName(config.bulletinPath, context.folder);
      break;
    case Subject::kOutputFile:
      if (context.options != nullptr) {
        what = configuredName(outputFileOf(location, *context.options), context.folder);
      }
      break;
    case Subject::kInterpreter:
      if (comspec) what = "COMSPEC " + nameIn(shownName(*comspec), *comspec, context.folder);
      break;
    case Subject::kNone:
      break;
  }

  std::string sentence;
  if (error.code() == errc::kFileNotFound && isOpen(location)) {
    // The commonest failure in the plainest words.
    switch (subjectOf(location)) {
      case Subject::kConfig:
        sentence = nameIn("CALLPLOT.CFG", "CALLPLOT.CFG", context.folder, " not found");
        break;
      case Subject::kCallerLog:
        sentence = "the caller log " +
                   nameIn(shownName(callerLog), callerLog, context.folder, " not found");
        break;
      default: {
        const std::string name = comspec ? *comspec : std::string();
        sentence = "the command interpreter " + shownName(name) + " (COMSPEC) not found";
        if (name.find_first_of(kFolderSeparators) == std::string::npos) {
          if (!context.folder.empty()) sentence.append(" in ").append(shownPath(context.folder));
          sentence += ": COMSPEC must be its full path, there is no PATH search";
        }
        break;
      }
    }
  } else if (location == loc::kNoDatedEntry && error.code() == errc::kIllegalFunctionCall) {
    sentence = std::string(words) + ": " + noDatedEntrySentence(context);
  } else if (error.code() == errc::kIllegalFunctionCall &&
             subjectOf(location) == Subject::kInterpreter && !comspec) {
    sentence = std::string(words) + ": COMSPEC is not set";
  } else {
    sentence = words.empty() ? "the run" : std::string(words);
    if (!what.empty()) sentence.append(" (").append(what).append(")");
    sentence.append(": ").append(meaning.empty() ? "an error" : meaning);
  }
  return "callstats: " + sentence + " (error " + std::to_string(error.code()) + " at " +
         std::to_string(location) + "; see callstats(1))";
}

std::string folderChangeHint(std::string_view folder, int16_t code) {
  return "callstats: cannot change to the board's folder " + shownPath(folder) + ": " +
         std::string(errorCodeMeaning(code)) + " (error " + std::to_string(code) +
         "; see callstats(1))";
}

}  // namespace callstats

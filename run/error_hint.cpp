#include "run/error_hint.h"

#include <optional>
#include <string_view>

#include "run/shown_text.h"
#include "textio/core/locations.h"
#include "textio/core/system_facts.h"
#include "textio/process/command_shell.h"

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

/// Whether `location` creates a file: SYSOP.RPT, the bulletin, a file of an output option (each
/// option's steps are open, write, close).
bool isCreate(Location location) {
  return location == loc::kSysopOpen || location == loc::kBulletinOpen ||
         (location >= loc::kAnsiOpen && location <= loc::kSvgOpen &&
          (location - loc::kAnsiOpen) % 3 == 0);
}

/// Whether `name` is not looked for in a folder: from the root as the system has it, or in
/// DOS's way ("\BBS\CALLERS.LOG", as CALLPLOT.CFG names it).
bool isAbsolute(std::string_view name) {
  return host::isFromTheRoot(name) || (!name.empty() && name.front() == '\\');
}

/// Whether `path` names a folder, not only a file: on a system with drives "C:" names one too.
bool namesAFolder(std::string_view path) {
  return path.find_first_of(host::kFolderSeparators) != std::string_view::npos ||
         (!host::kDrivesAreFolders && path.find(':') != std::string_view::npos);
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

/// What the sentences and the advice look at.
struct Facts {
  int16_t code;
  Location location;
  Subject subject;
  const HintContext& context;
  const RunConfig& config;
  std::optional<std::string> comspec;
  /// The caller log being read, and whether it is one of --log.
  const Text& callerLog;
  bool extraLog;
  /// The file the location works on, as configured or given (empty: none or not known).
  std::string file;
  InstalledFiles installed;
};

std::string fileOf(const Facts& f) {
  switch (f.subject) {
    case Subject::kConfig:
      return "CALLPLOT.CFG";
    case Subject::kCallerLog:
      return f.callerLog;
    case Subject::kSysopReport:
      return "SYSOP.RPT";
    case Subject::kBulletin:
      return f.config.bulletinPath;
    case Subject::kOutputFile:
      return f.context.options != nullptr ? outputFileOf(f.location, *f.context.options) : "";
    case Subject::kInterpreter:
      return f.comspec.value_or("");
    case Subject::kNone:
      break;
  }
  return {};
}

/// The file in the generic sentence: "CALLERS.LOG in /srv/bbs", "COMSPEC /bin/sh".
std::string shownFile(const Facts& f) {
  if (f.subject == Subject::kNone) return {};
  if (f.subject == Subject::kInterpreter) {
    return f.comspec ? "COMSPEC " + nameIn(shownName(*f.comspec), *f.comspec, f.context.folder)
                     : std::string();
  }
  if (f.subject == Subject::kOutputFile && f.context.options == nullptr) return {};
  return configuredName(f.file, f.context.folder);
}

/// The folder that holds `name` (a setting or an option's file), for the sentence: its folder
/// part, placed in the run's folder when relative, or the run's folder itself.
std::string folderOf(const Facts& f) {
  const std::size_t last = f.file.find_last_of("/\\");
  if (last == std::string::npos) {
    return f.context.folder.empty() ? "the board's folder" : shownPath(f.context.folder);
  }
  const std::string folder = f.file.substr(0, last == 0 ? 1 : last);
  return nameIn(shownName(folder), folder, f.context.folder);
}

/// Whether the file is named on a DOS drive ("C:\BBS\CALLERS.LOG"), which a system without
/// drives looks for in a folder or link named "C:" in the board's folder.
bool onDrive(const Facts& f) {
  const std::string& name = f.file;
  const auto letter = static_cast<unsigned char>(name.empty() ? '\0' : name[0]);
  return host::kDrivesAreFolders && name.size() >= 2 && name[1] == ':' &&
         ((letter | 0x20) >= 'a' && (letter | 0x20) <= 'z');
}

bool onAFile(const Facts& f) {
  return f.subject == Subject::kCallerLog || f.subject == Subject::kBulletin ||
         f.subject == Subject::kOutputFile;
}

/// The interpreter to set as COMSPEC, as the advice names it.
std::string shellToSet(const Facts& f) {
  if (!f.installed.shell.empty()) return shownPath(f.installed.shell);
  return "the full path of callstats-shell";
}

/// Where the setting or the option that names the file is.
std::string whereNamed(const Facts& f) {
  if (f.subject == Subject::kCallerLog) {
    return f.extraLog ? "the name given to --log" : "setting 2 (line 2) of CALLPLOT.CFG";
  }
  if (f.subject == Subject::kBulletin) return "setting 4 (line 4) of CALLPLOT.CFG";
  return "the option's file name";
}

/// One rule: when it applies, and what it says.
struct Rule {
  bool (*applies)(const Facts&);
  std::string (*says)(const Facts&);
};

// What failed, for the failures that need more than the location's words: the first rule that
// applies gives the sentence.
constexpr Rule kSentences[] = {
    {[](const Facts& f) { return f.code == errc::kFileNotFound && f.location == loc::kConfigOpen; },
     [](const Facts& f) {
       return nameIn("CALLPLOT.CFG", "CALLPLOT.CFG", f.context.folder, " not found");
     }},
    {[](const Facts& f) { return f.code == errc::kFileNotFound && f.location == loc::kLogOpen; },
     [](const Facts& f) {
       return "the caller log " +
              nameIn(shownName(f.callerLog), f.callerLog, f.context.folder, " not found");
     }},
    {[](const Facts& f) {
       return f.code == errc::kFileNotFound && f.subject == Subject::kInterpreter;
     },
     [](const Facts& f) {
       std::string sentence =
           "the command interpreter " + shownName(f.file) + " (COMSPEC) not found";
       if (!namesAFolder(f.file)) {
         if (!f.context.folder.empty()) sentence.append(" in ").append(shownPath(f.context.folder));
         sentence += ": COMSPEC must be its full path, there is no PATH search";
       }
       return sentence;
     }},
    {[](const Facts& f) {
       return f.code == errc::kIllegalFunctionCall && f.subject == Subject::kInterpreter &&
              !f.comspec;
     },
     [](const Facts& f) {
       return std::string(loc::locationWords(f.location)) + ": COMSPEC is not set";
     }},
    {[](const Facts& f) { return f.code == errc::kInputPastEnd && f.location == loc::kLogRead; },
     [](const Facts& f) {
       return "the caller log " + configuredName(f.callerLog, f.context.folder) +
              " ends in a line without a line end";
     }},
    {[](const Facts& f) {
       return f.code == errc::kIllegalFunctionCall && f.location == loc::kNoDatedEntry;
     },
     [](const Facts& f) {
       return std::string(loc::locationWords(f.location)) + ": " + noDatedEntrySentence(f.context);
     }},
    {[](const Facts& f) { return f.code == errc::kOverflow && f.location == loc::kCallsSeen; },
     [](const Facts& f) {
       const std::string log = configuredName(f.config.callerLogPath, f.context.folder);
       const bool more = f.context.options != nullptr && !f.context.options->extraLogs.empty();
       return more ? "more than 32,767 call entries in the caller logs together (" + log +
                         " and those of --log)"
                   : "more than 32,767 call entries in the caller log " + log;
     }},
};

// What to do: the first rule that applies gives the advice.
constexpr Rule kAdvice[] = {
    {[](const Facts& f) { return f.code == errc::kFileNotFound && f.location == loc::kConfigOpen; },
     [](const Facts&) -> std::string {
       return "start callstats in the board's folder, or name that folder with -C DIR";
     }},
    {[](const Facts& f) { return f.code == errc::kFileNotFound && f.location == loc::kLogOpen; },
     [](const Facts& f) {
       if (f.extraLog) return "check " + whereNamed(f);
       return "check " + whereNamed(f) + " (callstats --check shows where it is looked for)";
     }},
    {[](const Facts& f) {
       return f.code == errc::kFileNotFound && f.subject == Subject::kInterpreter;
     },
     [](const Facts& f) { return "set COMSPEC to " + shellToSet(f); }},
    {[](const Facts& f) {
       return f.code == errc::kIllegalFunctionCall && f.subject == Subject::kInterpreter &&
              !f.comspec;
     },
     [](const Facts& f) {
       return "set COMSPEC to the command interpreter that shows the bulletin, " + shellToSet(f) +
              ", where the run is started (" + std::string(host::kHintWhereStarted) + ")";
     }},
    {[](const Facts& f) { return f.code == errc::kInputPastEnd && f.location == loc::kLogRead; },
     [](const Facts&) -> std::string {
       return "the board may still be writing the log, or the log was cut short: run callstats "
              "once the board has closed the log (a later time for the nightly run), or end "
              "the log's last line with a line end";
     }},
    {[](const Facts& f) { return f.code == errc::kOverflow && f.location == loc::kCallsSeen; },
     [](const Facts& f) {
       if (!host::kDrivesAreFolders) {
         return std::string(
             "rotate or trim the log: move it aside, and the board starts a new "
             "one");
       }
       const std::string example =
           !f.installed.logrotateExample.empty()
               ? shownPath(f.installed.logrotateExample)
               : "examples/callstats.logrotate (the package installs it as " +
                     std::string(kPackagedLogrotateExample) + ")";
       return "rotate or trim the log, for example every month with logrotate: see " + example;
     }},
    {[](const Facts& f) { return f.code == errc::kPathNotFound && onAFile(f) && onDrive(f); },
     [](const Facts& f) {
       const std::string drive = shownName(f.file.substr(0, 2));
       const std::string link = f.context.folder.empty()
                                    ? drive + " in the board's folder"
                                    : shownPath(f.context.folder + "/" + f.file.substr(0, 2));
       return "a path on drive " + drive + " is looked for under " + link +
              " (a folder or link in the board's folder), and a folder on the way is missing: "
              "make " +
              drive +
              " there a link to the folder that holds the drive's files (ln -s "
              "FOLDER " +
              link + "), or name the file by a path of this system in " + whereNamed(f);
     }},
    {[](const Facts& f) { return f.code == errc::kPathNotFound && onAFile(f); },
     [](const Facts& f) {
       return "a folder on the way (" + folderOf(f) + ") does not exist: create it, or change " +
              whereNamed(f);
     }},
    {[](const Facts& f) { return f.code == errc::kAccessRefused && isCreate(f.location); },
     [](const Facts& f) {
       return "the user the run runs as may not write in " + folderOf(f) +
              " or the file is read-only: give that user write access" +
              std::string(host::kHintHeldOpen);
     }},
    {[](const Facts& f) {
       return f.code == errc::kAccessRefused &&
              (f.location == loc::kConfigOpen || f.location == loc::kLogOpen);
     },
     [](const Facts&) {
       return "the user the run runs as may not read it: give that user read access" +
              std::string(host::kHintHeldOpen);
     }},
    {[](const Facts& f) { return f.code == errc::kDiskWriteProtected && isCreate(f.location); },
     [](const Facts& f) {
       return "the disk that holds " + folderOf(f) +
              " is read-only (mounted read-only, or write-protected): write the file elsewhere";
     }},
};

std::string firstThatApplies(const Rule* rules, std::size_t count, const Facts& facts) {
  for (std::size_t i = 0; i < count; ++i) {
    if (rules[i].applies(facts)) return rules[i].says(facts);
  }
  return {};
}

/// The location's words, the file and the code's meaning.
std::string plainSentence(const Facts& f) {
  const std::string_view words = loc::locationWords(f.location);
  const std::string_view meaning = errorCodeMeaning(f.code);
  std::string sentence = words.empty() ? "the run" : std::string(words);
  const std::string what = shownFile(f);
  if (!what.empty()) sentence.append(" (").append(what).append(")");
  sentence.append(": ").append(meaning.empty() ? "an error" : meaning);
  return sentence;
}

}  // namespace

std::string errorHint(const RunTimeError& error, const HintContext& context) {
  static const RunConfig kNoSettings;
  const RunConfig& config = context.config != nullptr ? *context.config : kNoSettings;
  const bool extraLog = context.logBeingRead != nullptr && !context.logBeingRead->empty() &&
                        *context.logBeingRead != config.callerLogPath;
  Facts facts{error.code(),
              error.location(),
              subjectOf(error.location()),
              context,
              config,
              context.environment != nullptr ? comspecValue(*context.environment) : std::nullopt,
              extraLog ? *context.logBeingRead : config.callerLogPath,
              extraLog,
              {},
              context.installed != nullptr ? *context.installed : InstalledFiles{}};
  facts.file = fileOf(facts);

  std::string sentence = firstThatApplies(kSentences, std::size(kSentences), facts);
  if (sentence.empty()) sentence = plainSentence(facts);
  const std::string advice = firstThatApplies(kAdvice, std::size(kAdvice), facts);
  if (!advice.empty()) sentence.append("; ").append(advice);
  return "callstats: " + sentence + " (error " + std::to_string(error.code()) + " at " +
         std::to_string(error.location()) + "; " + std::string(host::kHintReference) + ")";
}

std::string folderChangeHint(std::string_view folder, int16_t code) {
  return "callstats: cannot change to the board's folder " + shownPath(folder) + ": " +
         std::string(errorCodeMeaning(code)) + " (error " + std::to_string(code) + "; " +
         std::string(host::kHintReference) + ")";
}

}  // namespace callstats

/*
 * Rehearses the file steps of a run and builds a text report of what each would give. One Check
 * object does this in a single pass: run() calls the steps in a fixed order, because later ones
 * need the settings, the node table and the tally that earlier ones fill. A step adds its lines to
 * the report at once, keeps its warnings back for the end and hands errors to fail(), which holds
 * on to the first. That first error becomes the status, unless an output clash outranks it.
 */
#include "run/board_check.h"

#include <optional>
#include <string_view>

#include "analysis/call_tally.h"
#include "analysis/caller_log_scanner.h"
#include "analysis/day_tally.h"
#include "reports/day_chart.h"
#include "run/output_clash.h"
#include "run/run_config.h"
#include "run/shown_text.h"
#include "textio/console/console.h"
#include "textio/core/locations.h"
#include "textio/core/system_facts.h"
#include "textio/files/file_table.h"
#include "textio/process/command_shell.h"

namespace callstats {

namespace {

// The top of an int16_t: a run that meets one call entry more ends with error 6 at 45.
constexpr int16_t kMaxCount = 32767;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

/// "error 62 at 41 (read a field of the caller log: input past end)".
std::string failureText(const RunTimeError& error) {
  std::string text =
      "error " + std::to_string(error.code()) + " at " + std::to_string(error.location()) + " (";
  // A location without words leaves just the code's meaning in the brackets, as in "error 62 at 41
  // (input past end)".
  const std::string_view words = loc::locationWords(error.location());
  if (!words.empty()) text.append(words).append(": ");
  return text.append(errorCodeMeaning(error.code())).append(")");
}

/// What the entries' dates of one log are, for --days: "caller log dates: 330 dated call
/// entries, 10 undated; 03-11-1991 to 03-16-1991; written MM-DD-YY" (`label` "caller log" or
/// "--log"). `onlyLog`: no other log is read, so a log without dates fails a run with --days.
std::string datesLine(const DayTally& dates, std::string_view label, bool onlyLog) {
  std::string text = std::string(label) + " dates: ";
  const int32_t undated = dates.undatedEntries();
  // This case must return first: without a dated entry there is no oldest or newest date to
  // dereference below.
  if (dates.datedEntries() == 0) {
    // A log with no entries at all gets no bracket, while one with 12 undated entries gets " (of
    // 12)".
    return text + "no call entry has a date" +
           (undated > 0 ? " (of " + std::to_string(undated) + ")" : std::string()) +
           (onlyLog ? ": a run with --days ends with error 5 at 65" : "");
  }
  text += std::to_string(dates.datedEntries()) +
          (dates.datedEntries() == 1 ? " dated call entry, " : " dated call entries, ") +
          std::to_string(undated) + " undated; " + chartDate(*dates.oldestDate()) + " to " +
          chartDate(*dates.newestDate()) + "; written ";
  // Two forms with 300 and 30 entries give "MM-DD-YY (300), MM/DD/YY (30)"; forms without entries
  // are left out.
  std::string forms;
  int16_t used = 0;
  for (int16_t f = 0; f < kDateFormCount; ++f) {
    const int32_t entries = dates.formEntries(static_cast<DateForm>(f));
    if (entries == 0) continue;
    forms += (forms.empty() ? "" : ", ") + std::string(dateFormName(static_cast<DateForm>(f))) +
             " (" + std::to_string(entries) + ")";
    ++used;
  }
  // A single form needs no split by count, so its bracket is cut. With one form used, " (" is sure
  // to be found, which keeps erase() off npos.
  if (used == 1) forms.erase(forms.find(" ("));
  return text + forms;
}

/// The run-time error that `status` of a request at `location` gives.
RunTimeError errorOf(OsStatus status, Location location) {
  return RunTimeError(errorForStatus(status), location);
}

/// The check's lines and the first failure in the run's order.
class Check {
 public:
  // Keeps a reference to the services, so they must outlive the object. The folder is asked for
  // once and serves for all relative paths.
  explicit Check(BoardCheckServices& services)
      : services_(services), folder_(services.probe.currentFolder()) {}

  BoardCheckResult run() {
    line("board folder: " + shownPath(folder_));
    checkConfig();
    checkNodeTable();
    checkCallerLog();
    checkExtraLogs();
    checkSysopReport();
    checkBulletin();
    checkOutputs();
    checkComspec();
    // Clashes are looked for last but decide first: their result is kept while the warnings are
    // printed directly above the result line.
    const bool clashes = checkClashes();
    for (const std::string& warning : warnings_) line("warning: " + warning);
    // A clash hides a failure found earlier: with a missing caller log and a clash, the status is
    // kExitArgumentRefused and not the log's error code, since such a run never reaches the log.
    if (clashes) {
      line("result: the run is refused before it starts, an output being a file of the run, " +
           std::string("status ") + std::to_string(kExitArgumentRefused));
      return {report_, kExitArgumentRefused};
    }
    if (failure_) {
      line("result: the run would end with " + failureText(*failure_) + ", status " +
           std::to_string(failure_->code()));
    } else {
      line("result: the run gets through its file steps, status 0");
    }
    return {report_, failure_ ? failure_->code() : 0};
  }

 private:
  void line(const std::string& text) { report_.append(text).push_back('\n'); }
  void warn(const std::string& text) { warnings_.push_back(text); }
  // Keeps the first error, as a run stops there. If both the caller log and the bulletin fail, the
  // status is the log's, though both lines are in the report.
  void fail(const RunTimeError& error) {
    if (!failure_) failure_ = error;
  }

  /// A resolved path as this disk has it: absolute, and where its links lead when elsewhere.
  std::string onDisk(const std::string& path) {
    std::string absolute = path;
    // In the folder "/srv/bbs", "CALLERS.LOG" becomes "/srv/bbs/CALLERS.LOG"; a folder that
    // already ends in a separator, such as "/", gets no second one.
    if (!host::isFromTheRoot(path)) {
      absolute = folder_;
      if (absolute.empty() || absolute.back() != host::kFolderSeparator) {
        absolute.push_back(host::kFolderSeparator);
      }
      absolute += path;
    }
    std::string text = shownPath(absolute);
    const std::string real = services_.probe.realPath(path);
    // The two paths are compared as they are, before shownPath changes their look. An empty real
    // path adds nothing.
    if (!real.empty() && real != absolute) text += " (is " + shownPath(real) + ")";
    return text;
  }

  void checkConfig() {
    FileTable files(services_.fileSystem);
    // Resolved for the report's line; readRunConfigInto finds and opens the file by itself.
    const std::string path = services_.fileSystem.resolveName(capitalizedFileName(kConfigFileName));
    try {
      readRunConfigInto(files, config_);
      settingsRead_ = 4;
      line("CALLPLOT.CFG: " + onDisk(path));
    } catch (const RunTimeError& error) {
      // The error can come in the middle of reading, with the file still open.
      files.closeAll();
      fail(error);
      line("CALLPLOT.CFG: " + onDisk(path) + ": " + failureText(error));
      // Settings 1 to 3 are read at 11 to 13 and setting 4 at 14; 15 rounds setting 3.
      const Location at = error.location();
      // Turns the place of the failure into the number of usable settings: at 13 it is 13 - 11 =
      // 2, and at 15 also 2, as setting 3 was read but gave no count. Any other location, such as
      // the open, gives 0.
      settingsRead_ = at >= loc::kConfigSystemName && at <= loc::kConfigBulletin
                          ? at - loc::kConfigSystemName
                          : (at == loc::kConfigNodeCountRound ? 2 : 0);
    }
    const char* const names[] = {"setting 1, the board's name", "setting 2, the caller log's path",
                                 "setting 3, the node count", "setting 4, the bulletin's path"};
    // Settings behind the failure are listed as "not read" instead of showing what config_ holds
    // for them by default.
    for (int i = 0; i < 4; ++i) {
      std::string value = "not read";
      if (i < settingsRead_) {
        value =
            i == 2 ? std::to_string(config_.nodeCount)
                   : shownSetting(i == 0 ? config_.systemName
                                         : (i == 1 ? config_.callerLogPath : config_.bulletinPath));
      }
      line(std::string(names[i]) + ": " + value);
    }
    // Each limit is the setting's own position, so a value that was not read is not judged.
    // Setting 3 is a number and needs no text warnings.
    if (settingsRead_ >= 1) warnAboutText(names[0], config_.systemName, false);
    if (settingsRead_ >= 2) warnAboutText(names[1], config_.callerLogPath, true);
    if (settingsRead_ >= 4) warnAboutText(names[3], config_.bulletinPath, true);
  }

  void warnAboutText(const std::string& name, std::string_view text, bool isPath) {
    std::string_view rest = text;
    // The mark can stand only at the start of the file, which is where setting 1, the one text
    // that is no path, begins.
    if (!isPath && rest.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
      warn("CALLPLOT.CFG begins with a UTF-8 byte-order mark: the bulletin's title shows it as " +
           shownName(kByteOrderMark) + "; save the file as plain text without one");
      // Dropped so that the tests below judge the name alone and not the mark's three bytes.
      rest.remove_prefix(kByteOrderMark.size());
    }
    if (looksLikeUtf8(rest)) {
      warn(name + ", is UTF-8 text (\"" + shownPath(rest) + "\"), but CALLPLOT.CFG and the " +
           "bulletin are code page 437: callers see " + shownSetting(rest) +
           "; write the setting in code page 437");
    }
    if (isPath && !rest.empty() && rest.front() == '\t') {
      warn(name + ", begins with a tab: only blanks are dropped before a setting, so the tab is " +
           "part of the name; remove it");
    }
    // Counts from the end. The size test comes first, so a text of three blanks stops at 3 and the
    // index does not wrap below zero.
    std::size_t blanks = 0;
    while (blanks < rest.size() && rest[rest.size() - 1 - blanks] == ' ') ++blanks;
    if (blanks > 0) {
      warn(name + ", ends in " + std::to_string(blanks) + (blanks == 1 ? " blank" : " blanks") +
           (isPath ? ": no part of the file's name, but shown on the screen and in the TYPE command"
                   : ": the bulletin's title shows them"));
    }
    if (!isPath) warnAboutControls(name, rest);
  }

  /// A control character in the name goes into the bulletin as it is, and from there to the
  /// callers' terminals, which act on it.
  void warnAboutControls(const std::string& name, std::string_view text) {
    std::string found;
    for (const char c : text) {
      const auto code = static_cast<unsigned char>(c);
      // The cast matters where char is signed: a code page 437 letter such as 0x82 would be
      // negative and pass for a control character. Each code is listed once, in the order of its
      // first appearance.
      if ((code < 0x20 || code == 0x7F) && found.find(c) == std::string::npos) found.push_back(c);
    }
    if (found.empty()) return;
    std::string listed;
    for (const char c : found) {
      listed += (listed.empty() ? "" : ", ") + shownName(std::string_view(&c, 1));
    }
    warn(name + ", holds control characters (" + listed + "): the bulletin passes them to " +
         "callers' terminals, which act on them (the --ansi, --ascii, --utf8 and --svg files " +
         "show stand-ins); remove them");
  }

  // Creates the table in the tally that the log scans fill, so it must come before them. Success
  // adds no line; without setting 3 there is no size to try, and checkConfig has recorded why.
  void checkNodeTable() {
    if (settingsRead_ < 3) return;
    try {
      tally_.nodeCalls.create(config_.nodeCount, loc::kCreateNodeTable);
    } catch (const RunTimeError& error) {
      fail(error);
      line("node table: " + failureText(error));
    }
  }

  void checkCallerLog() {
    if (settingsRead_ < 2) {
      line("caller log: not known");
      return;
    }
    const Text& name = config_.callerLogPath;
    const std::string capitalized = capitalizedFileName(name);
    const Device device = deviceForName(capitalized);
    if (device == Device::kKeyboard) {
      line("caller log: standard input (KYBD:), not read by the check");
      return;
    }
    std::string label = "caller log: ";
    // An empty setting 2 takes neither branch: scanLog tries the open under the bare label and
    // reports what it gives.
    if (device == Device::kNone && !capitalized.empty()) {
      const std::string path = services_.fileSystem.resolveName(capitalized);
      label += onDisk(path) + ": ";
      // Asked before any open, because opening or reading a FIFO or a device could block the
      // check.
      const PathFacts facts = services_.probe.factsOf(path);
      if (facts.kind == PathKind::kFifo || facts.kind == PathKind::kDevice) {
        line(label + (facts.kind == PathKind::kFifo ? "a FIFO" : "a device") +
             ", not read by the check (the run waits on it as long as it gives no end)");
        return;
      }
    } else if (device != Device::kNone) {
      // Five characters hold a device name with its colon, as in "KYBD:".
      label += capitalized.substr(0, 5) + " (a device): ";
    }

    // Hands on the name as configured, not the resolved path: with kDos the scan applies the
    // naming rules itself.
    scanLog(label, name, FileNaming::kDos);
  }

  /// Each --log, as the run reads it after the configured log: into the same tally, so the
  /// 32,767 limit is on the sum.
  void checkExtraLogs() {
    for (const std::string& log : services_.options.extraLogs) {
      // A --log name is a host path: it is neither capitalized nor tested for a device name such
      // as "KYBD:".
      const std::string label = "--log: " + onDisk(log) + ": ";
      const PathFacts facts = services_.probe.factsOf(log);
      if (facts.kind == PathKind::kFifo || facts.kind == PathKind::kDevice) {
        line(label + (facts.kind == PathKind::kFifo ? "a FIFO" : "a device") +
             ", not read by the check (the run waits on it as long as it gives no end)");
        continue;
      }
      scanLog(label, Text(log), FileNaming::kHost);
    }
    // Speaks up when only the sum is too large: 20,000 and 15,000 entries give 35,000. A single
    // log over the limit has already had its own warning in scanLog.
    if (!services_.options.extraLogs.empty() && entriesInAll_ > kMaxCount && !overLimitSaid_) {
      warn("the caller logs hold " + std::to_string(entriesInAll_) +
           " call entries together, more than 32,767: the run ends with error 6 at 45; rotate " +
           "or trim them (for example monthly, while the board is idle)");
    }
  }

  /// The line of one caller log: whether it opens and how many call entries it holds.
  void scanLog(const std::string& label, const Text& name, FileNaming naming) {
    // Runs the real scanner on a console over screen_, a null backend. The tally carries on from
    // log to log, while the dates are collected afresh for each.
    FileTable files(services_.fileSystem);
    Console console(screen_, 80, {1, 1});
    std::optional<RunTimeError> scanError;
    DayTally dates;
    tally_.days = &dates;
    // callsSeen runs on over all logs, so one log's share is a difference: 200 before and 250
    // after means 50 entries.
    const int64_t seenBefore = tally_.callsSeen;
    try {
      scanCallerLog(name, tally_, files, console, naming);
    } catch (const RunTimeError& error) {
      scanError = error;
    }
    // dates ends with this method but tally_ lives on, so the pointer must be taken back whether
    // or not the scan failed.
    tally_.days = nullptr;
    files.closeAll();
    // A log that does not open has no entries or dates to report, so the method ends here.
    if (scanError && scanError->location() == loc::kLogOpen) {
      fail(*scanError);
      line(label + "does not open: " + failureText(*scanError));
      return;
    }
    int64_t entries = tally_.callsSeen - seenBefore;
    // The overflow cuts the scan short. With 20,000 entries in earlier logs and 15,000 in this
    // one, the difference stops near 12,767, so the log is read again to get its full 15,000.
    if (scanError && scanError->location() == loc::kCallsSeen) entries = countEntries(name, naming);
    entriesInAll_ += entries;
    std::string text = label + "opens; " + std::to_string(entries) +
                       (entries == 1 ? " call entry" : " call entries");
    if (scanError) {
      fail(*scanError);
      text += "; the scan ends with " + failureText(*scanError);
    }
    line(text);
    // The naming tells the logs apart: setting 2 comes with kDos, a --log with kHost.
    const bool configured = naming == FileNaming::kDos;
    line(datesLine(dates, configured ? "caller log" : "--log",
                   configured && services_.options.extraLogs.empty()));
    if (entries > kMaxCount) {
      overLimitSaid_ = true;
      warn("the caller log holds " + std::to_string(entries) +
           " call entries, more than 32,767: the run ends with error 6 at 45 every night; " +
           "rotate or trim the log (for example monthly, while the board is idle)");
    }
  }

  /// Every marker of the log, counted past 32,767, with the run's field rules.
  int64_t countEntries(const Text& name, FileNaming naming) {
    // Uses a table of its own; scanLog has closed its files before it calls this.
    FileTable files(services_.fileSystem);
    int64_t entries = 0;
    try {
      files.openInput(kRunFileNumber, name, loc::kLogOpen, naming);
      Text field;
      while (!files.atEnd(kRunFileNumber, loc::kLogAtEnd)) {
        files.readTextField(kRunFileNumber, field, loc::kLogRead);
        const std::string_view view(field);
        // One field can hold several markers, so the search goes on one byte behind each hit. A
        // marker split between two fields is not counted.
        for (std::size_t at = view.find(kCallMarker); at != std::string_view::npos;
             at = view.find(kCallMarker, at + 1)) {
          ++entries;
        }
      }
    } catch (const RunTimeError&) {
      // Counted up to the failure; the scan has reported it.
    }
    files.closeAll();
    return entries;
  }

  /// What creating `name` as a report would give (`openLoc` its location), on a line.
  void checkReport(const std::string& label, const Text& name, Location openLoc) {
    const std::string capitalized = capitalizedFileName(name);
    // Caught before the path is resolved: an empty name is no file to probe.
    if (capitalized.empty()) {
      const RunTimeError error(errc::kBadFileName, openLoc);
      fail(error);
      line(label + ": " + failureText(error));
      return;
    }
    const Device device = deviceForName(capitalized);
    // A device is judged by its kind alone, without a look at the disk. The null device and the
    // screen take a report, the keyboard cannot be written to, and the rest count as an I/O error.
    if (device != Device::kNone) {
      const std::string shown = label + ": " + capitalized.substr(0, 5) + " (a device)";
      if (device == Device::kNull || device == Device::kScreen) {
        line(shown + ": takes the report");
        return;
      }
      const RunTimeError error(
          device == Device::kKeyboard ? errc::kBadFileMode : errc::kDeviceIoError, openLoc);
      fail(error);
      line(shown + ": " + failureText(error));
      return;
    }
    checkWritable(label, services_.fileSystem.resolveName(capitalized), openLoc);
  }

  /// What creating the file at `path` would give, on a line.
  void checkWritable(const std::string& label, const std::string& path, Location openLoc) {
    const OsStatus status = services_.probe.probeCreate(path);
    if (status.failed()) {
      const RunTimeError error = errorOf(status, openLoc);
      fail(error);
      line(label + ": " + onDisk(path) + ": cannot be written: " + failureText(error));
      return;
    }
    // Affects the wording alone, as the probe has already found that the file can be created.
    const bool exists = services_.probe.factsOf(path).kind != PathKind::kMissing;
    line(label + ": " + onDisk(path) +
         (exists ? ": can be written (it is replaced)" : ": can be written (its folder takes it)"));
  }

  // Needs no setting, so it is checked even when CALLPLOT.CFG could not be read.
  void checkSysopReport() { checkReport("SYSOP.RPT", Text("SYSOP.RPT"), loc::kSysopOpen); }

  void checkBulletin() {
    // The path is the last setting, so any failure in CALLPLOT.CFG leaves it unknown; that failure
    // is already recorded.
    if (settingsRead_ < 4) {
      line("bulletin: not known");
      return;
    }
    checkReport("bulletin", config_.bulletinPath, loc::kBulletinOpen);
  }

  /// Each output option's file, as the run creates it after the bulletin: a host path.
  void checkOutputs() {
    // These names go straight to checkWritable, past the capitalizing and the device names of
    // checkReport. createdAt makes a failure carry the location of that option's open.
    for (const OutputFile& output : outputFilesOf(services_.options)) {
      checkWritable(std::string(output.option), *output.file, output.createdAt);
    }
  }

  /// Every output that is a file of the run or another output; whether there is one.
  bool checkClashes() {
    const RunOptions& options = services_.options;
    // Without an output option nothing can clash, and the report says nothing about it.
    if (outputFilesOf(options).empty()) return false;
    const std::vector<OutputClash> clashes =
        findOutputClashes(guardedFiles(config_, options, comspecValue(services_.environment)),
                          options, services_.fileSystem, services_.probe);
    for (const OutputClash& clash : clashes) {
      line("clash: " + clashText(clash) + ": the run is refused");
    }
    if (clashes.empty()) line("clashes: none, no output is a file of the run or another output");
    return !clashes.empty();
  }

  // Calls warn() but not fail(), so no finding here changes the status.
  void checkComspec() {
    const std::optional<std::string> comspec = comspecValue(services_.environment);
    if (!comspec) {
      line(
          "COMSPEC: not set here: a run without it ends with error 5 at 30 after writing both "
          "reports (cron and systemd give none: set it in the crontab line or the unit)");
      return;
    }
    const std::string shown = "COMSPEC: " + shownSetting(*comspec);
    const OsStatus status = services_.probe.probeStart(*comspec);
    if (status.failed()) {
      line(shown + ": cannot be started: " +
           failureText(RunTimeError(errorForStatus(status), loc::kRunClear)));
    } else {
      line(shown + ": can be started");
    }
    // "/bin/sh" gives "sh", and a name without a slash is taken whole. The comparison is exact, so
    // "callstats-shell" does not match "sh".
    const std::size_t slash = comspec->find_last_of('/');
    const std::string base = slash == std::string::npos ? *comspec : comspec->substr(slash + 1);
    for (const char* shell : {"sh", "bash", "dash", "zsh", "ksh", "csh", "tcsh", "fish"}) {
      if (base == shell) {
        warn(
            "COMSPEC names a Unix shell, which takes /C for the name of a script: no bulletin "
            "is shown, yet the run's status is 0; point it at callstats-shell");
      }
    }
  }

  BoardCheckServices& services_;
  std::string folder_;
  RunConfig config_;
  // From 0 to 4: how many settings in config_, counted from the first, hold values that were read.
  // The later steps test it before they use one.
  int settingsRead_ = 0;
  // Shared by the scans of all logs, so that the limit applies to their sum, as in the run.
  CallTally tally_;
  NullScreenBackend screen_;
  std::string report_;
  std::vector<std::string> warnings_;
  // Empty as long as no step has failed; set once by fail().
  std::optional<RunTimeError> failure_;
  int64_t entriesInAll_ = 0;    // the call entries of every caller log read
  bool overLimitSaid_ = false;  // one log alone holds more than 32,767
};

}  // namespace

// A fresh Check for each call, so no tally, warning or failure carries over.
BoardCheckResult checkBoard(BoardCheckServices& services) { return Check(services).run(); }

}  // namespace callstats

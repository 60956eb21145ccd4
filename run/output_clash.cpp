#include "run/output_clash.h"

#include "run/shown_text.h"
#include "textio/files/file_table.h"
#include "textio/process/command_shell.h"

namespace callstats {

namespace {

/// The path the run opens `file` at.
std::string pathOf(const GuardedFile& file, FileSystem& fileSystem) {
  if (file.naming == FileNaming::kHost) return file.name;
  return fileSystem.resolveName(capitalizedFileName(file.name));
}

void addConfigured(std::vector<GuardedFile>& files, std::string what, const Text& name) {
  if (name.empty() || deviceForName(capitalizedFileName(name)) != Device::kNone) return;
  files.push_back({std::move(what), std::string(name), FileNaming::kDos});
}

/// A name of the message: a configured one as its code page 437 glyphs, a typed one as the
/// system's bytes.
std::string quoted(const std::string& name, FileNaming naming) {
  std::string text(1, '\'');
  text.append(naming == FileNaming::kDos ? shownName(name) : shownPath(name)).push_back('\'');
  return text;
}

std::string upperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

/// Whether two paths name the same folder and file names that differ at most in case.
bool sameButForCase(std::string_view a, std::string_view b) {
  const std::size_t aSlash = a.find_last_of("/\\");
  const std::size_t bSlash = b.find_last_of("/\\");
  const std::string_view aFolder = aSlash == std::string_view::npos ? "" : a.substr(0, aSlash);
  const std::string_view bFolder = bSlash == std::string_view::npos ? "" : b.substr(0, bSlash);
  return aFolder == bFolder &&
         upperAscii(a.substr(aFolder.size())) == upperAscii(b.substr(bFolder.size()));
}

/// The path of a file whose name follows the DOS rules, as it stands or would be created.
std::string dosPathOf(const GuardedFile& file, const FileIdentity& identity, FileSystem& fileSystem,
                      FileProbe& probe) {
  if (file.naming != FileNaming::kDos) return {};
  return identity.exists ? probe.realPath(pathOf(file, fileSystem)) : identity.futurePath;
}

/// Whether an output that does not exist yet would be created at a path that differs from a
/// DOS-ruled file's only in case: the next run's lookup, which ignores case but prefers the
/// exact capitals, could then find the output in place of that file.
bool shadows(const FileIdentity& output, const std::string& dosPath) {
  return !output.exists && !output.isDevice && !output.futurePath.empty() && !dosPath.empty() &&
         sameButForCase(output.futurePath, dosPath);
}

}  // namespace

std::vector<GuardedFile> guardedFiles(const RunConfig& config, const RunOptions& options,
                                      const std::optional<std::string>& comspec) {
  std::vector<GuardedFile> files;
  addConfigured(files, "the configuration", Text(kConfigFileName));
  addConfigured(files, "the caller log", config.callerLogPath);
  for (const std::string& log : options.extraLogs) {
    files.push_back({"the caller log of --log", log, FileNaming::kHost});
  }
  addConfigured(files, "the sysop report", Text("SYSOP.RPT"));
  addConfigured(files, "the bulletin", config.bulletinPath);
  if (comspec && !comspec->empty()) {
    files.push_back({"COMSPEC's program", *comspec, FileNaming::kHost});
  }
  return files;
}

std::vector<OutputClash> findOutputClashes(const std::vector<GuardedFile>& guarded,
                                           const RunOptions& options, FileSystem& fileSystem,
                                           FileProbe& probe) {
  std::vector<GuardedFile> before = guarded;
  std::vector<FileIdentity> identities;
  std::vector<std::string> dosPaths;
  for (const GuardedFile& file : before) {
    identities.push_back(probe.identityOf(pathOf(file, fileSystem)));
    dosPaths.push_back(dosPathOf(file, identities.back(), fileSystem, probe));
  }
  std::vector<OutputClash> clashes;
  for (const OutputFile& output : outputFilesOf(options)) {
    const FileIdentity identity = probe.identityOf(*output.file);
    for (std::size_t i = 0; i < before.size(); ++i) {
      const bool same = identity.sameFileAs(identities[i]);
      if (same || shadows(identity, dosPaths[i])) {
        clashes.push_back({std::string(output.option), *output.file, before[i], !same});
      }
    }
    before.push_back(
        {"the file of " + std::string(output.option), *output.file, FileNaming::kHost});
    identities.push_back(identity);
    dosPaths.emplace_back();
  }
  return clashes;
}

std::string clashText(const OutputClash& clash) {
  return clash.option + " " + quoted(clash.output, FileNaming::kHost) + " would overwrite " +
         clash.other.what + " " + quoted(clash.other.name, clash.other.naming) +
         (clash.byCase ? " (a name that differs from it only in case, which the board's lookup "
                         "of that name may find next time)"
                       : " (the same file)");
}

RunConfig configuredNames(FileSystem& fileSystem, FileProbe& probe) {
  RunConfig config;
  const std::string path = fileSystem.resolveName(capitalizedFileName(kConfigFileName));
  if (probe.factsOf(path).kind != PathKind::kRegular) return config;
  FileTable files(fileSystem);
  try {
    readRunConfigInto(files, config);
  } catch (const RunTimeError&) {
    // The settings before the one that failed are kept; the run reports the failure itself.
  }
  files.closeAll();
  return config;
}

std::vector<OutputClash> clashesOfRun(FileSystem& fileSystem, FileProbe& probe,
                                      const RunOptions& options,
                                      const std::vector<std::string>& environment) {
  if (outputFilesOf(options).empty()) return {};
  const RunConfig config = configuredNames(fileSystem, probe);
  return findOutputClashes(guardedFiles(config, options, comspecValue(environment)), options,
                           fileSystem, probe);
}

std::string outputRefusal(const std::vector<OutputClash>& clashes) {
  std::string text;
  for (const OutputClash& clash : clashes) {
    text += "callstats: " + clashText(clash) + "; nothing was written: give the output a name " +
            "of its own\n";
  }
  return text;
}

}  // namespace callstats

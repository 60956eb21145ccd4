// Shared set-up of the end-to-end tests of the job: a board folder, a recording COMSPEC, a run.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace callstats::testing {

/// What one run of the program left behind.
struct JobRun {
  int status = -1;
  std::string out;
  /// Standard error: the hint after a run-time error, nothing else.
  std::string err;
  /// The argument lists the command interpreter was started with, one per command.
  std::vector<std::vector<std::string>> commands;
};

/// A scratch folder with a board folder in it, and a COMSPEC script that records its arguments,
/// one per line, and does nothing else (so it never clears the screen).
class JobFixture {
 public:
  JobFixture() {
    std::filesystem::create_directories(board());
    writeBytes(recorder(),
               "#!/bin/sh\n"
               "{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo '--end--'; } >> '" +
                   (dir_.path() / "commands.txt").string() + "'\n");
    std::filesystem::permissions(recorder(), std::filesystem::perms::owner_all);
  }

  std::filesystem::path board() const { return dir_.path() / "board"; }
  std::filesystem::path recorder() const { return dir_.path() / "record.sh"; }
  std::filesystem::path file(const std::string& name) const { return board() / name; }

  void write(const std::string& name, std::string_view bytes) const {
    writeBytes(file(name), bytes);
  }
  std::string read(const std::string& name) const { return readBytes(file(name)); }
  bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

  /// Runs the program with stdout and stderr to files and COMSPEC set to `comspec` (the
  /// recording script when empty; no COMSPEC at all when "-"), started in `from` (the board
  /// folder when empty) with `arguments` (shell words) behind the program's name.
  JobRun run(std::string comspec = "", const std::string& arguments = "",
             std::filesystem::path from = {}) const {
    if (comspec.empty()) comspec = recorder().string();
    if (from.empty()) from = board();
    const std::filesystem::path out = dir_.path() / "stdout.txt";
    const std::filesystem::path err = dir_.path() / "stderr.txt";
    std::filesystem::remove(dir_.path() / "commands.txt");
    const std::string environment =
        comspec == "-" ? "env -u COMSPEC " : "env COMSPEC='" + comspec + "' ";
    const std::string command = "cd '" + from.string() + "' && " + environment + "'" +
                                CALLSTATS_BINARY + "' " + arguments + " > '" + out.string() +
                                "' 2> '" + err.string() + "' < /dev/null";
    const int wait = std::system(command.c_str());
    JobRun result;
    result.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    result.out = readBytes(out);
    result.err = readBytes(err);
    std::vector<std::string> args;
    const std::string recorded = readBytes(dir_.path() / "commands.txt");
    std::size_t start = 0;
    for (std::size_t end; (end = recorded.find('\n', start)) != std::string::npos;
         start = end + 1) {
      std::string line = recorded.substr(start, end - start);
      if (line == "--end--") {
        result.commands.push_back(args);
        args.clear();
      } else {
        args.push_back(line);
      }
    }
    return result;
  }

 private:
  ScratchDir dir_;
};

/// The lines of `bytes` without their CR LF ends.
inline std::vector<std::string> crlfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  return lines;
}

/// The bytes of a golden file of tests/reports/golden.
inline std::string reportGolden(const std::string& name) {
  return readBytes(std::string(CALLSTATS_SOURCE_DIR) + "/tests/reports/golden/" + name);
}

}  // namespace callstats::testing

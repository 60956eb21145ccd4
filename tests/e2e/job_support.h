// Shared set-up of the end-to-end tests of the job: a board folder, a recording COMSPEC, a run.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

#include <algorithm>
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

#ifdef _WIN32
/// UTF-8 text (the tests' command lines and environment entries) as UTF-16.
inline std::wstring wideFromUtf8(const std::string& text) {
  const int needed =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(needed > 0 ? needed : 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), needed);
  return wide;
}

/// Runs `commandLine` (UTF-8) in `folder` with `environment` (NAME=value entries), standard input
/// NUL and standard output and error into the two files; its exit status, -1 when it did not start.
inline int runWindowsProgram(const std::string& commandLine, const std::filesystem::path& folder,
                             const std::vector<std::string>& environment,
                             const std::filesystem::path& out, const std::filesystem::path& err) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const auto open = [&](const std::wstring& path, DWORD access, DWORD disposition) {
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = open(L"NUL", GENERIC_READ, OPEN_EXISTING);
  startup.hStdOutput = open(out.wstring(), GENERIC_WRITE, CREATE_ALWAYS);
  startup.hStdError = open(err.wstring(), GENERIC_WRITE, CREATE_ALWAYS);
  std::wstring block;
  for (const std::string& entry : environment) {
    block += wideFromUtf8(entry);
    block.push_back(L'\0');
  }
  block.push_back(L'\0');
  std::wstring line = wideFromUtf8(commandLine);
  PROCESS_INFORMATION child{};
  DWORD status = static_cast<DWORD>(-1);
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                     block.data(), folder.wstring().c_str(), &startup, &child)) {
    WaitForSingleObject(child.hProcess, INFINITE);
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
  }
  CloseHandle(startup.hStdInput);
  CloseHandle(startup.hStdOutput);
  CloseHandle(startup.hStdError);
  return static_cast<int>(status);
}

/// This program's environment (UTF-8) without its COMSPEC entry (in any case), then `comspec`
/// unless it is "-".
inline std::vector<std::string> environmentWithComspec(const std::string& comspec) {
  std::vector<std::string> entries;
  wchar_t* block = GetEnvironmentStringsW();
  for (const wchar_t* entry = block; entry != nullptr && *entry != L'\0';
       entry += wcslen(entry) + 1) {
    const int length = static_cast<int>(wcslen(entry));
    const int needed = WideCharToMultiByte(CP_UTF8, 0, entry, length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(needed > 0 ? needed : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, entry, length, text.data(), needed, nullptr, nullptr);
    if (_strnicmp(text.c_str(), "COMSPEC=", 8) != 0) entries.push_back(text);
  }
  FreeEnvironmentStringsW(block);
  if (comspec != "-") entries.push_back("COMSPEC=" + comspec);
  return entries;
}
#endif

/// A scratch folder with a board folder in it, and a COMSPEC that records its arguments, one per
/// line, and does nothing else (so it never clears the screen): a shell script, or on Windows a
/// copy of the tests' recording program.
class JobFixture {
 public:
  JobFixture() {
    std::filesystem::create_directories(board());
#ifdef _WIN32
    std::filesystem::copy_file(CALLSTATS_RECORDER_PROGRAM, recorder());
#else
    writeBytes(recorder(),
               "#!/bin/sh\n"
               "{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo '--end--'; } >> '" +
                   (dir_.path() / "commands.txt").string() + "'\n");
    std::filesystem::permissions(recorder(), std::filesystem::perms::owner_all);
#endif
  }

  std::filesystem::path board() const { return dir_.path() / "board"; }
#ifdef _WIN32
  std::filesystem::path recorder() const { return dir_.path() / "record.exe"; }
#else
  std::filesystem::path recorder() const { return dir_.path() / "record.sh"; }
#endif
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
    JobRun result;
#ifdef _WIN32
    // The shell words' single quotes become the double quotes of a Windows command line (no
    // word of the tests holds a quote of its own).
    std::string commandLine = "\"";
    commandLine.append(CALLSTATS_BINARY).append("\" ").append(arguments);
    std::replace(commandLine.begin(), commandLine.end(), '\'', '"');
    result.status = runWindowsProgram(commandLine, from, environmentWithComspec(comspec), out, err);
#else
    const std::string environment =
        comspec == "-" ? "env -u COMSPEC " : "env COMSPEC='" + comspec + "' ";
    const std::string command = "cd '" + from.string() + "' && " + environment + "'" +
                                CALLSTATS_BINARY + "' " + arguments + " > '" + out.string() +
                                "' 2> '" + err.string() + "' < /dev/null";
    const int wait = std::system(command.c_str());
    result.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
#endif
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
/// The end of every hint: where the reader finds more (the manual page; on Windows, which has
/// none, the README of the zip).
#ifdef _WIN32
inline const std::string kHintReference = "see README.md beside callstats.exe)";
#else
inline const std::string kHintReference = "see callstats(1))";
#endif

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

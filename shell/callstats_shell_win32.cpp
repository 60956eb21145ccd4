// callstats-shell.exe: the command interpreter that COMSPEC may name on Windows, for "/C CLS" and
// "/C TYPE name". Its system over Win32's standard handles; what it does is shell_main, the
// commands shell_commands.
//
// TYPE writes the file's code page 437 bytes as they are, as cmd.exe's TYPE does: a console
// shows them in its code page (437 is the one it has for DOS programs), a file keeps them.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell_main.h"
#include "textio/core/wide_text_win32.h"
#include "textio/core/write_all.h"
#include "textio/files/file_system_win32.h"

namespace {

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// Writes all of `bytes`; a handle that takes no more (a closed pipe) drops the rest.
void writeAll(HANDLE handle, std::string_view bytes) {
  callstats::writeAll(bytes, [handle](std::string_view rest) {
    DWORD written = 0;
    const bool ok =
        WriteFile(handle, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr) != 0;
    return callstats::WriteStep{ok ? written : 0};
  });
}

class StandardHandles : public callstats::ShellOutput {
 public:
  StandardHandles()
      : out_(GetStdHandle(STD_OUTPUT_HANDLE)),
        error_(GetStdHandle(STD_ERROR_HANDLE)),
        console_(isConsole(out_)) {}

  void out(std::string_view bytes) override { writeAll(out_, bytes); }
  void error(std::string_view message) override {
    std::string line = "callstats-shell: ";
    line.append(message);
    line.push_back('\n');
    writeAll(error_, line);
  }
  bool canClearScreen() const override { return console_; }
  const callstats::GlyphSet& typedGlyphs() override { return callstats::GlyphSet::utf8(); }
  bool typesBytesAsIs() const override { return true; }
  /// The whole screen buffer blank in its current colours, the cursor at its top left.
  void clearScreen() override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out_, &info)) return;
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    const COORD home{0, 0};
    DWORD done = 0;
    FillConsoleOutputCharacterA(out_, ' ', cells, home, &done);
    FillConsoleOutputAttribute(out_, info.wAttributes, cells, home, &done);
    SetConsoleCursorPosition(out_, home);
  }

 private:
  HANDLE out_;
  HANDLE error_;
  bool console_;
};

class WindowsShellSystem : public callstats::ShellSystem {
 public:
  callstats::FileSystem& files() override { return files_; }
  callstats::ShellOutput& output() override { return handles_; }
  bool inputIsInteractive() override { return isConsole(GetStdHandle(STD_INPUT_HANDLE)); }
  std::size_t readInput(char* buffer, std::size_t capacity) override {
    DWORD n = 0;
    const auto want = static_cast<DWORD>(capacity);
    if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, want, &n, nullptr)) return 0;
    return n;
  }
  std::string currentFolder() override {
    char cwd[MAX_PATH + 1];
    const DWORD length = GetCurrentDirectoryA(sizeof cwd, cwd);
    return length > 0 && length < sizeof cwd ? std::string(cwd, length) : std::string();
  }

 private:
  callstats::WindowsFileSystem files_;
  StandardHandles handles_;
};

}  // namespace

int main() {
  // The answers to --help and --version as bytes: no line feed becomes CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  const std::vector<std::string> arguments =
      callstats::commandLineInCp437().value_or(std::vector<std::string>{});
  if (const std::optional<int> answered = callstats::answerShellArguments(arguments)) {
    return *answered;
  }
  WindowsShellSystem system;
  return callstats::runShell(arguments, system);
}

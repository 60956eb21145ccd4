// callstats-shell.exe: the command interpreter that COMSPEC may name on Windows, for "/C CLS" and
// "/C TYPE name". Its entry point and standard handles over Win32; the commands are
// shell_commands.
//
//   callstats-shell /C command   runs the command and exits (status 0, or 1 when it failed)
//   callstats-shell              reads commands from standard input, one per line, until EXIT
//   callstats-shell --help | -h | --version   answers and exits; any other argument: status 2
//
// TYPE writes the file's code page 437 bytes as they are, as cmd.exe's TYPE does: a console
// shows them in its code page (437 is the one it has for DOS programs), a file keeps them.
#include <windows.h>
// After windows.h, which shellapi.h needs.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "shell/input_lines.h"
#include "shell/shell_arguments.h"
#include "shell/shell_commands.h"
#include "textio/files/file_system_win32.h"

namespace {

using callstats::ShellResult;

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// Writes all of `bytes`; a handle that takes no more (a closed pipe) drops the rest.
void writeAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written == 0) {
      return;
    }
    bytes.remove_prefix(written);
  }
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

// Reads standard input for InputLines: the bytes read, 0 at the end or on a failure.
std::size_t readStandardInput(char* buffer, std::size_t capacity) {
  DWORD n = 0;
  const auto want = static_cast<DWORD>(capacity);
  if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, want, &n, nullptr)) return 0;
  return n;
}

/// UTF-16 back to code page 437 bytes, as the configuration's names are.
std::string cp437FromWide(const wchar_t* text) {
  const int length = static_cast<int>(wcslen(text));
  if (length == 0) return {};
  std::string bytes(static_cast<std::size_t>(length) * 2, '\0');
  int made = WideCharToMultiByte(437, 0, text, length, bytes.data(), static_cast<int>(bytes.size()),
                                 nullptr, nullptr);
  if (made <= 0) {
    made = WideCharToMultiByte(CP_ACP, 0, text, length, bytes.data(),
                               static_cast<int>(bytes.size()), nullptr, nullptr);
  }
  bytes.resize(made > 0 ? static_cast<std::size_t>(made) : 0);
  return bytes;
}

/// The arguments behind argv[0], parsed from the UTF-16 command line by the C runtime's rules and
/// given as code page 437: the bytes callstats put there.
std::vector<std::string> commandLineArguments() {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(cp437FromWide(argv[i]));
  LocalFree(argv);
  return arguments;
}

}  // namespace

int main() {
  // The answers to --help and --version as bytes: no line feed becomes CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  const std::vector<std::string> arguments = commandLineArguments();
  const callstats::ArgumentDecision decision = callstats::decideShellArguments(arguments);
  if (decision.action != callstats::ArgumentAction::kRun) {
    return callstats::showArgumentAnswer(
        callstats::answerArguments(decision, "callstats-shell", callstats::kShellHelpText), stdout,
        stderr);
  }

  callstats::WindowsFileSystem files;
  StandardHandles handles;

  if (!arguments.empty()) {
    // The /C form. The command may come as one argument or split over several.
    std::string command;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
      if (i > 1) command.push_back(' ');
      command += arguments[i];
    }
    return callstats::runShellCommand(command, files, handles) == ShellResult::kFailed ? 1 : 0;
  }

  const bool prompt = isConsole(GetStdHandle(STD_INPUT_HANDLE));
  callstats::InputLines input(readStandardInput);
  int status = 0;
  std::string line;
  for (;;) {
    if (prompt) {
      char cwd[MAX_PATH + 1];
      const DWORD length = GetCurrentDirectoryA(sizeof cwd, cwd);
      handles.out(length > 0 && length < sizeof cwd ? std::string_view(cwd, length) : "");
      handles.out(">");
    }
    if (!input.readLine(line)) break;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const ShellResult result = callstats::runShellCommand(line, files, handles);
    if (result == ShellResult::kExit) break;
    status = result == ShellResult::kFailed ? 1 : 0;
  }
  return status;
}

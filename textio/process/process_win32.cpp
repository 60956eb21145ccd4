// Starting the command interpreter with CreateProcessW: one command line, the program's own
// standard handles, and a wait for its end.
#include "textio/process/process_win32.h"

#include <windows.h>

#include <utility>

#include "textio/core/text.h"
#include "textio/files/file_system_win32.h"
#include "textio/process/windows_command_line.h"

namespace callstats {

namespace {

constexpr std::string_view kComspec = "COMSPEC";

std::wstring wideFromUtf8(std::string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  if (needed <= 0) return wideFromCp437(text);  // not UTF-8: taken as code page 437
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), needed);
  return wide;
}

std::string utf8FromWide(const wchar_t* text, std::size_t length) {
  if (length == 0) return {};
  const int needed =
      WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string bytes(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), bytes.data(), needed, nullptr,
                      nullptr);
  return bytes;
}

/// The environment block of CreateProcessW: each entry ended by a NUL, one more NUL at the end.
std::wstring environmentBlock(const std::vector<std::string>& environment) {
  std::wstring block;
  for (const std::string& entry : environment) {
    block += wideFromUtf8(entry);
    block.push_back(L'\0');
  }
  block.push_back(L'\0');
  return block;
}

/// While the child runs, Ctrl+C and Ctrl+Break reach it alone: the program's own handler (the
/// break flag) is not called. A handler rather than ignoring the keys, which the child would
/// inherit.
BOOL WINAPI swallowKeyboardBreak(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

class SwallowedWhileWaiting {
 public:
  SwallowedWhileWaiting() { SetConsoleCtrlHandler(swallowKeyboardBreak, TRUE); }
  ~SwallowedWhileWaiting() { SetConsoleCtrlHandler(swallowKeyboardBreak, FALSE); }
  SwallowedWhileWaiting(const SwallowedWhileWaiting&) = delete;
  SwallowedWhileWaiting& operator=(const SwallowedWhileWaiting&) = delete;
};

}  // namespace

OsStatus osStatusForStartError(uint32_t error) {
  switch (error) {
    case ERROR_BAD_EXE_FORMAT:  // 193, as ENOEXEC: a file of no format Windows starts
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
      return OsStatus::failure(errc::kAccessRefused);
    case ERROR_NOT_ENOUGH_QUOTA:
      return OsStatus::failure(errc::kOutOfMemory);
    default:
      return osStatusForWin32Error(error);
  }
}

OsStatus WindowsProcessLauncher::runAndWait(const std::string& program,
                                            const std::vector<std::string>& arguments,
                                            const std::vector<std::string>& environment) {
  const std::wstring application = wideFromUtf8(program);
  // The command line in UTF-16: the program as it was given, the arguments from code page 437.
  std::wstring commandLine =
      L"\"" + application + L"\"" + wideFromCp437(windowsArgumentTail(arguments));
  std::wstring block = environmentBlock(environment);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child{};

  const SwallowedWhileWaiting swallowed;
  // Handles are inherited for the standard handles' sake; the program's own files are never
  // inheritable (and all are closed when a command runs).
  if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                      CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr, &startup, &child)) {
    const DWORD error = GetLastError();
    // A folder is no program: access denied, whatever code this Windows gives for it.
    const DWORD attributes = GetFileAttributesW(application.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return OsStatus::failure(errc::kAccessRefused);
    }
    return osStatusForStartError(error);
  }
  CloseHandle(child.hThread);
  WaitForSingleObject(child.hProcess, INFINITE);
  CloseHandle(child.hProcess);
  return OsStatus::ok();
}

std::vector<std::string> processEnvironment() {
  std::vector<std::string> entries;
  wchar_t* block = GetEnvironmentStringsW();
  if (block == nullptr) return entries;
  for (const wchar_t* entry = block; *entry != L'\0';) {
    const std::size_t length = wcslen(entry);
    std::string text = utf8FromWide(entry, length);
    // Windows compares the names without regard to case and sets "ComSpec" itself: the entry
    // is given by the name the program looks up.
    if (text.size() > kComspec.size() && text[kComspec.size()] == '=' &&
        equalIgnoringAsciiCase(std::string_view(text).substr(0, kComspec.size()), kComspec)) {
      text.replace(0, kComspec.size(), kComspec);
    }
    entries.push_back(std::move(text));
    entry += length + 1;
  }
  FreeEnvironmentStringsW(block);
  return entries;
}

}  // namespace callstats

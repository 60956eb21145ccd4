// A command interpreter for the Windows tests that records how it was started and does nothing
// else: it appends its arguments (as the C runtime's rules split its UTF-16 command line, in
// code page 437), one per line, the entry CALLSTATS_RECORD_ENTRY when it is set, and a line
// "--end--" to commands.txt beside itself, then ends with status 7.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>

namespace {

std::string cp437FromWide(const wchar_t* text) {
  const int length = static_cast<int>(wcslen(text));
  if (length == 0) return {};
  std::string bytes(static_cast<std::size_t>(length) * 2, '\0');
  const int made = WideCharToMultiByte(437, 0, text, length, bytes.data(),
                                       static_cast<int>(bytes.size()), nullptr, nullptr);
  bytes.resize(made > 0 ? static_cast<std::size_t>(made) : 0);
  return bytes;
}

}  // namespace

int main() {
  std::string record;
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; argv != nullptr && i < count; ++i) record += cp437FromWide(argv[i]) + "\n";
  if (argv != nullptr) LocalFree(argv);
  wchar_t entry[512];
  const DWORD length = GetEnvironmentVariableW(L"CALLSTATS_RECORD_ENTRY", entry, 512);
  if (length > 0 && length < 512) record += "CALLSTATS_RECORD_ENTRY=" + cp437FromWide(entry) + "\n";
  record += "--end--\n";

  wchar_t path[MAX_PATH];
  const DWORD pathLength = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (pathLength == 0 || pathLength >= MAX_PATH) return 1;
  std::wstring file(path, pathLength);
  file = file.substr(0, file.find_last_of(L"\\/") + 1) + L"commands.txt";
  HANDLE out = CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(out, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
  CloseHandle(out);
  return 7;
}

#include <windows.h>

#include <string>

#include "run/installed_files.h"
#include "textio/files/file_system_win32.h"

namespace callstats {

namespace {

/// UTF-16 to code page 437 bytes, as the program's other names are; empty when it has no form.
std::string cp437FromWide(const std::wstring& wide) {
  if (wide.empty()) return {};
  std::string bytes(wide.size() * 2, '\0');
  const int made =
      WideCharToMultiByte(437, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(),
                          static_cast<int>(bytes.size()), nullptr, nullptr);
  bytes.resize(made > 0 ? static_cast<std::size_t>(made) : 0);
  return bytes;
}

/// The running program's full path; empty when the system does not say.
std::wstring runningProgramPath() {
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return {};
  path.resize(length);
  return path;
}

bool isRegularFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(wideFromCp437(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

InstalledFiles installedFiles() {
  return installedFilesBeside(cp437FromWide(runningProgramPath()), isRegularFile);
}

}  // namespace callstats

/*
 * Asks Windows for the running program's path and hands it to installedFilesBeside as code page
 * 437 text, with a file test that turns each candidate back into wide characters.
 */
#include <windows.h>

#include <string>

#include "run/installed_files.h"
#include "textio/core/wide_text_win32.h"
#include "textio/files/file_system_win32.h"

namespace callstats {

namespace {

/// The running program's full path; empty when the system does not say.
std::wstring runningProgramPath() {
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  // A path that does not fit is cut off and reported with the buffer's size, hence >= and not >.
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

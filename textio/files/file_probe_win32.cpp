#include "textio/files/file_probe_win32.h"

#include <windows.h>

#include <string>

#include "textio/core/wide_text_win32.h"
#include "textio/files/file_system_win32.h"

namespace callstats {

namespace {

/// The folder that holds `path`: "." for a bare name, the drive's root for "C:\NAME".
std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) {
    // "C:NAME" is in drive C's current folder.
    return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";
  }
  if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

DWORD attributesOf(const std::string& path) {
  return GetFileAttributesW(wideFromCp437(path).c_str());
}

/// Whether `path` begins as a Windows program does ("MZ"). A file that cannot be read is given
/// the benefit of the doubt.
bool startableFormat(const std::string& path) {
  HANDLE file = CreateFileW(wideFromCp437(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return true;
  char head[2] = {};
  DWORD got = 0;
  const BOOL read = ReadFile(file, head, sizeof head, &got, nullptr);
  CloseHandle(file);
  return !read || (got == 2 && head[0] == 'M' && head[1] == 'Z');
}

bool isFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

std::string WindowsFileProbe::currentFolder() {
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return {};
  std::wstring folder(needed, L'\0');
  const DWORD length = GetCurrentDirectoryW(needed, folder.data());
  if (length == 0 || length >= needed) return {};
  folder.resize(length);
  return cp437FromWide(folder);
}

PathFacts WindowsFileProbe::factsOf(const std::string& path) {
  if (path.empty()) return {};
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(wideFromCp437(path).c_str(), GetFileExInfoStandard, &data)) {
    // A device name (NUL, CON, COM1) has no attributes but opens.
    HANDLE device = CreateFileW(wideFromCp437(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE) return {};
    const DWORD type = GetFileType(device);
    CloseHandle(device);
    if (type == FILE_TYPE_CHAR) return {PathKind::kDevice, 0};
    if (type == FILE_TYPE_PIPE) return {PathKind::kFifo, 0};
    return {PathKind::kOther, 0};
  }
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {PathKind::kDirectory, 0};
  const int64_t size =
      (static_cast<int64_t>(data.nFileSizeHigh) << 32) | static_cast<int64_t>(data.nFileSizeLow);
  return {PathKind::kRegular, size};
}

std::string WindowsFileProbe::realPath(const std::string& path) {
  if (path.empty()) return {};
  const DWORD there = attributesOf(path);
  if (there == INVALID_FILE_ATTRIBUTES && !isFolder(attributesOf(parentOf(path)))) return {};
  const std::wstring wide = wideFromCp437(path);
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return {};
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return {};
  full.resize(length);
  return cp437FromWide(full);
}

OsStatus WindowsFileProbe::probeCreate(const std::string& path) {
  if (path.empty()) return OsStatus::failure(errc::kFileNotFound);
  const DWORD attributes = attributesOf(path);
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    // The read-only rule of createForWriting, and a folder where the file should be.
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
      return OsStatus::failure(errc::kAccessRefused);
    }
    return OsStatus::ok();
  }
  const DWORD error = GetLastError();
  if (error != ERROR_FILE_NOT_FOUND) return osStatusForWin32Error(error);
  // A new file: its folder must exist.
  if (!isFolder(attributesOf(parentOf(path)))) return OsStatus::failure(errc::kPathNotFound);
  return OsStatus::ok();
}

OsStatus WindowsFileProbe::probeStart(const std::string& program) {
  const DWORD attributes = attributesOf(program);
  if (attributes == INVALID_FILE_ATTRIBUTES) return osStatusForWin32Error(GetLastError());
  // A folder, or a file of no format Windows starts (CreateProcess: ERROR_BAD_EXE_FORMAT).
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !startableFormat(program)) {
    return OsStatus::failure(errc::kAccessRefused);
  }
  return OsStatus::ok();
}

FileIdentity WindowsFileProbe::identityOf(const std::string& path) {
  FileIdentity identity;
  if (path.empty()) return identity;
  // No access asked for: the file is not opened for reading or writing, and a folder opens too.
  HANDLE file = CreateFileW(wideFromCp437(path).c_str(), 0,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    identity.exists = true;
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileType(file) == FILE_TYPE_CHAR || !GetFileInformationByHandle(file, &information)) {
      identity.isDevice = true;
    } else {
      identity.device = information.dwVolumeSerialNumber;
      identity.number = (static_cast<uint64_t>(information.nFileIndexHigh) << 32) |
                        static_cast<uint64_t>(information.nFileIndexLow);
    }
    CloseHandle(file);
    return identity;
  }
  // Windows names have no case: a name still to be created is compared in capitals.
  identity.futurePath = realPath(path);
  if (identity.futurePath.empty()) identity.futurePath = path;
  for (char& c : identity.futurePath) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return identity;
}

OsStatus changeCurrentFolder(const std::string& folder) {
  if (SetCurrentDirectoryW(wideFromCp437(folder).c_str())) return OsStatus::ok();
  const DWORD error = GetLastError();
  // A missing folder, or a file in its place: DOS's CHDIR says path not found.
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_DIRECTORY) {
    return OsStatus::failure(errc::kPathNotFound);
  }
  return osStatusForWin32Error(error);
}

}  // namespace callstats

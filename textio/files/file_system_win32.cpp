#include "textio/files/file_system_win32.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace callstats {

namespace {

// How long a read of an empty pipe waits before it looks at the request flag again.
constexpr uint32_t kPipeWaitSliceMilliseconds = 10;

// A Win32 handle as a FileHandle and back. Windows keeps kernel handles within 32 bits so that
// 32-bit and 64-bit processes can share them; the value is sign-extended back.
FileHandle toFileHandle(HANDLE handle) {
  return static_cast<FileHandle>(reinterpret_cast<intptr_t>(handle));
}

HANDLE toWin32Handle(FileHandle handle) {
  return reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle));
}

// The Win32 codes a file request gives, each with the run-time error it becomes. 0 to 18 are
// the DOS system codes, 19 to 31 the DOS critical-error conditions (device faults 0 to 12).
struct Win32Error {
  uint32_t code;
  int16_t error;
};
constexpr Win32Error kWin32Errors[] = {
    {ERROR_FILE_NOT_FOUND, errc::kFileNotFound},       // 2
    {ERROR_PATH_NOT_FOUND, errc::kPathNotFound},       // 3
    {ERROR_TOO_MANY_OPEN_FILES, errc::kTooManyFiles},  // 4
    {ERROR_ACCESS_DENIED, errc::kAccessRefused},       // 5
    {ERROR_NOT_ENOUGH_MEMORY, errc::kOutOfMemory},     // 8
    {ERROR_OUTOFMEMORY, errc::kOutOfMemory},           // 14: Windows' own meaning of 14
    {ERROR_INVALID_DRIVE, errc::kFileNotFound},        // 15
    {ERROR_CURRENT_DIRECTORY, errc::kAccessRefused},   // 16
    {ERROR_NOT_SAME_DEVICE, errc::kNotSameDisk},       // 17
    {ERROR_NO_MORE_FILES, errc::kFileNotFound},        // 18
    {ERROR_WRITE_PROTECT, errc::kDiskWriteProtected},  // 19, fault 0
    {ERROR_BAD_UNIT, errc::kDeviceIoError},            // 20, fault 1
    {ERROR_NOT_READY, errc::kDiskNotReady},            // 21, fault 2
    {ERROR_CRC, errc::kDiskMediaError},                // 23, fault 4
    {ERROR_SEEK, errc::kDiskMediaError},               // 25, fault 6
    {ERROR_NOT_DOS_DISK, errc::kDiskMediaError},       // 26, fault 7
    {ERROR_SECTOR_NOT_FOUND, errc::kDiskMediaError},   // 27, fault 8
    {ERROR_OUT_OF_PAPER, errc::kOutOfPaper},           // 28, fault 9
    {ERROR_WRITE_FAULT, errc::kDiskMediaError},        // 29, fault 10
    {ERROR_READ_FAULT, errc::kDiskMediaError},         // 30, fault 11
    {ERROR_GEN_FAILURE, errc::kDeviceIoError},         // 31, fault 12
    // DOS 3 gives a sharing or lock violation of an open as access denied (5).
    {ERROR_SHARING_VIOLATION, errc::kAccessRefused},  // 32
    {ERROR_LOCK_VIOLATION, errc::kAccessRefused},     // 33
    // A name that no file can have (a tab, a "<" in it): no such file, as Linux finds none.
    {ERROR_INVALID_NAME, errc::kFileNotFound},  // 123
    // Paths that no folder can be found for, as ENAMETOOLONG on Linux: path not found (3).
    {ERROR_BAD_NETPATH, errc::kPathNotFound},           // 53
    {ERROR_BAD_NET_NAME, errc::kPathNotFound},          // 67
    {ERROR_BAD_PATHNAME, errc::kPathNotFound},          // 161
    {ERROR_FILENAME_EXCED_RANGE, errc::kPathNotFound},  // 206
    {ERROR_DIRECTORY, errc::kPathNotFound},             // 267
    {ERROR_IO_DEVICE, errc::kDeviceIoError},            // 1117, as EIO on Linux
};
// Every other code (0, 1, 6, 7, 9 to 13, 22, 24 and all higher ones): error 51. On a write,
// ERROR_HANDLE_DISK_FULL and ERROR_DISK_FULL are a disk that took less than it was given: 61.

bool diskFull(DWORD error) { return error == ERROR_HANDLE_DISK_FULL || error == ERROR_DISK_FULL; }

OsStatus lastError() { return osStatusForWin32Error(GetLastError()); }

Win32Calls& realCalls() {
  static Win32Calls calls;
  return calls;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

const wchar_t* deviceName(Device device) {
  switch (device) {
    case Device::kLpt1:
      return L"\\\\.\\LPT1";
    case Device::kLpt2:
      return L"\\\\.\\LPT2";
    case Device::kLpt3:
      return L"\\\\.\\LPT3";
    case Device::kCom1:
      return L"\\\\.\\COM1";
    case Device::kCom2:
      return L"\\\\.\\COM2";
    default:
      return nullptr;
  }
}

}  // namespace

Win32Calls::Handle Win32Calls::createFile(const wchar_t* path, uint32_t access, uint32_t share,
                                          uint32_t disposition, uint32_t flags) {
  return CreateFileW(path, access, share, nullptr, disposition, flags, nullptr);
}

bool Win32Calls::readFile(Handle file, void* buffer, uint32_t count, uint32_t& got) {
  DWORD n = 0;
  const BOOL done = ReadFile(file, buffer, count, &n, nullptr);
  got = n;
  return done != FALSE;
}

bool Win32Calls::writeFile(Handle file, const void* data, uint32_t count, uint32_t& written) {
  DWORD n = 0;
  const BOOL done = WriteFile(file, data, count, &n, nullptr);
  written = n;
  return done != FALSE;
}

bool Win32Calls::closeHandle(Handle file) { return CloseHandle(file) != FALSE; }

uint32_t Win32Calls::fileType(Handle file) { return GetFileType(file); }

bool Win32Calls::fileSize(Handle file, int64_t& size) {
  LARGE_INTEGER bytes;
  if (!GetFileSizeEx(file, &bytes)) return false;
  size = bytes.QuadPart;
  return true;
}

uint32_t Win32Calls::fileAttributes(const wchar_t* path) { return GetFileAttributesW(path); }

bool Win32Calls::peekPipe(Handle pipe, uint32_t& available) {
  DWORD bytes = 0;
  if (PeekNamedPipe(pipe, nullptr, 0, nullptr, &bytes, nullptr) == FALSE) return false;
  available = bytes;
  return true;
}

void Win32Calls::sleep(uint32_t milliseconds) { Sleep(milliseconds); }

WindowsFileSystem::WindowsFileSystem() : calls_(realCalls()) {}

OsStatus osStatusForWin32Error(uint32_t error) {
  for (const Win32Error& row : kWin32Errors) {
    if (row.code == error) return OsStatus::failure(row.error);
  }
  return OsStatus::failure(errc::kInternalError);
}

std::wstring wideFromCp437(std::string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  // One UTF-16 unit per byte: every code page 437 character is in the Basic Multilingual Plane.
  std::wstring wide(text.size(), L'\0');
  int made = MultiByteToWideChar(437, 0, text.data(), length, wide.data(), length);
  if (made <= 0) made = MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), length);
  wide.resize(made > 0 ? static_cast<std::size_t>(made) : 0);
  return wide;
}

std::string resolveWindowsName(std::string_view name) {
  std::string path;
  path.reserve(name.size());
  std::size_t start = 0;
  for (;;) {
    std::size_t end = start;
    while (end < name.size() && name[end] != '\\' && name[end] != '/') ++end;
    std::string_view component = name.substr(start, end - start);
    // Windows drops a last component's trailing blanks itself, but not a folder's.
    while (!component.empty() && component.back() == ' ') component.remove_suffix(1);
    path += component;
    if (end == name.size()) break;
    path += '\\';
    start = end + 1;
  }
  return path;
}

std::string WindowsFileSystem::resolveName(std::string_view name) {
  return resolveWindowsName(name);
}

OsStatus WindowsFileSystem::openForReading(const std::string& path, FileHandle& handle,
                                           int64_t& size) {
  // An empty path is no file in the current folder, as DOS's open says.
  if (path.empty()) return OsStatus::failure(errc::kFileNotFound);
  // A folder cannot be opened without FILE_FLAG_BACKUP_SEMANTICS: access denied, as in DOS.
  HANDLE file = calls_.createFile(wideFromCp437(path).c_str(), GENERIC_READ, kShareAll,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN);
  if (file == INVALID_HANDLE_VALUE) return lastError();
  size = kUnknownSize;
  const uint32_t type = calls_.fileType(file);
  if (type == FILE_TYPE_DISK && !calls_.fileSize(file, size)) {
    const OsStatus status = lastError();
    calls_.closeHandle(file);
    return status;
  }
  handle = toFileHandle(file);
  if (type == FILE_TYPE_PIPE) pipes_.push_back(handle);
  return OsStatus::ok();
}

OsStatus WindowsFileSystem::createForWriting(const std::string& path, FileHandle& handle) {
  if (path.empty()) return OsStatus::failure(errc::kFileNotFound);
  const std::wstring wide = wideFromCp437(path);
  const DWORD attributes = calls_.fileAttributes(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return OsStatus::failure(errc::kAccessRefused);  // system code 5, access denied
    }
  }
  HANDLE file = calls_.createFile(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
  if (file == INVALID_HANDLE_VALUE) return lastError();
  handle = toFileHandle(file);
  return OsStatus::ok();
}

OsStatus WindowsFileSystem::openDevice(Device device, bool forWriting, FileHandle& handle,
                                       int64_t& size) {
  size = kUnknownSize;
  if (device == Device::kKeyboard) {
    if (forWriting) return OsStatus::failure(errc::kAccessRefused);  // system code 5
    HANDLE input = calls_.createFile(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0);
    // No console (a service, a task without a window): no keyboard, device fault unknown unit.
    if (input == INVALID_HANDLE_VALUE) return OsStatus::failure(errc::kDeviceIoError);
    handle = toFileHandle(input);
    return OsStatus::ok();
  }
  const wchar_t* name = deviceName(device);
  if (name == nullptr) return OsStatus::failure(errc::kInternalError);  // system code 1
  HANDLE port =
      calls_.createFile(name, forWriting ? GENERIC_WRITE : GENERIC_READ, 0, OPEN_EXISTING, 0);
  if (port == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A printer or port that the machine does not have: device fault 1, unknown unit.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return OsStatus::failure(errc::kDeviceIoError);
    }
    return osStatusForWin32Error(error);
  }
  handle = toFileHandle(port);
  return OsStatus::ok();
}

bool WindowsFileSystem::requestBeforeInput(void* pipe) {
  for (;;) {
    uint32_t available = 0;
    // Bytes to read, or a pipe whose writer has gone (the read tells): no more waiting.
    if (!calls_.peekPipe(pipe, available) || available > 0) return false;
    if (*requestFlag_ != 0) return true;
    calls_.sleep(kPipeWaitSliceMilliseconds);
  }
}

OsStatus WindowsFileSystem::read(FileHandle handle, char* buffer, std::size_t capacity,
                                 std::size_t& got) {
  HANDLE file = toWin32Handle(handle);
  if (requestFlag_ != nullptr && std::find(pipes_.begin(), pipes_.end(), handle) != pipes_.end() &&
      requestBeforeInput(file)) {
    got = 0;
    return OsStatus::interrupted();
  }
  uint32_t n = 0;
  const uint32_t want = capacity > MAXDWORD ? MAXDWORD : static_cast<uint32_t>(capacity);
  SetLastError(ERROR_SUCCESS);
  if (calls_.readFile(file, buffer, want, n)) {
    got = n;
    // Ctrl+C during a read of the console ends it with no bytes: a break, not the end of input.
    if (n == 0 && GetLastError() == ERROR_OPERATION_ABORTED) return OsStatus::interrupted();
    return OsStatus::ok();
  }
  const DWORD error = GetLastError();
  got = 0;
  // The writer of a pipe has gone: the end of the data.
  if (error == ERROR_BROKEN_PIPE) return OsStatus::ok();
  // Ctrl+C or Ctrl+Break during a read of the console: the file table asks the break check.
  if (error == ERROR_OPERATION_ABORTED && calls_.fileType(file) != FILE_TYPE_DISK) {
    return OsStatus::interrupted();
  }
  return osStatusForWin32Error(error);
}

OsStatus WindowsFileSystem::write(FileHandle handle, const char* data, std::size_t length,
                                  std::size_t& taken) {
  uint32_t n = 0;
  const uint32_t give = length > MAXDWORD ? MAXDWORD : static_cast<uint32_t>(length);
  if (calls_.writeFile(toWin32Handle(handle), data, give, n)) {
    taken = n;
    return OsStatus::ok();
  }
  const DWORD error = GetLastError();
  taken = 0;
  if (diskFull(error)) return OsStatus::shortWrite();
  return osStatusForWin32Error(error);
}

OsStatus WindowsFileSystem::close(FileHandle handle) {
  pipes_.erase(std::remove(pipes_.begin(), pipes_.end(), handle), pipes_.end());
  if (calls_.closeHandle(toWin32Handle(handle))) return OsStatus::ok();
  const DWORD error = GetLastError();
  if (diskFull(error)) return OsStatus::shortWrite();
  return osStatusForWin32Error(error);
}

}  // namespace callstats

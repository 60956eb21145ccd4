// The file services of Windows: Win32 file handles, the Win32 error codes, the console and the
// devices Windows names.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "textio/files/file_system.h"

namespace callstats {

/// The status for a Win32 error code (GetLastError) of a failed file request, by the table in
/// file_system_win32.cpp. The low codes are the DOS codes the run-time errors come from; the
/// codes of the DOS critical errors (19 to 31) are the device faults.
OsStatus osStatusForWin32Error(uint32_t error);

/// The Windows path for a DOS-style name: both "\" and "/" separate components ("/" becomes
/// "\"), and a component's trailing blanks are dropped, as DOS ignores them. Windows compares
/// names without regard to case and knows drive letters itself, so nothing else changes.
std::string resolveWindowsName(std::string_view name);

/// `text` (code page 437 bytes, as names are in the configuration) as UTF-16 for the wide
/// Win32 calls.
std::wstring wideFromCp437(std::string_view text);

/// The Win32 calls that WindowsFileSystem makes, one thin wrapper each, so that tests can make
/// them fail (a full disk, a drive that is not ready, a sharing violation) without a broken
/// disk. A failing call returns as the real one does and leaves its code for GetLastError. (The
/// types are Windows' own: a handle is a void*, a DWORD 32 bits.)
class Win32Calls {
 public:
  using Handle = void*;
  virtual ~Win32Calls() = default;
  /// CreateFileW with no security attributes and no template.
  virtual Handle createFile(const wchar_t* path, uint32_t access, uint32_t share,
                            uint32_t disposition, uint32_t flags);
  virtual bool readFile(Handle file, void* buffer, uint32_t count, uint32_t& got);
  virtual bool writeFile(Handle file, const void* data, uint32_t count, uint32_t& written);
  virtual bool closeHandle(Handle file);
  /// GetFileType.
  virtual uint32_t fileType(Handle file);
  /// GetFileSizeEx.
  virtual bool fileSize(Handle file, int64_t& size);
  /// GetFileAttributesW.
  virtual uint32_t fileAttributes(const wchar_t* path);
  /// PeekNamedPipe for the bytes that wait in a pipe.
  virtual bool peekPipe(Handle pipe, uint32_t& available);
  /// Sleep.
  virtual void sleep(uint32_t milliseconds);
};

/// The real file services over Win32 handles, always in binary: nothing is translated. A file
/// is opened with every kind of sharing, so that the board's software may go on writing its log
/// and a report may be read while it is written.
class WindowsFileSystem : public FileSystem {
 public:
  /// The file services over the real Win32 calls.
  WindowsFileSystem();
  /// The file services over `calls` (tests).
  explicit WindowsFileSystem(Win32Calls& calls) : calls_(calls) {}

  std::string resolveName(std::string_view name) override;
  OsStatus openForReading(const std::string& path, FileHandle& handle, int64_t& size) override;
  /// A file with the read-only attribute is refused (75) before it is emptied.
  OsStatus createForWriting(const std::string& path, FileHandle& handle) override;
  /// The keyboard is the console's input (CONIN$); the printers and serial ports are Windows'
  /// LPT1 to LPT3, COM1 and COM2, and one that is not there is device fault unknown unit (57).
  OsStatus openDevice(Device device, bool forWriting, FileHandle& handle, int64_t& size) override;
  OsStatus read(FileHandle handle, char* buffer, std::size_t capacity, std::size_t& got) override;
  OsStatus write(FileHandle handle, const char* data, std::size_t length,
                 std::size_t& taken) override;
  OsStatus close(FileHandle handle) override;
  /// Ctrl+C does not end a read of a pipe (only one of the console): with a request flag, a read
  /// of a pipe waits for input in slices of a few milliseconds, and gives `interrupted` once the
  /// flag is raised.
  void setRequestFlag(const volatile std::sig_atomic_t* flag) override { requestFlag_ = flag; }

 private:
  /// True when the flag was raised before input came to `pipe` (or its writer went).
  bool requestBeforeInput(void* pipe);

  Win32Calls& calls_;
  const volatile std::sig_atomic_t* requestFlag_ = nullptr;
  std::vector<FileHandle> pipes_;  // the open handles that are pipes
};

}  // namespace callstats

// The file services of Windows: Win32 file handles, the Win32 error codes, the console and the
// devices Windows names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

/// The real file services over Win32 handles, always in binary: nothing is translated. A file
/// is opened with every kind of sharing, so that the board's software may go on writing its log
/// and a report may be read while it is written.
class WindowsFileSystem : public FileSystem {
 public:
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
};

}  // namespace callstats

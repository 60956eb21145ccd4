// The operating system's file services, behind a seam so tests can inject failures.
//
// FileTable decides everything that is the same on every system (names in capitals, devices
// that need no operating system, the field rules); a FileSystem only opens, reads, writes and
// closes, and reports each failure as an OsStatus with the run-time error it gives.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "textio/core/run_time_error.h"
#include "textio/core/text.h"

namespace callstats {

/// The outcome of one operating-system request: a failure carries the run-time error it ends
/// the run with (file_system_posix.cpp maps errno values to them, in one table).
struct OsStatus {
  enum class Kind : uint8_t {
    kOk,
    kFailed,       // the request failed with the run-time error `error`
    kInterrupted,  // a read or an open that waits (the keyboard, a pipe, a FIFO) met a signal
  };

  Kind kind = Kind::kOk;
  int16_t error = 0;

  static constexpr OsStatus ok() { return {}; }
  static constexpr OsStatus failure(int16_t error) { return {Kind::kFailed, error}; }
  /// The device took fewer bytes than were given: the disk is full.
  static constexpr OsStatus shortWrite() { return failure(errc::kDiskFull); }
  static constexpr OsStatus interrupted() { return {Kind::kInterrupted, 0}; }
  bool failed() const { return kind != Kind::kOk; }
  friend bool operator==(const OsStatus&, const OsStatus&) = default;
};

/// The run-time error code of a failed status (51 for an interrupted read, which the file table
/// never reports). Not to be called for kOk.
inline int16_t errorForStatus(OsStatus status) {
  return status.kind == OsStatus::Kind::kFailed ? status.error : errc::kInternalError;
}

/// An open file of a FileSystem; the number means something only to the FileSystem that gave it.
using FileHandle = int;

/// The size given for a file whose length cannot be known in advance (the keyboard, a pipe):
/// its readable data then ends where reading gives no more bytes.
inline constexpr int64_t kUnknownSize = -1;

/// The devices a file name can name by its first five characters.
enum class Device : uint8_t {
  kNone,      // a disk file
  kKeyboard,  // "KYBD:"
  kScreen,    // "SCRN:"
  kNull,      // "NULL:"
  kLpt1,      // "LPT1:"
  kLpt2,      // "LPT2:"
  kLpt3,      // "LPT3:"
  kCom1,      // "COM1:"
  kCom2,      // "COM2:"
};

/// The device that a name in capitals names, or Device::kNone for a disk file.
inline Device deviceForName(std::string_view capitalized) {
  struct Named {
    std::string_view prefix;
    Device device;
  };
  static constexpr Named kDevices[] = {
      {"KYBD:", Device::kKeyboard}, {"SCRN:", Device::kScreen}, {"NULL:", Device::kNull},
      {"LPT1:", Device::kLpt1},     {"LPT2:", Device::kLpt2},   {"LPT3:", Device::kLpt3},
      {"COM1:", Device::kCom1},     {"COM2:", Device::kCom2},
  };
  for (const Named& named : kDevices) {
    if (capitalized.substr(0, 5) == named.prefix) return named.device;
  }
  return Device::kNone;
}

/// The byte that ends the readable data of a text file: it and what follows are never read.
inline constexpr char kEndOfData = 26;

/// The longest file name; a longer one is cut.
inline constexpr std::size_t kMaxFileNameLength = 255;

/// A file name as the open operations use it: cut to 255 characters, a to z turned into A to Z,
/// nothing else changed (blanks stay).
inline std::string capitalizedFileName(std::string_view name) {
  std::string result(name.substr(0, kMaxFileNameLength));
  for (char& c : result) c = asciiUpper(c);
  return result;
}

/// How a file name is turned into the path the file services open.
enum class FileNaming : uint8_t {
  /// A name of CALLPLOT.CFG and the program's own names: cut to 255 characters, in capitals,
  /// devices by their first five characters, and resolved by FileSystem::resolveName (on Linux
  /// found whatever its case, "\" a separator, trailing blanks of a component dropped).
  kDos,
  /// A name typed on the command line: a path of the host, used exactly as given.
  kHost,
};

/// The file services. Every request reports its outcome; none throws.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// The path under which the file named `name` (already in capitals) is found on this system.
  /// Never fails: a name that cannot be resolved is given back in a form that fails on open.
  virtual std::string resolveName(std::string_view name) = 0;

  /// Opens an existing file (a path from resolveName) for reading and gives its size in bytes,
  /// or kUnknownSize.
  virtual OsStatus openForReading(const std::string& path, FileHandle& handle, int64_t& size) = 0;

  /// Creates a file for writing, or empties it when it exists. A read-only file is refused
  /// (access denied) before it is touched.
  virtual OsStatus createForWriting(const std::string& path, FileHandle& handle) = 0;

  /// Opens a device that needs the operating system (the keyboard, the printers, the serial
  /// ports). `forWriting` tells the direction; `size` as for openForReading.
  virtual OsStatus openDevice(Device device, bool forWriting, FileHandle& handle,
                              int64_t& size) = 0;

  /// Reads up to `capacity` bytes; `got` is 0 at the end of the file.
  virtual OsStatus read(FileHandle handle, char* buffer, std::size_t capacity,
                        std::size_t& got) = 0;

  /// Hands `length` bytes to the operating system in one request; `taken` tells how many it took.
  virtual OsStatus write(FileHandle handle, const char* data, std::size_t length,
                         std::size_t& taken) = 0;

  /// Closes the handle; it is gone afterwards even when a failure is reported.
  virtual OsStatus close(FileHandle handle) = 0;

  /// From now on a read that waits for input (the keyboard, a pipe, a FIFO) gives `interrupted`
  /// without waiting while `*flag` is not 0, and as soon as a signal comes while it waits; so a
  /// signal noted just before the wait is never left waiting for input. `flag` is the screen's
  /// request flag (ScreenBackend::breakRequestFlag); nullptr: none.
  virtual void setRequestFlag(const volatile std::sig_atomic_t* /*flag*/) {}
};

}  // namespace callstats

// The run-time error that ends a run, its codes and the operating-system code tables.
#pragma once

#include <cstdint>
#include <exception>
#include <new>
#include <string>

namespace callstats {

/// Identifies the place in the program where a failing operation was asked for (see
/// textio/locations.h).
using Location = uint16_t;

/// The run-time error codes.
namespace errc {
inline constexpr int16_t kIllegalFunctionCall = 5;
inline constexpr int16_t kOverflow = 6;
inline constexpr int16_t kOutOfMemory = 7;
inline constexpr int16_t kDuplicateDefinition = 10;
inline constexpr int16_t kDivisionByZero = 11;
inline constexpr int16_t kOutOfStringSpace = 14;
inline constexpr int16_t kStringTooLong = 15;
inline constexpr int16_t kOutOfPaper = 27;
inline constexpr int16_t kInternalError = 51;
inline constexpr int16_t kFileNotFound = 53;
inline constexpr int16_t kBadFileMode = 54;
inline constexpr int16_t kFileAlreadyOpen = 55;
inline constexpr int16_t kDeviceIoError = 57;
inline constexpr int16_t kDiskFull = 61;
inline constexpr int16_t kInputPastEnd = 62;
inline constexpr int16_t kBadFileName = 64;
inline constexpr int16_t kTooManyFiles = 67;
inline constexpr int16_t kDiskWriteProtected = 70;
inline constexpr int16_t kDiskNotReady = 71;
inline constexpr int16_t kDiskMediaError = 72;
inline constexpr int16_t kNotSameDisk = 74;
inline constexpr int16_t kAccessRefused = 75;
inline constexpr int16_t kPathNotFound = 76;
}  // namespace errc

/// A fatal error: thrown where the failure happens, caught only by the program's end.
class RunTimeError : public std::exception {
 public:
  /// `what()` then reads e.g. "error 62 at 41".
  RunTimeError(int16_t code, Location location);

  int16_t code() const { return code_; }
  Location location() const { return location_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  int16_t code_;
  Location location_;
  std::string what_;
};

/// Throws a RunTimeError.
[[noreturn]] void raiseRunTimeError(int16_t code, Location location);

/// Runs `make` and gives what it gives; running out of memory in it is error 14 (out of string
/// space) at `loc`: no memory for a text or for an open file.
template <typename Make>
decltype(auto) withinStringSpace(Location loc, Make&& make) {
  try {
    return make();
  } catch (const std::bad_alloc&) {
    raiseRunTimeError(errc::kOutOfStringSpace, loc);
  }
}

/// The operating system's system codes (file, memory and program services).
namespace syscode {
inline constexpr int kNone = 0;
inline constexpr int kInvalidFunction = 1;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kMemoryBlocksDestroyed = 7;
inline constexpr int kInsufficientMemory = 8;
inline constexpr int kInvalidDrive = 15;
inline constexpr int kRemoveCurrentDirectory = 16;
inline constexpr int kNotSameDevice = 17;
inline constexpr int kNoMoreFiles = 18;
}  // namespace syscode

/// Device faults (critical-error conditions).
namespace devfault {
inline constexpr int kWriteProtected = 0;
inline constexpr int kUnknownUnit = 1;
inline constexpr int kDriveNotReady = 2;
inline constexpr int kUnknownCommand = 3;
inline constexpr int kDataError = 4;
inline constexpr int kBadRequest = 5;
inline constexpr int kSeekError = 6;
inline constexpr int kUnknownMedium = 7;
inline constexpr int kSectorNotFound = 8;
inline constexpr int kOutOfPaper = 9;
inline constexpr int kWriteFault = 10;
inline constexpr int kReadFault = 11;
inline constexpr int kGeneralFailure = 12;
}  // namespace devfault

/// The run-time error code for a failed call's system code (0 to any higher code; a code
/// without an error of its own, negative ones included, gives 51).
int16_t errorForSystemCode(int systemCode);
/// The run-time error code for a device fault (0 to 12; others give 51).
int16_t errorForDeviceFault(int fault);

/// The report's text: "Error", the code printed, " at pgm-ctr:", the location printed; error 62
/// at 204 gives "Error 62  at pgm-ctr: 204 ".
std::string runTimeErrorMessage(const RunTimeError& error);

}  // namespace callstats

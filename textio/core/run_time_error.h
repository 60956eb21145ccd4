// The run-time error that ends a run and its codes.
#pragma once

#include <cstdint>
#include <exception>
#include <new>
#include <string>

namespace callstats {

/// Identifies the place in the program where a failing operation was asked for (see
/// textio/core/locations.h).
using Location = uint16_t;

/// The run-time error codes. (27 out of paper, 71 disk not ready and 72 disk media error stand
/// for DOS device faults that no Linux call gives; the file layer raises none of them.)
namespace errc {
inline constexpr int16_t kIllegalFunctionCall = 5;
inline constexpr int16_t kOverflow = 6;
inline constexpr int16_t kOutOfMemory = 7;
inline constexpr int16_t kDuplicateDefinition = 10;
inline constexpr int16_t kDivisionByZero = 11;
inline constexpr int16_t kOutOfStringSpace = 14;
inline constexpr int16_t kStringTooLong = 15;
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

/// The report's text: "Error", the code printed, " at pgm-ctr:", the location printed; error 62
/// at 204 gives "Error 62  at pgm-ctr: 204 ".
std::string runTimeErrorMessage(const RunTimeError& error);

}  // namespace callstats

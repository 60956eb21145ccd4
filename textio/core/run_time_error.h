// The run-time error that ends a run and its codes.
#pragma once

#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <string_view>

namespace callstats {

/// Identifies the place in the program where a failing operation was asked for (see
/// textio/core/locations.h).
using Location = uint16_t;

/// The run-time error codes: X(code, name, meaning) for every code the program can raise, in
/// the order of their numbers, with the meaning as the sysop's manual (doc/manual.md) and the
/// manual page give it. The constants of errc and kErrorCodes are made from this one list. (The DOS
/// device faults behind 27 out of paper, 71 disk not ready and 72 disk media error have no Linux
/// counterpart; Windows gives them with the same numbers as DOS, so only there are they met.)
#define CALLSTATS_ERROR_CODES(X)                       \
  X(5, kIllegalFunctionCall, "illegal function call")  \
  X(6, kOverflow, "overflow")                          \
  X(7, kOutOfMemory, "out of memory")                  \
  X(10, kDuplicateDefinition, "duplicate definition")  \
  X(11, kDivisionByZero, "division by zero")           \
  X(14, kOutOfStringSpace, "out of string space")      \
  X(15, kStringTooLong, "string too long")             \
  X(27, kOutOfPaper, "out of paper")                   \
  X(51, kInternalError, "internal error")              \
  X(53, kFileNotFound, "file not found")               \
  X(54, kBadFileMode, "bad file mode")                 \
  X(55, kFileAlreadyOpen, "file already open")         \
  X(57, kDeviceIoError, "device input/output error")   \
  X(61, kDiskFull, "disk full")                        \
  X(62, kInputPastEnd, "input past end")               \
  X(64, kBadFileName, "bad file name")                 \
  X(67, kTooManyFiles, "too many files")               \
  X(70, kDiskWriteProtected, "disk write-protected")   \
  X(71, kDiskNotReady, "disk not ready")               \
  X(72, kDiskMediaError, "disk media error")           \
  X(74, kNotSameDisk, "not the same disk")             \
  X(75, kAccessRefused, "path or file access refused") \
  X(76, kPathNotFound, "path not found")

namespace errc {
#define CALLSTATS_ERROR_CODE_CONSTANT(code, name, meaning) inline constexpr int16_t name = code;
CALLSTATS_ERROR_CODES(CALLSTATS_ERROR_CODE_CONSTANT)
#undef CALLSTATS_ERROR_CODE_CONSTANT
}  // namespace errc

/// One run-time error code and its meaning ("file not found").
struct ErrorCodeEntry {
  int16_t code;
  std::string_view meaning;
};

/// Every run-time error code, in the order of their numbers.
inline constexpr ErrorCodeEntry kErrorCodes[] = {
#define CALLSTATS_ERROR_CODE_ENTRY(code, name, meaning) {code, meaning},
    CALLSTATS_ERROR_CODES(CALLSTATS_ERROR_CODE_ENTRY)
#undef CALLSTATS_ERROR_CODE_ENTRY
};

/// The meaning of `code` ("input past end"); empty for a number that is no error code.
constexpr std::string_view errorCodeMeaning(int16_t code) {
  for (const ErrorCodeEntry& entry : kErrorCodes) {
    if (entry.code == code) return entry.meaning;
  }
  return {};
}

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

}  // namespace callstats

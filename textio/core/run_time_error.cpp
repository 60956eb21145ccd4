#include "textio/core/run_time_error.h"

#include "textio/core/number_text.h"

namespace callstats {

RunTimeError::RunTimeError(int16_t code, Location location)
    : code_(code),
      location_(location),
      what_(std::string("error ").append(std::to_string(code)).append(" at ").append(
          std::to_string(location))) {}

void raiseRunTimeError(int16_t code, Location location) { throw RunTimeError(code, location); }

int16_t errorForSystemCode(int systemCode) {
  switch (systemCode) {
    case syscode::kFileNotFound:
    case syscode::kInvalidDrive:
    case syscode::kNoMoreFiles:
      return errc::kFileNotFound;
    case syscode::kPathNotFound:
      return errc::kPathNotFound;
    case syscode::kTooManyOpenFiles:
      return errc::kTooManyFiles;
    case syscode::kAccessDenied:
    case syscode::kRemoveCurrentDirectory:
      return errc::kAccessRefused;
    case syscode::kInsufficientMemory:
      return errc::kOutOfMemory;
    case syscode::kNotSameDevice:
      return errc::kNotSameDisk;
    default:  // 0, 1, 6, 7, 9 to 14 and every higher (or unknown) code
      return errc::kInternalError;
  }
}

int16_t errorForDeviceFault(int fault) {
  switch (fault) {
    case devfault::kWriteProtected:
      return errc::kDiskWriteProtected;
    case devfault::kUnknownUnit:
    case devfault::kGeneralFailure:
      return errc::kDeviceIoError;
    case devfault::kDriveNotReady:
      return errc::kDiskNotReady;
    case devfault::kDataError:
    case devfault::kSeekError:
    case devfault::kUnknownMedium:
    case devfault::kSectorNotFound:
    case devfault::kWriteFault:
    case devfault::kReadFault:
      return errc::kDiskMediaError;
    case devfault::kOutOfPaper:
      return errc::kOutOfPaper;
    default:  // unknown command, bad request, anything else
      return errc::kInternalError;
  }
}

namespace {

// The printed form of a location: as printedNumberText, for the whole unsigned range.
std::string printedLocation(Location location) {
  if (location <= 32767) return printedNumberText(static_cast<int16_t>(location));
  std::string text(1, ' ');
  text.append(std::to_string(location)).push_back(' ');
  return text;
}

}  // namespace

std::string runTimeErrorMessage(const RunTimeError& error) {
  std::string message("Error");
  message.append(printedNumberText(error.code()))
      .append(" at pgm-ctr:")
      .append(printedLocation(error.location()));
  return message;
}

}  // namespace callstats

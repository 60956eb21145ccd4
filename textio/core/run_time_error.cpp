/*
 * Builds and throws the fatal error and words its report from the code and location it carries.
 */
#include "textio/core/run_time_error.h"

#include "textio/core/number_text.h"

namespace callstats {

RunTimeError::RunTimeError(int16_t code, Location location)
    : code_(code),
      location_(location),
      what_(std::string("error ")
                .append(std::to_string(code))
                .append(" at ")
                .append(std::to_string(location))) {}

void raiseRunTimeError(int16_t code, Location location) { throw RunTimeError(code, location); }

namespace {

// The printed form of a location: as printedNumberText, for the whole unsigned range.
std::string printedLocation(Location location) {
  // printedNumberText takes a signed 16-bit value: 40000 would turn into -25536, so larger
  // locations get their two blanks by hand.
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

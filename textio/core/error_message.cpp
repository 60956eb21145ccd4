#include "textio/core/error_message.h"

#include "textio/core/number_text.h"

namespace callstats {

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

/*
 * Builds the error's message once, in the constructor, so what() only hands out a pointer, good
 * until the exception object is destroyed or changed.
 */
#include "textio/core/run_time_error.h"

#include <string>

namespace callstats {

RunTimeError::RunTimeError(int16_t code, Location location)
    : code_(code),
      location_(location),
      what_(std::string("error ")
                .append(std::to_string(code))
                .append(" at ")
                .append(std::to_string(location))) {}

void raiseRunTimeError(int16_t code, Location location) { throw RunTimeError(code, location); }

}  // namespace callstats

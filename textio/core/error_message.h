// The text that reports a run-time error on the screen.
#pragma once

#include <string>

#include "textio/core/run_time_error.h"

namespace callstats {

/// The report's text: "Error", the code printed, " at pgm-ctr:", the location printed; error 62
/// at 204 gives "Error 62  at pgm-ctr: 204 ".
std::string runTimeErrorMessage(const RunTimeError& error);

}  // namespace callstats

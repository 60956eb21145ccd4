// The hint line on standard error, after the program has given the terminal back.
#pragma once

#include <string_view>

namespace callstats {

/// Writes `line` and a line end to standard error. When standard output and standard error are
/// both terminals, the cursor stands behind the error message the screen shows: a line end
/// first puts the hint on the row below it.
void writeLineToStandardError(std::string_view line);

}  // namespace callstats

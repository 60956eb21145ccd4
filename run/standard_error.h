// The lines for the sysop on the standard streams: the hint line on standard error, after the
// program has given the terminal back, and the board check's report on standard output.
#pragma once

#include <string_view>

namespace callstats {

/// Writes `line` and a line end to standard error. When standard output and standard error are
/// both terminals, the cursor stands behind the error message the screen shows: a line end
/// first puts the hint on the row below it. On a Windows console of a one-byte code page the
/// line is written in that code page (shownInCodePage).
void writeLineToStandardError(std::string_view line);

/// Writes `text` (lines of UTF-8) to standard output, as writeLineToStandardError writes its
/// line: the bytes as they are, or a Windows console's code page.
void writeToStandardOutput(std::string_view text);

/// Makes the C streams stdout and stderr write their bytes as they are (on Windows no line feed
/// becomes CR LF), before anything is written to them.
void writeStandardStreamsAsBytes();

}  // namespace callstats

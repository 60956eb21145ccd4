// Windows' UTF-16 text as the code page 437 bytes the program's names and arguments are in.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace callstats {

/// UTF-16 as code page 437; a character it lacks becomes "?" (the system's code page where 437
/// is not installed).
std::string cp437FromWide(std::wstring_view wide);

/// The arguments behind argv[0], as the C runtime's rules split the process's UTF-16 command
/// line, in code page 437; none when the system cannot split it.
std::optional<std::vector<std::string>> commandLineInCp437();

}  // namespace callstats

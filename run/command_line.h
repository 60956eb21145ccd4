// The arguments of callstats as the system hands them over, as the bytes the file layer takes.
#pragma once

#include <string>
#include <vector>

namespace callstats {

/// The arguments behind the program's name. On Linux the bytes of `argv` as they are; on
/// Windows the UTF-16 command line, parsed by the C runtime's rules and given in code page 437
/// (the file layer's names), so that a typed name is the file Windows has under that name.
std::vector<std::string> commandLineArguments(int argc, const char* const* argv);

}  // namespace callstats

// The one command line a Windows program is started with, built from its arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace callstats {

/// `argument` as the Microsoft C runtime's parser (and CommandLineToArgvW) gives it back: as it
/// stands when it holds no blank, tab, line feed, vertical tab or double quote and is not empty;
/// otherwise in double quotes, each double quote inside behind a backslash, and the backslashes
/// right before a double quote (an inner one or the closing one) doubled.
std::string quotedWindowsArgument(std::string_view argument);

/// What follows argv[0] on the command line for `arguments`: each argument, quoted as needed,
/// behind one blank. (argv[0] itself, the program, goes in double quotes with no backslash rule:
/// it is read up to the next double quote.)
std::string windowsArgumentTail(const std::vector<std::string>& arguments);

}  // namespace callstats

#include <windows.h>
// (shellapi.h needs windows.h first)
#include <shellapi.h>

#include "run/command_line.h"
#include "textio/core/program_arguments.h"

namespace callstats {

namespace {

/// UTF-16 as code page 437, the code page the file layer's names are in; a character it lacks
/// becomes "?" (the system's code page where 437 is not installed).
std::string cp437FromWide(const wchar_t* text) {
  const int length = lstrlenW(text);
  if (length == 0) return {};
  std::string bytes(static_cast<std::size_t>(length) * 2, '\0');
  int made = WideCharToMultiByte(437, 0, text, length, bytes.data(), static_cast<int>(bytes.size()),
                                 nullptr, nullptr);
  if (made <= 0) {
    made = WideCharToMultiByte(CP_ACP, 0, text, length, bytes.data(),
                               static_cast<int>(bytes.size()), nullptr, nullptr);
  }
  bytes.resize(made > 0 ? static_cast<std::size_t>(made) : 0);
  return bytes;
}

}  // namespace

std::vector<std::string> commandLineArguments(int argc, const char* const* argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return argumentsOf(argc, argv);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(cp437FromWide(wide[i]));
  LocalFree(wide);
  return arguments;
}

}  // namespace callstats

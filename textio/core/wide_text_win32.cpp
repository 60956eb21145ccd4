/*
 * Turns the process's UTF-16 command line into byte strings: the system splits it, then each
 * argument behind the program's name is converted, by code page 437 first and by the system's code
 * page if that call fails.
 */
#include "textio/core/wide_text_win32.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

namespace callstats {

std::string cp437FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length = static_cast<int>(wide.size());
  // Code page 437 needs one byte per character; the second is room for a double-byte system code
  // page.
  std::string bytes(wide.size() * 2, '\0');
  int made = WideCharToMultiByte(437, 0, wide.data(), length, bytes.data(),
                                 static_cast<int>(bytes.size()), nullptr, nullptr);
  if (made <= 0) {
    made = WideCharToMultiByte(CP_ACP, 0, wide.data(), length, bytes.data(),
                               static_cast<int>(bytes.size()), nullptr, nullptr);
  }
  // Cuts the buffer to the bytes written; when both calls fail the text is empty.
  bytes.resize(made > 0 ? static_cast<std::size_t>(made) : 0);
  return bytes;
}

std::optional<std::vector<std::string>> commandLineInCp437() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::nullopt;
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(cp437FromWide(wide[i]));
  // One block holds the pointers and the strings, so it is released only after the last
  // conversion.
  LocalFree(wide);
  return arguments;
}

}  // namespace callstats

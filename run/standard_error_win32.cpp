#include <windows.h>

#include <string>

#include "run/standard_error.h"

namespace callstats {

namespace {

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

}  // namespace

void writeLineToStandardError(std::string_view line) {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  std::string text;
  // The cursor stands behind the error message the console shows: a line end first.
  if (isConsole(GetStdHandle(STD_OUTPUT_HANDLE)) && isConsole(error)) text.append("\r\n");
  text.append(line).push_back('\n');
  // A write that fails is dropped, as every write to the screen is.
  std::string_view rest = text;
  while (!rest.empty()) {
    DWORD written = 0;
    if (!WriteFile(error, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr) ||
        written == 0) {
      return;
    }
    rest.remove_prefix(written);
  }
}

}  // namespace callstats

#include <windows.h>
// After windows.h.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "run/shown_text.h"
#include "run/standard_error.h"
#include "textio/charset/charset_win32.h"
#include "textio/core/write_all.h"

namespace callstats {

namespace {

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// A write that fails is dropped, as every write to the screen is. A console shows the bytes in
// its output code page: the UTF-8 lines go in that code page, unless it is UTF-8 itself.
void writeAll(HANDLE handle, std::string_view text) {
  std::string converted;
  const UINT codePage = isConsole(handle) ? GetConsoleOutputCP() : CP_UTF8;
  if (codePage != CP_UTF8) {
    converted = shownInCodePage(text, [codePage](std::string_view character) {
      return codePageByteOf(codePage, character);
    });
    text = converted;
  }
  callstats::writeAll(text, [handle](std::string_view rest) {
    DWORD written = 0;
    const bool ok =
        WriteFile(handle, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr) != 0;
    return WriteStep{ok ? written : 0};
  });
}

}  // namespace

void writeLineToStandardError(std::string_view line) {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  std::string text;
  // The cursor stands behind the error message the console shows: a line end first.
  if (isConsole(GetStdHandle(STD_OUTPUT_HANDLE)) && isConsole(error)) text.append("\r\n");
  text.append(line).push_back('\n');
  writeAll(error, text);
}

void writeToStandardOutput(std::string_view text) {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return;
  writeAll(output, text);
}

void writeStandardStreamsAsBytes() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace callstats

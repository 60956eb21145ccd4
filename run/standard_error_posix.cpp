#include <unistd.h>

#include <cerrno>
#include <string>

#include "run/standard_error.h"

namespace callstats {

namespace {

// A write that fails is dropped, as every write to the screen is.
void writeAll(int descriptor, std::string_view text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(descriptor, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

void writeLineToStandardError(std::string_view line) {
  std::string text;
  if (::isatty(STDOUT_FILENO) == 1 && ::isatty(STDERR_FILENO) == 1) text.push_back('\n');
  text.append(line).push_back('\n');
  writeAll(STDERR_FILENO, text);
}

void writeToStandardOutput(std::string_view text) { writeAll(STDOUT_FILENO, text); }

}  // namespace callstats

#include <unistd.h>

#include <cerrno>
#include <string>

#include "run/standard_error.h"
#include "textio/core/write_all.h"

namespace callstats {

namespace {

// A write that fails is dropped, as every write to the screen is.
void writeAll(int descriptor, std::string_view text) {
  callstats::writeAll(text, [descriptor](std::string_view rest) {
    const ssize_t n = ::write(descriptor, rest.data(), rest.size());
    return writeStepOf(n, errno == EINTR);
  });
}

}  // namespace

void writeLineToStandardError(std::string_view line) {
  std::string text;
  if (::isatty(STDOUT_FILENO) == 1 && ::isatty(STDERR_FILENO) == 1) text.push_back('\n');
  text.append(line).push_back('\n');
  writeAll(STDERR_FILENO, text);
}

void writeToStandardOutput(std::string_view text) { writeAll(STDOUT_FILENO, text); }

void writeStandardStreamsAsBytes() {}  // they are

}  // namespace callstats

/*
 * Splits a byte stream into lines through one fixed buffer, refilled only when its bytes are used
 * up, so a line longer than the buffer is gathered in pieces.
 */
#include "shell/input_lines.h"

#include <cstring>

namespace callstats {

bool InputLines::readLine(std::string& line) {
  line.clear();
  bool gotAny = false;
  for (;;) {
    if (at_ == size_ && !fill()) return gotAny;
    const char* start = buffer_ + at_;
    const std::size_t available = size_ - at_;
    const void* lineFeed = std::memchr(start, '\n', available);
    if (lineFeed != nullptr) {
      const auto length = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - start);
      line.append(start, length);
      at_ += length + 1;
      return true;
    }
    line.append(start, available);
    at_ = size_;
    // Should the input end now, the text gathered so far still counts as a line.
    gotAny = true;
  }
}

bool InputLines::fill() {
  if (ended_) return false;
  const std::size_t n = read_(buffer_, sizeof buffer_);
  if (n == 0) {
    ended_ = true;
    return false;
  }
  at_ = 0;
  size_ = n < sizeof buffer_ ? n : sizeof buffer_;
  return true;
}

}  // namespace callstats

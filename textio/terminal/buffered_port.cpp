// The output buffer of a terminal port and what it sends before a frame and at a restore.
#include "textio/terminal/buffered_port.h"

#include <algorithm>
#include <cstring>

namespace callstats {

BufferedPort::BufferedPort() : buffer_(new char[kBufferCapacity]) {}

void BufferedPort::write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (used_ == kBufferCapacity) flush();
    const std::size_t n = std::min(bytes.size(), kBufferCapacity - used_);
    std::memcpy(buffer_.get() + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
  }
}

void BufferedPort::flush() {
  sendAll({buffer_.get(), used_});
  used_ = 0;
}

void BufferedPort::sendAll(std::string_view bytes) {
  // A closed pipe, a hung-up terminal or a console gone: the rest is dropped.
  writeAll(bytes, [this](std::string_view rest) { return writeSome(rest); });
}

void BufferedPort::sendFrame() {
  flush();
  if (frames_ == nullptr) return;
  sendAll(frames_->takeFrame());
}

void BufferedPort::sendRestore(bool ending) {
  flush();
  if (frames_ == nullptr) return;
  sendAll(ending ? frames_->takeEndRestore() : frames_->takeRestore());
}

void BufferedPort::endPort() {
  if (state_ == kStarted || owning()) {
    release();
  } else {
    flush();
  }
}

}  // namespace callstats

// What each system's terminal port does alike: the output buffer, the frames, the port's states.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "textio/core/write_all.h"
#include "textio/terminal/terminal_port.h"

namespace callstats {

/// A terminal port whose output is buffered and sent through the system's one write call
/// (`writeSome`): queued bytes go out at `flush`, when the buffer is full, and before a frame or
/// the restore bytes of the frame source. A write that fails drops the rest of what it was
/// sending; later output still goes.
class BufferedPort : public TerminalPort {
 public:
  /// The bytes the buffer holds before it is sent by itself.
  static constexpr std::size_t kBufferCapacity = 64 * 1024;

  /// True from `takeOver` to `release`, hand-overs included.
  bool owning() const { return state_ == kOwned || state_ == kHandedOver; }

  void write(std::string_view bytes) final;
  void flush() final;

 protected:
  /// Idle until started; started (the break key) until taken over; owned, or handed over to a
  /// command, until released.
  enum State : int { kIdle, kStarted, kOwned, kHandedOver, kReleased };

  BufferedPort();
  ~BufferedPort() override = default;
  BufferedPort(const BufferedPort&) = delete;
  BufferedPort& operator=(const BufferedPort&) = delete;

  /// The system's write call: writes some of the front of `bytes` (never empty).
  virtual WriteStep writeSome(std::string_view bytes) = 0;

  /// Sends `bytes` now, all of them unless a write fails; queued bytes are not sent first.
  void sendAll(std::string_view bytes);
  /// The queued bytes, then the frame source's changes.
  void sendFrame();
  /// The queued bytes, then the frame source's restore bytes (`ending`: those before an end by
  /// a signal or an event).
  void sendRestore(bool ending);
  /// What a port's destructor does: released when it was started, its output flushed anyway.
  void endPort();

  FrameSource* frames_ = nullptr;
  State state_ = kIdle;

 private:
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace callstats

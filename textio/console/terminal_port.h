// The operating system's side of the screen: the output stream, the terminal's modes, the keyboard.
#pragma once

#include <string_view>

namespace callstats {

/// The screen's side of deferred output: a port asks it for the bytes that bring the terminal up
/// to date when its timer runs out, and for the bytes that give the terminal back when the
/// program stops or ends by a signal. Both are called from signal handlers (and the first also
/// from the program's own line), so they allocate nothing and take no lock.
class FrameSource {
 public:
  virtual ~FrameSource() = default;

  /// The changes not sent yet; false when the screen is in the middle of a change (the port
  /// then asks again at the next `changesPending`).
  virtual bool takeFrame(std::string_view& bytes) = 0;
  /// The terminal as it was found, with the cursor shown at the console's cursor; the changes
  /// not sent yet go first when `mayRender` and the screen is not in the middle of a change.
  virtual std::string_view takeRestore(bool mayRender) = 0;
  /// The program's settings again after a stop; they do not move the cursor.
  virtual std::string_view reapplyBytes() const = 0;
};

/// What a screen back-end needs from the system. The real one is PosixTerminalPort
/// (terminal_posix.h); tests record the calls.
class TerminalPort {
 public:
  virtual ~TerminalPort() = default;

  /// Queues bytes for the screen. They are sent within 50 ms, or at `flush` at the latest.
  /// A failed write to the screen is dropped.
  virtual void write(std::string_view bytes) = 0;
  /// Sends every queued byte now.
  virtual void flush() = 0;
  /// The frame source has changes to send: the port takes them within 50 ms.
  virtual void changesPending() {}

  /// A command is about to run: the terminal's modes as they were found, and the keyboard's
  /// signals left to the command.
  virtual void handOver() = 0;
  /// The command has ended: the program's modes and signal handling apply again.
  virtual void takeBack() = 0;
  /// The program ends: modes and signal handling as they were found. Called once.
  virtual void release() = 0;

  /// True once for every press of the break key since the last call.
  virtual bool takeBreakRequest() = 0;
  /// Drops the keystrokes that wait to be read.
  virtual void dropWaitingKeys() = 0;

  /// True once after the program was stopped (Ctrl+Z) and continued: the terminal's cursor is
  /// then wherever the shell left it.
  virtual bool takeContinued() { return false; }
};

}  // namespace callstats

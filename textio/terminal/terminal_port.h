// The operating system's side of the screen: the output stream, the terminal's modes, the keyboard.
#pragma once

#include <csignal>
#include <optional>
#include <string_view>

namespace callstats {

/// The terminal's size in character cells.
struct TerminalSize {
  int rows = 25;
  int columns = 80;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

/// The screen's side of deferred output: a port asks it for the bytes that bring the terminal up
/// to date when a frame is due, and for the bytes that give the terminal back before the program
/// stops or ends by a signal. Always called from the program's own line, never from a signal
/// handler.
class FrameSource {
 public:
  virtual ~FrameSource() = default;

  /// The changes not sent yet (empty when there are none); valid until the next call.
  virtual std::string_view takeFrame() = 0;
  /// The changes not sent yet, then the terminal as it was found with the cursor shown at the
  /// console's cursor.
  virtual std::string_view takeRestore() = 0;
  /// As takeRestore, before the program ends by a signal: the cursor is shown at column 1 of a
  /// row below the console's text, where the shell's report of the signal then begins.
  virtual std::string_view takeEndRestore() { return takeRestore(); }
  /// The terminal may show anything now (the program was continued after a stop, or the
  /// terminal was resized to `size`): the next frame draws the whole screen anew.
  virtual void repaint(TerminalSize size) = 0;
};

/// What a screen back-end needs from the system. The real one is PosixTerminalPort
/// (terminal_posix.h); tests record the calls.
class TerminalPort {
 public:
  virtual ~TerminalPort() = default;

  /// Queues bytes for the screen. They are sent at the next frame, or at `flush` at the latest.
  /// A failed write to the screen is dropped.
  virtual void write(std::string_view bytes) = 0;
  /// Sends every queued byte now.
  virtual void flush() = 0;
  /// Acts on what signals have asked for since the last call: a frame that is due (the queued
  /// bytes, then the frame source's changes), a resize or a continue (a repaint), a stop (the
  /// terminal given back until the program continues) or an end by a signal (the terminal given
  /// back, then the program ends by that signal). Cheap when nothing is pending.
  virtual void poll() {}

  /// The screen is about to change for the first time: the program's terminal modes, its signal
  /// handling and the frame timer apply from now on. Before it the terminal is left as found.
  virtual void takeOver() {}
  /// A command is about to run: the terminal's modes as they were found, and the keyboard's
  /// signals left to the command.
  virtual void handOver() = 0;
  /// The command has ended: the program's modes and signal handling apply again.
  virtual void takeBack() = 0;
  /// The program ends: modes and signal handling as they were found. Called once.
  virtual void release() = 0;

  /// True once for every press of the break key since the last call. Polls first.
  virtual bool takeBreakRequest() = 0;
  /// A flag that stays 0 while `takeBreakRequest` would give false without doing anything, so a
  /// caller may skip the call then; nullptr when there is none.
  virtual const volatile std::sig_atomic_t* requestFlag() const { return nullptr; }
  /// Drops the keystrokes that wait to be read.
  virtual void dropWaitingKeys() = 0;

  /// The terminal's size now, when it has one.
  virtual std::optional<TerminalSize> size() const { return std::nullopt; }
};

}  // namespace callstats

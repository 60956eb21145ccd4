// What shows the console's screen: a terminal, a plain log, or nothing (tests).
#pragma once

#include <csignal>
#include <cstdint>
#include <string_view>

namespace callstats {

class Console;

/// Shows the console's screen on a device. The console keeps the cells and the cursor; a
/// back-end is told of every change and of the points where the screen is handed over (before a
/// command, at the end). Every method has a do-nothing default.
class ScreenBackend {
 public:
  virtual ~ScreenBackend() = default;

  /// The console that the back-end shows, from its construction (attach) to its end (detach): a
  /// back-end that gives the terminal back from a signal handler reads its cursor there.
  virtual void attach(const Console* /*console*/) {}
  virtual void detach(const Console* /*console*/) {}

  /// `chars` were put into row `row` from column `column` on; they end at column W at the latest.
  virtual void cellsWritten(int16_t /*row*/, int16_t /*column*/, std::string_view /*chars*/) {}
  /// The console's cursor went to the next row (a line end; a scroll follows it on row 24).
  virtual void lineEnded() {}
  /// The scrolling area scrolled: rows 2 to 24 moved up by one row, row 24 is blank.
  virtual void scrolled() {}
  /// Every cell of rows 1 to 25 is blank.
  virtual void cleared() {}
  /// Code 7 was written: a short beep.
  virtual void beep() {}
  /// True when what the device shows follows from the cells alone, not from the order in which
  /// they were written: the console may then leave out a line that a later one covers whole.
  /// Asked only while the console holds no line: a true answer must stay true until the held
  /// lines are taken (showHeld).
  virtual bool showsCellsOnly() const { return true; }

  /// Lets the device act on what happened meanwhile (a frame due, a resize, a stop, an end by a
  /// signal); called during long reads, where the console itself is not used.
  virtual void poll() {}
  /// True once for every press of the break key since the last call. Asked by the console's
  /// break test and nowhere else; the device polls first.
  virtual bool takeBreakRequest() { return false; }
  /// A flag that stays 0 while `takeBreakRequest` would give false without doing anything
  /// (TerminalPort::requestFlag), the same for the back-end's life; nullptr: none.
  virtual const volatile std::sig_atomic_t* breakRequestFlag() const { return nullptr; }
  /// Drops the keystrokes that wait to be read.
  virtual void dropWaitingKeys() {}

  /// A command is about to run: all output shown, the terminal as it was found, the cursor
  /// shown at the console's cursor, and the break key left to the command.
  virtual void beforeCommand(const Console& /*console*/) {}
  /// The command has ended: the program's own settings apply again and the cursor is hidden.
  /// The screen keeps what the command wrote; nothing is repainted.
  virtual void afterCommand() {}
  /// The program ends (normally, by a break or after an error report): all output shown, the
  /// cursor shown at the console's cursor, the terminal as it was found. Called once.
  virtual void finish(const Console& /*console*/) {}
};

/// Shows nothing; for tests that drive the console model alone.
class NullScreenBackend : public ScreenBackend {};

}  // namespace callstats

// A screen back-end that leaves the terminal as found until the first clear, then shows frames.
#pragma once

#include <cstdint>
#include <string_view>

#include "textio/charset/cp437.h"
#include "textio/console/console.h"
#include "textio/terminal/port_screen.h"
#include "textio/terminal/terminal_port.h"

namespace callstats {

/// What the VT screen and the console's cell screen do alike. Until the console first clears
/// the screen, the terminal is left as it was found: texts go to its own cursor as plain bytes
/// (`plainGlyphs`), a line end as CR LF, and it scrolls by itself. The first clear takes the
/// terminal over; from then on the console's changes are collected for frames, which the
/// back-end draws its own way. Before a command and at the end the changes are shown and the
/// cursor given back at the console's cursor.
class FrameScreen : public PortScreen, public FrameSource {
 public:
  /// Takes the terminal over now (the first clear does it otherwise).
  void takeOver();
  /// True once the terminal is taken over.
  bool tookOver() const { return state_ != State::kPlain; }

  void attach(const Console* console) override { console_ = console; }
  void detach(const Console* console) override {
    if (console_ == console) console_ = nullptr;
  }
  void cellsWritten(int16_t row, int16_t column, std::string_view chars) override;
  void lineEnded() override;
  void scrolled() override;
  void cleared() override;
  void beep() override;
  /// Before the take-over the console's texts go to the terminal's cursor one after the other.
  bool showsCellsOnly() const override { return state_ != State::kPlain; }
  void beforeCommand(const Console& console) override;
  void afterCommand() override;
  void finish(const Console& console) override;

 protected:
  enum class State : uint8_t { kPlain, kOwned, kCommand, kDone };

  /// `plainGlyphs` must outlive the screen.
  FrameScreen(TerminalPort& port, const GlyphSet& plainGlyphs)
      : PortScreen(port), plainGlyphs_(plainGlyphs) {}

  /// The terminal is taken over: the screen clears it and sets the program's settings.
  virtual void seize() = 0;
  /// The cells of the console as ScreenBackend tells them, once the terminal is taken over.
  virtual void putCells(int16_t row, int16_t column, std::string_view chars) = 0;
  virtual void scrollCells() = 0;
  virtual void clearCells() = 0;
  /// Shows the changes and the cursor at `cursor`, the terminal as it was found.
  virtual void giveBack(CursorPosition cursor) = 0;
  /// A command has ended: the program's settings again, what the command left stays.
  virtual void resume() = 0;

  const Console* console_ = nullptr;
  State state_ = State::kPlain;

 private:
  const GlyphSet& plainGlyphs_;
};

}  // namespace callstats

// The screen on a VT/xterm terminal: rows 1 to 25 of the console are rows 1 to 25 of the terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "textio/console/console.h"
#include "textio/console/screen_backend.h"
#include "textio/console/terminal_port.h"

namespace callstats {

/// The cursor position in a terminal's reply "ESC [ row ; column R" to the question "ESC [ 6 n";
/// other bytes before the reply (keys typed meanwhile) are skipped. Nothing when there is none.
std::optional<CursorPosition> parseCursorReport(std::string_view reply);

/// Shows the console on a terminal with the common VT/xterm sequences and UTF-8 glyphs. Rows 1 to
/// 24 are the terminal's scrolling region, so a scroll leaves row 25 alone; the cursor is hidden
/// while the program runs. Only changes are sent: cells as they are written, scrolls, clears.
class VtScreen : public ScreenBackend {
 public:
  /// Restores the terminal's region and cursor without moving the cursor; sent from a signal
  /// handler before the program stops or ends by a signal.
  static constexpr std::string_view kSignalRestore =
      "\x1b"
      "7\x1b[r\x1b"
      "8\x1b[?25h";
  /// Applies the program's region and hidden cursor again without moving the cursor.
  static constexpr std::string_view kSignalReapply =
      "\x1b[?25l\x1b"
      "7\x1b[1;24r\x1b"
      "8";

  VtScreen(TerminalPort& port, int16_t width);

  /// Takes over the terminal: the scrolling region and the hidden cursor; nothing else changes.
  void start();

  void cellsWritten(int16_t row, int16_t column, std::string_view chars) override;
  void scrolled() override;
  void cleared() override;
  void beep() override;
  bool takeBreakRequest() override { return port_.takeBreakRequest(); }
  void dropWaitingKeys() override { port_.dropWaitingKeys(); }
  void beforeCommand(const Console& console) override;
  void afterCommand() override;
  void finish(const Console& console) override;

 private:
  void appendCursorTo(int16_t row, int16_t column);
  /// Region reset, cursor shown at the console's cursor, everything sent.
  void giveBack(const Console& console);
  void send();

  TerminalPort& port_;
  int16_t width_;
  std::string pending_;
  // Where the terminal's cursor stands, when known; after a write into column W the terminal
  // waits to wrap, and after a command or a region change the position is not known.
  bool cursorKnown_ = false;
  int16_t row_ = 1;
  int16_t column_ = 1;
};

}  // namespace callstats

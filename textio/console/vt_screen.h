// The screen on a VT/xterm terminal: rows 1 to 25 of the console are rows 1 to 25 of the terminal.
#pragma once

#include <csignal>
#include <cstdint>
#include <optional>
#include <string_view>

#include "textio/console/console.h"
#include "textio/console/screen_backend.h"
#include "textio/console/terminal_port.h"
#include "textio/console/vt_frame.h"

namespace callstats {

/// Finds a terminal's reply "ESC [ row ; column R" to the question "ESC [ 6 n" in the bytes that
/// come in after it, byte by byte, whatever comes before it (keys typed meanwhile, other
/// sequences). Row and column are 1 to 5 digits and at least 1.
class CursorReportScanner {
 public:
  /// Takes the next byte; gives the position when it completes a well-formed reply.
  std::optional<CursorPosition> feed(char c);
  /// True while the bytes taken last may be the start of a reply.
  bool inReply() const { return state_ != State::kIdle; }

 private:
  enum class State : uint8_t { kIdle, kEscape, kRow, kColumn };
  State state_ = State::kIdle;
  int digits_ = 0;
  int row_ = 0;
  int column_ = 0;
};

/// The first well-formed reply in `reply` (see CursorReportScanner). Nothing when there is none.
std::optional<CursorPosition> parseCursorReport(std::string_view reply);

/// Shows the console on a terminal with the common VT/xterm sequences and UTF-8 glyphs. Rows 1 to
/// 24 are the terminal's scrolling region, so a scroll leaves row 25 alone; the cursor is hidden
/// and the attribute reset (light grey on black) while the program runs. The console's changes
/// are collected and sent as frames (only the cells that differ from what the terminal shows):
/// when the port's timer runs out, before a command and at the end.
class VtScreen : public ScreenBackend, public FrameSource {
 public:
  /// Restores the terminal's region and cursor without moving the cursor (the program's screen
  /// given back without a console).
  static constexpr std::string_view kSignalRestore =
      "\x1b"
      "7\x1b[r\x1b"
      "8\x1b[?25h";
  /// The program's settings: attribute reset, cursor hidden, rows 1 to 24 as the scrolling
  /// region (which homes the cursor).
  static constexpr std::string_view kTakeOver = "\x1b[0m\x1b[?25l\x1b[1;24r";
  /// The program's settings again after a stop, without moving the cursor.
  static constexpr std::string_view kSignalReapply =
      "\x1b[0m\x1b[?25l\x1b"
      "7\x1b[1;24r\x1b"
      "8";

  VtScreen(TerminalPort& port, int16_t width);

  /// Takes over the terminal: the attribute, the scrolling region and the hidden cursor; nothing
  /// else on the screen changes.
  void start();
  /// Sends the changes collected so far now (the port's timer does this during a run).
  void sendChanges();

  void attach(const Console* console) override { console_ = console; }
  void detach(const Console* console) override {
    if (console_ == console) console_ = nullptr;
  }
  void cellsWritten(int16_t row, int16_t column, std::string_view chars) override;
  void scrolled() override;
  void cleared() override;
  void beep() override;
  bool takeBreakRequest() override { return port_.takeBreakRequest(); }
  void dropWaitingKeys() override { port_.dropWaitingKeys(); }
  void beforeCommand(const Console& console) override;
  void afterCommand() override;
  void finish(const Console& console) override;

  bool takeFrame(std::string_view& bytes) override;
  std::string_view takeRestore(bool mayRender) override;
  std::string_view reapplyBytes() const override { return kSignalReapply; }

 private:
  // The frame is changed only between enter and leave; a signal handler that finds it busy
  // leaves it alone.
  void enter();
  void leave();
  /// Renders the changes between `before` and `after` and queues them, all while busy, so that no
  /// frame from a signal handler can overtake them.
  void queueFrame(std::string_view before, std::string_view after);
  /// Region reset, cursor shown at `cursor`, into `out` (room for 32 bytes).
  static std::size_t giveBackSequence(char* out, CursorPosition cursor);

  TerminalPort& port_;
  VtFrame frame_;
  const Console* console_ = nullptr;
  volatile sig_atomic_t busy_ = 0;
  char restore_[32] = {};
};

}  // namespace callstats

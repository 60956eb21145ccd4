// The screen when standard output is not a terminal (a log): plain lines at each hand-over.
#pragma once

#include <array>
#include <string>

#include "textio/charset/cp437.h"
#include "textio/console/console.h"
#include "textio/terminal/port_screen.h"
#include "textio/terminal/terminal_port.h"

namespace callstats {

/// Writes no escape sequence ever. At each hand-over (before a command, at the end) it writes, as
/// plain UTF-8 lines with trailing blanks dropped, every non-blank row whose line differs from the
/// line that row showed at the previous hand-over, top to bottom. So a log holds what the screen
/// showed, once, rather than every progress update.
class PlainLogScreen : public PortScreen {
 public:
  /// Rows are written as `glyphs` gives them (it must outlive the screen): UTF-8 in a log, the
  /// terminal's character set on a terminal that cannot move its cursor.
  explicit PlainLogScreen(TerminalPort& port, const GlyphSet& glyphs = GlyphSet::utf8());

  /// The lines that a hand-over writes now (each ended by "\n"); they count as shown afterwards.
  std::string takeChangedRows(const Console& console);

  void beforeCommand(const Console& console) override;
  void afterCommand() override;
  void finish(const Console& console) override;

 private:
  const GlyphSet& glyphs_;
  std::array<std::string, kScreenRows> shown_;
};

}  // namespace callstats

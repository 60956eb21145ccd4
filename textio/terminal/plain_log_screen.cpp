// The hand-over rule for logs.
#include "textio/terminal/plain_log_screen.h"

#include "textio/charset/cp437.h"

namespace callstats {

namespace {

// The row's glyphs without the trailing cells that show as blanks (codes 32 and 0).
std::string rowLine(std::string_view cells, const GlyphSet& glyphs) {
  // Trims the codes rather than the glyphs: "OK", a space and a 0 go from end 4 to 2, and an
  // all-blank row gives an empty line.
  std::size_t end = cells.size();
  while (end > 0 && (cells[end - 1] == ' ' || cells[end - 1] == '\0')) --end;
  std::string line;
  glyphs.append(line, cells.substr(0, end));
  return line;
}

}  // namespace

PlainLogScreen::PlainLogScreen(TerminalPort& port, const GlyphSet& glyphs)
    : PortScreen(port), glyphs_(glyphs) {}

std::string PlainLogScreen::takeChangedRows(const Console& console) {
  console.showHeld();
  std::string out;
  for (int16_t row = 1; row <= kScreenRows; ++row) {
    std::string line = rowLine(console.rowText(row), glyphs_);
    std::string& shown = shown_[row - 1];
    if (!line.empty() && line != shown) out.append(line).push_back('\n');
    // Stored even when nothing was written: a row that went blank is remembered as empty, so the
    // same text coming back later is written again.
    shown = std::move(line);
  }
  return out;
}

void PlainLogScreen::beforeCommand(const Console& console) {
  port_.write(takeChangedRows(console));
  // Sent before the hand-over, so these lines precede whatever the command writes to the same
  // output.
  port_.flush();
  port_.handOver();
}

void PlainLogScreen::afterCommand() { port_.takeBack(); }

void PlainLogScreen::finish(const Console& console) {
  port_.write(takeChangedRows(console));
  port_.flush();
  port_.release();
}

}  // namespace callstats

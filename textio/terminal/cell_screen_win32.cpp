// The console's cells on a Windows console without VT processing: frames of the changed cells.
#include "textio/terminal/cell_screen_win32.h"

#include <array>

namespace callstats {

namespace {

constexpr uint16_t kUnknown = CellGrid::kUnknown;
constexpr uint16_t kAttribute = 7;  // light grey on black

// The UTF-16 code unit of a glyph of cp437Glyph (all of them lie in the basic plane).
wchar_t wideOf(std::string_view glyph) {
  const auto byte = [&glyph](std::size_t i) { return static_cast<unsigned>(glyph[i]) & 0xFFu; };
  if (glyph.size() == 1) return static_cast<wchar_t>(byte(0));
  if (glyph.size() == 2) return static_cast<wchar_t>(((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F));
  return static_cast<wchar_t>(((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) |
                              (byte(2) & 0x3F));
}

const std::array<wchar_t, 256>& wideGlyphs() {
  static const std::array<wchar_t, 256> table = [] {
    std::array<wchar_t, 256> t{};
    for (int code = 0; code < 256; ++code) t[code] = wideOf(cp437Glyph(static_cast<uint8_t>(code)));
    return t;
  }();
  return table;
}

}  // namespace

ConsoleCellScreen::ConsoleCellScreen(TerminalPort& port, ConsoleCalls& calls, OsHandle output,
                                     int16_t width, const GlyphSet& plainGlyphs)
    : FrameScreen(port, plainGlyphs), calls_(calls), output_(output), grid_(width) {
  run_.reset(new wchar_t[static_cast<std::size_t>(grid_.width())]);
  wideGlyphs();  // made now, not in the middle of a frame
}

void ConsoleCellScreen::readWindow() {
  ConsoleWindow window;
  if (calls_.getWindow(output_, window) && window.window.rows() > 0 &&
      window.window.columns() > 0) {
    window_ = window.window;
  }
  grid_.setVisible(window_.rows(), window_.columns());
}

void ConsoleCellScreen::clearWindow() {
  // The window's rows scrolled out of it leave blanks behind.
  calls_.scrollUp(output_, window_, window_.rows(), kAttribute);
  grid_.deviceCleared();
}

void ConsoleCellScreen::hideCursor() {
  CursorShape cursor;
  if (!calls_.getCursorShape(output_, cursor)) return;
  cursor.visible = false;
  calls_.setCursorShape(output_, cursor);
}

void ConsoleCellScreen::seize() {
  readWindow();
  clearWindow();
  hideCursor();
}

void ConsoleCellScreen::putCells(int16_t row, int16_t column, std::string_view chars) {
  grid_.put(row, column, chars);
}

void ConsoleCellScreen::scrollCells() { grid_.scroll(); }

void ConsoleCellScreen::clearCells() { grid_.clear(); }

void ConsoleCellScreen::sendScrolls(int scrolls) {
  // A window too short for rows 1 to 24 shows them unmoved: the rows are drawn where they differ.
  if (grid_.visibleRows() < kScrollingRows) return;
  CellRect region = window_;
  region.bottom = static_cast<int16_t>(window_.top + kScrollingRows - 1);
  calls_.scrollUp(output_, region, scrolls, kAttribute);
  grid_.shownScrolled(scrolls);
}

void ConsoleCellScreen::drawRun(int16_t row, int16_t from, int16_t to) {
  const std::array<wchar_t, 256>& wide = wideGlyphs();
  for (int16_t c = from; c < to; ++c) {
    const uint16_t code = grid_.target(row, c);
    run_[static_cast<std::size_t>(c - from)] = wide[static_cast<uint8_t>(code)];
    grid_.shown(row, c) = code;
  }
  calls_.writeCells(output_, static_cast<int16_t>(window_.top + row - 1),
                    static_cast<int16_t>(window_.left + from - 1), run_.get(),
                    static_cast<std::size_t>(to - from), kAttribute);
}

int16_t ConsoleCellScreen::runEnd(int16_t row, int16_t from) const {
  // A few cells that show right already are written again rather than end the run there: one
  // call for a row's changes costs less than one for each.
  constexpr int16_t kJoinedCells = 8;
  int16_t end = from;
  int16_t c = from;
  while (c <= grid_.visibleColumns() && c - end <= kJoinedCells) {
    const uint16_t want = grid_.target(row, c);
    if (want == kUnknown) break;  // what another program left there is never written
    if (want != grid_.shown(row, c)) end = static_cast<int16_t>(c + 1);
    ++c;
  }
  return end;
}

void ConsoleCellScreen::drawRow(int16_t row) {
  int16_t c = 1;
  while (c <= grid_.visibleColumns()) {
    const uint16_t want = grid_.target(row, c);
    if (want == kUnknown || want == grid_.shown(row, c)) {
      ++c;
      continue;
    }
    const int16_t end = runEnd(row, c);
    drawRun(row, c, end);
    c = end;
  }
}

void ConsoleCellScreen::draw() {
  if (console_ != nullptr) console_->showHeld();
  if (!grid_.dirty()) return;
  if (const int scrolls = grid_.takeScrolls(); scrolls > 0) sendScrolls(scrolls);
  for (int16_t row = 1; row <= grid_.visibleRows(); ++row) drawRow(row);
  grid_.drawn();
}

void ConsoleCellScreen::placeCursor(CursorPosition cursor) {
  calls_.setCursorPosition(output_, static_cast<int16_t>(window_.left + cursor.column - 1),
                           static_cast<int16_t>(window_.top + cursor.row - 1));
}

void ConsoleCellScreen::giveBack(CursorPosition cursor) {
  draw();
  placeCursor(cursor);
}

void ConsoleCellScreen::resume() {
  // What the command left stays; the program's cells are drawn again only where it writes them
  // again. The window may have moved or changed its size meanwhile.
  readWindow();
  hideCursor();
  grid_.forget();
}

std::string_view ConsoleCellScreen::takeFrame() {
  if (state_ == State::kOwned) draw();
  return {};
}

std::string_view ConsoleCellScreen::takeRestore() {
  if (state_ != State::kOwned) return {};
  draw();
  placeCursor(console_ != nullptr ? console_->cursor() : CursorPosition{});
  return {};
}

void ConsoleCellScreen::repaint(TerminalSize /*size*/) {
  if (state_ != State::kOwned) return;
  readWindow();
  clearWindow();
}

}  // namespace callstats

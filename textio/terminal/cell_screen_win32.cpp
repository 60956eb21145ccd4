// The console's cells on a Windows console without VT processing: frames of the changed cells.
#include "textio/terminal/cell_screen_win32.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace callstats {

namespace {

constexpr uint16_t kBlank = ' ';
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
    : FrameScreen(port, plainGlyphs),
      calls_(calls),
      output_(output),
      width_(std::max<int16_t>(width, 1)),
      visibleColumns_(width_) {
  const std::size_t cells = static_cast<std::size_t>(kScreenRows) * width_;
  target_.reset(new uint16_t[cells]);
  shown_.reset(new uint16_t[cells]);
  std::fill_n(target_.get(), cells, kUnknown);
  std::fill_n(shown_.get(), cells, kUnknown);
  run_.reset(new wchar_t[static_cast<std::size_t>(width_)]);
  wideGlyphs();  // made now, not in the middle of a frame
}

void ConsoleCellScreen::readWindow() {
  ConsoleWindow window;
  if (calls_.getWindow(output_, window) && window.window.rows() > 0 &&
      window.window.columns() > 0) {
    window_ = window.window;
  }
  visibleRows_ = static_cast<int16_t>(std::clamp<int>(window_.rows(), 1, kScreenRows));
  visibleColumns_ = static_cast<int16_t>(std::clamp<int>(window_.columns(), 1, width_));
}

void ConsoleCellScreen::clearWindow() {
  // The window's rows scrolled out of it leave blanks behind.
  calls_.scrollUp(output_, window_, window_.rows(), kAttribute);
  const std::size_t cells = static_cast<std::size_t>(kScreenRows) * width_;
  std::fill_n(shown_.get(), cells, kBlank);
  std::replace(target_.get(), target_.get() + cells, kUnknown, kBlank);
  pendingScrolls_ = 0;  // the target holds the scrolls already; the rows are drawn
  dirty_ = true;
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
  uint16_t* cell = &target_[index(row, column)];
  const auto* codes = reinterpret_cast<const unsigned char*>(chars.data());
  for (std::size_t i = 0; i < chars.size(); ++i) cell[i] = codes[i];
  dirty_ = true;
}

void ConsoleCellScreen::scrollCells() {
  const std::size_t rowCells = static_cast<std::size_t>(width_);
  std::memmove(&target_[0], &target_[rowCells], (kScrollingRows - 1) * rowCells * sizeof(uint16_t));
  std::fill_n(&target_[index(kScrollingRows, 1)], rowCells, kBlank);
  pendingScrolls_ = std::min(pendingScrolls_ + 1, static_cast<int>(kScrollingRows));
  dirty_ = true;
}

void ConsoleCellScreen::clearCells() {
  std::fill_n(target_.get(), static_cast<std::size_t>(kScreenRows) * width_, kBlank);
  pendingScrolls_ = 0;  // every cell is known now: the rows are drawn, not moved
  dirty_ = true;
}

void ConsoleCellScreen::sendScrolls() {
  const int scrolls = pendingScrolls_;
  pendingScrolls_ = 0;
  // A window too short for rows 1 to 24 shows them unmoved: the rows are drawn where they differ.
  if (visibleRows_ < kScrollingRows) return;
  CellRect region = window_;
  region.bottom = static_cast<int16_t>(window_.top + kScrollingRows - 1);
  calls_.scrollUp(output_, region, scrolls, kAttribute);
  const std::size_t rowCells = static_cast<std::size_t>(width_);
  const std::size_t kept = static_cast<std::size_t>(kScrollingRows - scrolls) * rowCells;
  std::memmove(&shown_[0], &shown_[static_cast<std::size_t>(scrolls) * rowCells],
               kept * sizeof(uint16_t));
  std::fill_n(&shown_[kept], static_cast<std::size_t>(scrolls) * rowCells, kBlank);
}

void ConsoleCellScreen::drawRun(int16_t row, int16_t from, int16_t to) {
  const std::array<wchar_t, 256>& wide = wideGlyphs();
  for (int16_t c = from; c < to; ++c) {
    const uint16_t code = target_[index(row, c)];
    run_[static_cast<std::size_t>(c - from)] = wide[static_cast<uint8_t>(code)];
    shown_[index(row, c)] = code;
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
  while (c <= visibleColumns_ && c - end <= kJoinedCells) {
    const uint16_t want = target_[index(row, c)];
    if (want == kUnknown) break;  // what another program left there is never written
    if (want != shown_[index(row, c)]) end = static_cast<int16_t>(c + 1);
    ++c;
  }
  return end;
}

void ConsoleCellScreen::drawRow(int16_t row) {
  int16_t c = 1;
  while (c <= visibleColumns_) {
    const uint16_t want = target_[index(row, c)];
    if (want == kUnknown || want == shown_[index(row, c)]) {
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
  if (!dirty_) return;
  if (pendingScrolls_ > 0) sendScrolls();
  for (int16_t row = 1; row <= visibleRows_; ++row) drawRow(row);
  dirty_ = false;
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
  const std::size_t cells = static_cast<std::size_t>(kScreenRows) * width_;
  std::fill_n(target_.get(), cells, kUnknown);
  std::fill_n(shown_.get(), cells, kUnknown);
  pendingScrolls_ = 0;
  dirty_ = false;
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

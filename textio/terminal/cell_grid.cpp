// The two pictures of a device's cells and how scrolls, clears and hand-overs change them.
#include "textio/terminal/cell_grid.h"

#include <algorithm>
#include <cstring>

namespace callstats {

CellGrid::CellGrid(int16_t width)
    : width_(std::max<int16_t>(width, 1)),
      visibleColumns_(width_),
      target_(new uint16_t[cells()]),
      shown_(new uint16_t[cells()]) {
  std::fill_n(target_.get(), cells(), kUnknown);
  std::fill_n(shown_.get(), cells(), kUnknown);
}

void CellGrid::setVisible(int rows, int columns) {
  visibleRows_ = static_cast<int16_t>(std::clamp<int>(rows, 1, kScreenRows));
  visibleColumns_ = static_cast<int16_t>(std::clamp<int>(columns, 1, width_));
}

void CellGrid::scroll() {
  const std::size_t rowCells = static_cast<std::size_t>(width_);
  std::memmove(&target_[0], &target_[rowCells], (kScrollingRows - 1) * rowCells * sizeof(uint16_t));
  std::fill_n(&target_[index(kScrollingRows, 1)], rowCells, kBlank);
  pendingScrolls_ = std::min(pendingScrolls_ + 1, static_cast<int>(kScrollingRows));
  dirty_ = true;
}

void CellGrid::clear() {
  std::fill_n(target_.get(), cells(), kBlank);
  pendingScrolls_ = 0;  // every cell is known now: the rows are drawn, not moved
  dirty_ = true;
}

void CellGrid::forget() {
  std::fill_n(target_.get(), cells(), kUnknown);
  std::fill_n(shown_.get(), cells(), kUnknown);
  pendingScrolls_ = 0;
  dirty_ = false;
}

void CellGrid::deviceCleared() {
  std::fill_n(shown_.get(), cells(), kBlank);
  // What others left there is gone: those cells are blanks now, known like the program's own.
  std::replace(target_.get(), target_.get() + cells(), kUnknown, kBlank);
  pendingScrolls_ = 0;  // the target holds the scrolls already; the rows are drawn
  dirty_ = true;
}

void CellGrid::shownScrolled(int scrolls) {
  const std::size_t rowCells = static_cast<std::size_t>(width_);
  const std::size_t kept = static_cast<std::size_t>(kScrollingRows - scrolls) * rowCells;
  std::memmove(&shown_[0], &shown_[static_cast<std::size_t>(scrolls) * rowCells],
               kept * sizeof(uint16_t));
  std::fill_n(&shown_[kept], static_cast<std::size_t>(scrolls) * rowCells, kBlank);
}

void CellGrid::rowShownBlank(int16_t row) {
  std::fill_n(&shown_[index(row, 1)], static_cast<std::size_t>(width_), kBlank);
}

}  // namespace callstats

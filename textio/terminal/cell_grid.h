// The cells of rows 1 to 25 twice: what the screen should show, and what it shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "textio/console/console.h"

namespace callstats {

/// Two pictures of the console's rows 1 to 25 on a device: the one the console's changes ask for
/// (`target`) and the one the device shows from what was sent to it (`shown`), a code page 437
/// code per cell. A cell that nothing of the program has touched holds what other programs left
/// there, unknown to both (kUnknown); it is never written. A scroll of rows 1 to 24 is counted,
/// so that the device can scroll what it shows rather than draw the rows again. The device may
/// show less than the console (a smaller window): its rows and columns are the visible ones.
class CellGrid {
 public:
  static constexpr uint16_t kUnknown = 0x100;
  static constexpr uint16_t kBlank = ' ';

  /// `width` is W, at least 1.
  explicit CellGrid(int16_t width);

  int16_t width() const { return width_; }
  /// The console's rows and columns the device shows: 1 to these.
  int16_t visibleRows() const { return visibleRows_; }
  int16_t visibleColumns() const { return visibleColumns_; }
  /// The device now has `rows` rows and `columns` columns; cells beyond them are not drawn.
  void setVisible(int rows, int columns);

  /// `chars` (code page 437) now stand in row `row` from column `column` on, within the row.
  void put(int16_t row, int16_t column, std::string_view chars) {
    uint16_t* cell = &target_[index(row, column)];
    const auto* codes = reinterpret_cast<const unsigned char*>(chars.data());
    for (std::size_t i = 0; i < chars.size(); ++i) cell[i] = codes[i];
    dirty_ = true;
  }
  /// Rows 2 to 24 move up by one row, row 24 becomes blank; row 25 stays.
  void scroll();
  /// Every cell of rows 1 to 25 is blank.
  void clear();
  /// Another program had the device: nothing on it is known. What the program wrote before
  /// stays untouched until it writes those cells again.
  void forget();
  /// The device has just been cleared whole: every cell shows a blank (the cells nothing of the
  /// program touched included), and every cell that is not one is to be drawn.
  void deviceCleared();

  /// The scrolls counted since the last call (at most 24: after those rows 1 to 24 hold nothing
  /// of before).
  int takeScrolls() {
    const int scrolls = pendingScrolls_;
    pendingScrolls_ = 0;
    return scrolls;
  }
  /// The device scrolled rows 1 to 24 up by `scrolls` rows (at most 24): they show that.
  void shownScrolled(int scrolls);
  /// True when the target has changed since `drawn`.
  bool dirty() const { return dirty_; }
  /// The device shows the target now, or will once the bytes made for it are sent.
  void drawn() { dirty_ = false; }

  uint16_t target(int16_t row, int16_t column) const { return target_[index(row, column)]; }
  uint16_t shown(int16_t row, int16_t column) const { return shown_[index(row, column)]; }
  uint16_t& shown(int16_t row, int16_t column) { return shown_[index(row, column)]; }
  /// Every cell of `row` shows a blank.
  void rowShownBlank(int16_t row);

 private:
  std::size_t index(int16_t row, int16_t column) const {
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(column - 1);
  }
  std::size_t cells() const { return static_cast<std::size_t>(kScreenRows) * width_; }

  int16_t width_;
  int16_t visibleRows_ = kScreenRows;
  int16_t visibleColumns_;
  std::unique_ptr<uint16_t[]> target_;
  std::unique_ptr<uint16_t[]> shown_;
  int pendingScrolls_ = 0;
  bool dirty_ = false;
};

}  // namespace callstats

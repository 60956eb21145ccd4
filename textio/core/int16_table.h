// Tables of 16-bit integers with indices 0 to a fixed upper bound.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>

#include "textio/core/int16_math.h"
#include "textio/core/run_time_error.h"

namespace callstats {

class Int16Table {
 public:
  /// A table that does not exist yet; `create` makes it.
  Int16Table() = default;
  /// A fixed table with indices 0 to `upperBound`, all 0 (for tables that exist from the start).
  explicit Int16Table(int16_t upperBound);

  /// Creates the table with indices 0 to `upperBound`, all 0. The element count n + 1 is worked
  /// out in 16-bit unsigned arithmetic and may take at most 65,535 bytes: error 7 for 32767 and
  /// for -2 and below, or when the memory cannot be had; -1 gives an empty table. Error 10 when
  /// the table exists already.
  void create(int16_t upperBound, Location loc);

  bool exists() const { return exists_; }
  /// Number of elements.
  int32_t size() const { return size_; }
  bool hasIndex(int32_t index) const { return index >= 0 && index < size_; }

  /// The element at `index`; `index` must be inside the table.
  int16_t at(int32_t index) const;
  /// Adds 1 to the element at `index` (which must be inside the table); error 6 past 32767.
  /// (In the header: the scan counts several for every entry.)
  void increment(int32_t index, Location loc) {
    assert(hasIndex(index));
    checkedIncrement(elements_[static_cast<std::size_t>(index)], loc);
  }
  /// Adds `amount` to the element at `index` (inside the table); error 6 out of range.
  void add(int32_t index, int16_t amount, Location loc);

 private:
  std::unique_ptr<int16_t[]> elements_;
  int32_t size_ = 0;
  bool exists_ = false;
};

}  // namespace callstats

/*
 * Holds zero-filled arrays of 16-bit integers whose size is fixed once. The constructor or one
 * call of `create` sets array, size and flag together, and `at` and `add` rely on them. Callers
 * must pass an index that `hasIndex` accepts.
 */
#include "textio/core/int16_table.h"

#include <cassert>
#include <new>

#include "textio/core/int16_math.h"

namespace callstats {

namespace {

// A table takes at most this many bytes, 2 per element.
constexpr uint32_t kMaxTableBytes = 65535;

}  // namespace

Int16Table::Int16Table(int16_t upperBound)
    : elements_(new int16_t[static_cast<std::size_t>(upperBound) + 1]()),
      size_(int32_t{upperBound} + 1),
      exists_(true) {
  assert(upperBound >= 0);
}

void Int16Table::create(int16_t upperBound, Location loc) {
  if (exists_) raiseRunTimeError(errc::kDuplicateDefinition, loc);
  // n + 1 in 16-bit unsigned arithmetic: n = -1 wraps to 0 elements, n = -2 gives 65,535.
  const uint16_t count = static_cast<uint16_t>(static_cast<uint16_t>(upperBound) + 1u);
  // An upper bound of 32766 passes with 65,534 bytes; 32767 needs 65,536.
  if (uint32_t{count} * sizeof(int16_t) > kMaxTableBytes) {
    raiseRunTimeError(errc::kOutOfMemory, loc);
  }
  int16_t* elements = new (std::nothrow) int16_t[count]();
  if (elements == nullptr) raiseRunTimeError(errc::kOutOfMemory, loc);
  // Members change only after the checks, so a failed `create` leaves them untouched.
  elements_.reset(elements);
  size_ = count;
  exists_ = true;
}

int16_t Int16Table::at(int32_t index) const {
  assert(hasIndex(index));
  return elements_[static_cast<std::size_t>(index)];
}

void Int16Table::add(int32_t index, int16_t amount, Location loc) {
  assert(hasIndex(index));
  int16_t& element = elements_[static_cast<std::size_t>(index)];
  element = checkedAdd(element, amount, loc);
}

}  // namespace callstats

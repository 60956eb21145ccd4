// Passing plain fields in bulk: where a run of fields that the field rules treat as plain runs
// between delimiters ends.
//
// From a place where a read begins, the fields are exactly the runs between delimiters (comma,
// carriage return, line feed) as long as no field opens with a double quote (its first byte
// that is not a blank) and no run between delimiters reaches 255 bytes. Reading such fields one
// by one leaves the read position right behind the last delimiter of a run of delimiters, so
// one pass over the bytes that classifies them finds where those reads would leave it.
#pragma once

#include <cstddef>

#include "textio/files/vector_path.h"

namespace callstats::bytes {

/// `start` is where a read of a field begins in `bytes`, and bytes[start..limit] are readable
/// (limit > start). Gives the place r, start <= r <= limit, right behind the last run of
/// delimiters that ends before r (bytes[r] is no delimiter), such that every field from start
/// to r is plain: reading those fields one by one, their line ends included, leaves the read
/// position at r. Gives `start` when there is no such place.
inline std::size_t plainStretchEnd(const char* bytes, std::size_t start, std::size_t limit) {
  return activeKernels().plainStretchEnd(bytes, start, limit);
}

}  // namespace callstats::bytes

// Searching a few bytes of a read-ahead block for the character that ends a field, and a text
// for a marker.
//
// A field is short (a log line is split at its commas) and is looked for once per read, so one
// pass over its bytes, sixty-four at a time and then a vector at a time, beats a memchr per
// delimiter and keeps the loop's branch well predicted. The searches are those of the vector
// path in use (vector_path.h).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "textio/bytes/vector_path.h"

namespace callstats::bytes {

/// The index of the first of the `n` bytes at `p` that ends a text field (a comma, a carriage
/// return or a line feed), or `n`.
inline std::size_t textFieldEnd(const char* p, std::size_t n) {
  return activeKernels().textFieldEnd(p, n);
}

/// As textFieldEnd for a numeric field, which a blank ends as well.
inline std::size_t numericFieldEnd(const char* p, std::size_t n) {
  return activeKernels().numericFieldEnd(p, n);
}

/// The offset of the first occurrence of `needle` (two bytes or more) in `hay`, or hay.size(): a
/// long text is filtered many starting places at a time by the needle's first and last byte,
/// and only a candidate is compared.
inline std::size_t findText(std::string_view hay, std::string_view needle) {
  return activeKernels().findText(hay.data(), hay.size(), needle.data(), needle.size());
}

/// One pass over the `n` bytes at `hay` for the first byte `end` and the places of `needle`
/// before it (see VectorKernels::scanBlock), up to `capacity` of them into `matches`.
inline BlockScan scanBlock(const char* hay, std::size_t n, char end, std::string_view needle,
                           uint32_t* matches, std::size_t capacity) {
  return activeKernels().scanBlock(hay, n, end, needle.data(), needle.size(), matches, capacity);
}

/// The first byte of `[p, end)` that is not a blank, or `end`. A line begins with a few blanks
/// and a field behind a comma usually with one; eight are passed without a branch per byte.
[[gnu::always_inline]] inline const char* firstNonBlank(const char* p, const char* end) {
  constexpr uint64_t kBlanks = 0x2020202020202020ULL;
  constexpr uint64_t kLowBits = 0x7f7f7f7f7f7f7f7fULL;
  for (; end - p >= static_cast<std::ptrdiff_t>(sizeof(uint64_t)); p += sizeof(uint64_t)) {
    // Byte i of the word is the byte at p + i, on either byte order.
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    // The high bit of every byte that is not a blank, exactly.
    const uint64_t x = word ^ kBlanks;
    if (const uint64_t other = (((x & kLowBits) + kLowBits) | x) & ~kLowBits; other != 0) {
      return p + std::countr_zero(other) / 8;
    }
  }
  while (p < end && *p == ' ') ++p;
  return p;
}

}  // namespace callstats::bytes

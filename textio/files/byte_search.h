// Searching a few bytes of a read-ahead block for the character that ends a field, and a text
// for a marker.
//
// A field is short (a log line is split at its commas) and is looked for once per read, so one
// pass over its bytes, sixty-four, sixteen or eight at a time, beats a memchr per delimiter and
// keeps the loop's branch well predicted. The SSE2 part is taken where the compiler offers it
// (every x86-64); elsewhere the eight-byte words do the same work.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "textio/files/vector_path.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace callstats::bytes {

inline constexpr uint64_t kOnes = 0x0101010101010101ULL;
inline constexpr uint64_t kHighBits = 0x8080808080808080ULL;
inline constexpr uint64_t kLowBits = ~kHighBits;

/// The high bit of every byte of `word` that equals `c`, and possibly of bytes above such a
/// byte; the lowest bit set is always exact.
constexpr uint64_t bytesEqual(uint64_t word, char c) {
  const uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
  return (x - kOnes) & ~x & kHighBits;
}

/// The high bit of every byte of `word` that is not `c`, exactly.
constexpr uint64_t bytesNotEqual(uint64_t word, char c) {
  const uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
  return (((x & kLowBits) + kLowBits) | x) & kHighBits;
}

inline uint64_t loadWord(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

#if defined(__SSE2__)
/// Bit i set when byte i of the sixteen at `p` is one of `kEnds`.
template <char... kEnds>
[[gnu::always_inline]] inline uint64_t endsIn16(const char* p) {
  const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i hits = _mm_setzero_si128();
  ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(kEnds)))), ...);
  return static_cast<uint16_t>(_mm_movemask_epi8(hits));
}
#endif

/// The index of the first of the `n` bytes at `p` that is one of `kEnds`, or `n`.
template <char... kEnds>
[[gnu::always_inline]] inline std::size_t firstOf(const char* p, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 64 <= n; i += 64) {
    const uint64_t mask = endsIn16<kEnds...>(p + i) | endsIn16<kEnds...>(p + i + 16) << 16 |
                          endsIn16<kEnds...>(p + i + 32) << 32 |
                          endsIn16<kEnds...>(p + i + 48) << 48;
    if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask));
  }
  for (; i + 16 <= n; i += 16) {
    if (const uint64_t mask = endsIn16<kEnds...>(p + i); mask != 0) {
      return i + static_cast<std::size_t>(std::countr_zero(mask));
    }
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + sizeof(uint64_t) <= n; i += sizeof(uint64_t)) {
      const uint64_t word = loadWord(p + i);
      if (const uint64_t hits = (bytesEqual(word, kEnds) | ...); hits != 0) {
        return i + static_cast<std::size_t>(std::countr_zero(hits)) / 8;
      }
    }
  }
  for (; i < n; ++i) {
    if (((p[i] == kEnds) || ...)) return i;
  }
  return n;
}

/// The first byte of `[p, end)` that is not a blank, or `end`. A line begins with a few blanks
/// and a field behind a comma usually with one; eight are passed without a branch per byte.
[[gnu::always_inline]] inline const char* firstNonBlank(const char* p, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    for (; end - p >= static_cast<std::ptrdiff_t>(sizeof(uint64_t)); p += sizeof(uint64_t)) {
      if (const uint64_t other = bytesNotEqual(loadWord(p), ' '); other != 0) {
        return p + std::countr_zero(other) / 8;
      }
    }
  }
  while (p < end && *p == ' ') ++p;
  return p;
}

/// The offset of the first occurrence of `needle` (two bytes or more) in `hay`, or hay.size(),
/// by the vector path in use (vector_path.h): a long text is filtered many starting places at a
/// time by the needle's first and last byte, and only a candidate is compared.
inline std::size_t findText(std::string_view hay, std::string_view needle) {
  return activeKernels().findText(hay.data(), hay.size(), needle.data(), needle.size());
}

}  // namespace callstats::bytes

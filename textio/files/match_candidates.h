// The check of marker candidates that the vector searches share: a mask of places whose first
// and last bytes match the needle is narrowed to the first place that holds it whole.
//
// Included by files compiled for different processors (vector_sse2.cpp, vector_avx2.cpp): the
// functions have internal linkage and call no inline function of a library (builtins only), so
// each file keeps the code compiled for its own processor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace callstats::bytes {
namespace {

// True when the m - 2 bytes behind the candidate at `at` are those behind the needle's first
// byte: four to eight of them as two loads of four bytes that may overlap, others by memcmp.
inline bool middleMatches(const char* at, const char* needle, std::size_t m) {
  const std::size_t k = m - 2;
  if (k >= 4 && k <= 8) {
    uint32_t a, b, c, d;
    std::memcpy(&a, at + 1, 4);
    std::memcpy(&b, needle + 1, 4);
    std::memcpy(&c, at + k - 3, 4);
    std::memcpy(&d, needle + k - 3, 4);
    return a == b && c == d;
  }
  return std::memcmp(at + 1, needle + 1, k) == 0;
}

// The first candidate of `candidates` (bit j: the place i + j) that holds the whole needle, or
// `none`.
template <typename Mask>  // uint32_t or uint64_t
inline std::size_t firstMatch(const char* hay, std::size_t i, Mask candidates, const char* needle,
                              std::size_t m, std::size_t none) {
  for (; candidates != 0; candidates &= candidates - 1) {
    const std::size_t at =
        i + static_cast<std::size_t>(__builtin_ctzll(static_cast<uint64_t>(candidates)));
    if (middleMatches(hay + at, needle, m)) return at;
  }
  return none;
}

}  // namespace
}  // namespace callstats::bytes

// The prefix xor by the carry-less multiplication, for the x86 paths that have it (AVX2,
// AVX-512BW). Included inside a path's target region, after <immintrin.h>; internal linkage, as
// everything the vector paths compile.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace callstats::bytes {
namespace {

// Multiplied without carries by all ones, each bit is the sum modulo 2 of the bits up to it.
inline uint64_t prefixXorByClmul(uint64_t x) {
  return static_cast<uint64_t>(_mm_cvtsi128_si64(
      _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(x)), _mm_set1_epi8(-1), 0)));
}

}  // namespace
}  // namespace callstats::bytes

// The AVX2 path of the byte searches: thirty-two bytes per compare.
//
// Only run when the processor has AVX2 and the carry-less multiplication (vector_path.cpp asks
// once). The file is compiled for every processor; its code for AVX2 lies in a target region
// that begins behind the last header of a library, so no function of a library is compiled for
// AVX2 here, and everything in the region has internal linkage: nothing compiled for AVX2 can
// stand in for a function other files call. CI checks that the object defines no weak symbol.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "textio/bytes/field_length.h"
#include "textio/bytes/field_pass.h"
#include "textio/bytes/vector_path.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,pclmul"))), apply_to = function)
#elif defined(__GNUC__)
#pragma GCC push_options
#pragma GCC target("avx2,pclmul")
#endif

#include "textio/bytes/prefix_xor_clmul.h"
#include "textio/bytes/vector_searches.h"

namespace callstats::bytes {

namespace {

// The primitives of vector_chunk.h on thirty-two bytes; a flag is a byte of 0xff.
struct Avx2 {
  using Vector = __m256i;
  static constexpr std::size_t kWidth = 32;

  static Vector load(const char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static Vector equal(Vector bytes, char c) {
    return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(c));
  }
  // A byte is a comma, a carriage return or a line feed when it equals the entry of a table
  // indexed by its low four bits (a byte of 128 or more looks up 0). The other entries differ
  // from every byte with their low four bits.
  static Vector delimiters(Vector bytes) {
    const __m256i table =
        _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, '\n', -1, ',', '\r', -1, 0, -1, -1,
                         -1, -1, -1, -1, -1, -1, -1, -1, '\n', -1, ',', '\r', -1, 0);
    return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, bytes), bytes);
  }
  static Vector either(Vector a, Vector b) { return _mm256_or_si256(a, b); }
  static Vector both(Vector a, Vector b) { return _mm256_and_si256(a, b); }
  static bool any(Vector flags) { return _mm256_testz_si256(flags, flags) == 0; }
  static uint64_t bits(Vector flags) { return static_cast<uint32_t>(_mm256_movemask_epi8(flags)); }
  static uint64_t prefixXor(uint64_t x) { return prefixXorByClmul(x); }
};

constexpr VectorKernels kAvx2 = kernelsOf<Avx2>();

}  // namespace

}  // namespace callstats::bytes

#if defined(__clang__)
#pragma clang attribute pop
#elif defined(__GNUC__)
#pragma GCC pop_options
#endif

namespace callstats::bytes {
const VectorKernels* avx2Kernels() { return &kAvx2; }
}  // namespace callstats::bytes

// The SSE2 path of the byte searches: sixteen bytes per compare (every x86-64 has SSE2).
#include "textio/bytes/vector_path.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "textio/bytes/vector_searches.h"

namespace callstats::bytes {

namespace {

// The primitives of vector_chunk.h on sixteen bytes; a flag is a byte of 0xff.
struct Sse2 {
  using Vector = __m128i;
  static constexpr std::size_t kWidth = 16;

  static Vector load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static Vector equal(Vector bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); }
  static Vector delimiters(Vector bytes) {
    return _mm_or_si128(_mm_or_si128(equal(bytes, ','), equal(bytes, '\r')), equal(bytes, '\n'));
  }
  static Vector either(Vector a, Vector b) { return _mm_or_si128(a, b); }
  static Vector both(Vector a, Vector b) { return _mm_and_si128(a, b); }
  static bool any(Vector flags) { return _mm_movemask_epi8(flags) != 0; }
  static uint64_t bits(Vector flags) { return static_cast<uint16_t>(_mm_movemask_epi8(flags)); }
  static uint64_t prefixXor(uint64_t x) { return prefixXorByShifts(x); }
};

constexpr VectorKernels kSse2 = kernelsOf<Sse2>();

}  // namespace

const VectorKernels* sse2Kernels() { return &kSse2; }

}  // namespace callstats::bytes

#else

namespace callstats::bytes {
const VectorKernels* sse2Kernels() { return nullptr; }
}  // namespace callstats::bytes

#endif

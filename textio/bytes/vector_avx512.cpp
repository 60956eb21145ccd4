// The AVX-512BW path of the byte searches: sixty-four bytes per compare, the flags in mask
// registers.
//
// Only run when the processor has AVX-512BW and the carry-less multiplication (vector_path.cpp
// asks once). As the AVX2 file (vector_avx2.cpp), this one is compiled for every processor; its
// code for AVX-512BW lies in a target region that begins behind the last header of a library,
// and everything in the region has internal linkage, so nothing compiled for AVX-512BW can
// stand in for a function other files call. CI checks that the object defines no weak symbol.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "textio/bytes/field_length.h"
#include "textio/bytes/field_pass.h"
#include "textio/bytes/vector_path.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,pclmul"))), \
                             apply_to = function)
#elif defined(__GNUC__)
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,pclmul")
#endif

#include "textio/bytes/prefix_xor_clmul.h"
#include "textio/bytes/vector_searches.h"

namespace callstats::bytes {

namespace {

// The primitives of vector_chunk.h on sixty-four bytes. A vector is 64 bytes in a vector
// register (`bytes`, what load gives) or their 64 flags (`flags`, what a compare gives in a mask
// register): the flags are combined and tested as a 64-bit word, never turned back into bytes
// (the mask registers' own or and test, _kor_mask64 and _kortestz_mask64_u8, were no faster).
// Each primitive sets the part it gives; the other part of its value is never read, so the
// compiler keeps no register for it.
struct Avx512 {
  struct Vector {
    __m512i bytes;
    __mmask64 flags;
  };
  static constexpr std::size_t kWidth = 64;

  static Vector flagsOf(__mmask64 flags) { return {_mm512_setzero_si512(), flags}; }

  static Vector load(const char* p) { return {_mm512_loadu_si512(p), 0}; }
  static Vector equal(Vector v, char c) {
    return flagsOf(_mm512_cmpeq_epi8_mask(v.bytes, _mm512_set1_epi8(c)));
  }
  // A byte is a comma, a carriage return or a line feed when it equals the entry of a table
  // indexed by its low four bits (a byte of 128 or more looks up 0). The other entries differ
  // from every byte with their low four bits. The table of each 16 bytes, as four words from
  // the lowest: bytes 0 to 9 0xff, then '\n' (0x0a), 0xff, ',' (0x2c), '\r' (0x0d), 0xff, 0.
  static Vector delimiters(Vector v) {
    const __m512i table = _mm512_set4_epi32(0x00ff0d2c, static_cast<int>(0xff0affffU), -1, -1);
    return flagsOf(_mm512_cmpeq_epi8_mask(_mm512_shuffle_epi8(table, v.bytes), v.bytes));
  }
  static Vector either(Vector a, Vector b) { return flagsOf(a.flags | b.flags); }
  static Vector both(Vector a, Vector b) { return flagsOf(a.flags & b.flags); }
  static bool any(Vector v) { return v.flags != 0; }
  static uint64_t bits(Vector v) { return v.flags; }
  static uint64_t prefixXor(uint64_t x) { return prefixXorByClmul(x); }
};

constexpr VectorKernels kAvx512 = kernelsOf<Avx512>();

}  // namespace

}  // namespace callstats::bytes

#if defined(__clang__)
#pragma clang attribute pop
#elif defined(__GNUC__)
#pragma GCC pop_options
#endif

namespace callstats::bytes {
const VectorKernels* avx512Kernels() { return &kAvx512; }
}  // namespace callstats::bytes

// The NEON path of the byte searches: sixteen bytes per compare (every 64-bit Arm has NEON).
#include "textio/bytes/vector_path.h"

#if defined(__aarch64__) && defined(__ARM_NEON)

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "textio/bytes/vector_searches.h"

namespace callstats::bytes {

namespace {

// The primitives of vector_chunk.h on sixteen bytes; a flag is a byte of 0xff.
struct Neon {
  using Vector = uint8x16_t;
  static constexpr std::size_t kWidth = 16;

  static Vector load(const char* p) { return vld1q_u8(reinterpret_cast<const uint8_t*>(p)); }
  static Vector equal(Vector bytes, char c) {
    return vceqq_u8(bytes, vdupq_n_u8(static_cast<uint8_t>(c)));
  }
  static Vector delimiters(Vector bytes) {
    return vorrq_u8(vorrq_u8(equal(bytes, ','), equal(bytes, '\r')), equal(bytes, '\n'));
  }
  static Vector either(Vector a, Vector b) { return vorrq_u8(a, b); }
  static Vector both(Vector a, Vector b) { return vandq_u8(a, b); }
  static bool any(Vector flags) { return vmaxvq_u8(flags) != 0; }
  // NEON has no byte mask: each flag keeps the bit of its place in its half, and the two halves
  // are added across.
  static uint64_t bits(Vector flags) {
    static constexpr uint8_t kPlaces[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                            1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t placed = vandq_u8(flags, vld1q_u8(kPlaces));
    return uint64_t{vaddv_u8(vget_low_u8(placed))} | uint64_t{vaddv_u8(vget_high_u8(placed))} << 8;
  }
  // The carry-less multiplication (PMULL) is an optional extension that a Raspberry Pi 4 lacks.
  static uint64_t prefixXor(uint64_t x) { return prefixXorByShifts(x); }
};

constexpr VectorKernels kNeon = kernelsOf<Neon>();

}  // namespace

const VectorKernels* neonKernels() { return &kNeon; }

}  // namespace callstats::bytes

#else

namespace callstats::bytes {
const VectorKernels* neonKernels() { return nullptr; }
}  // namespace callstats::bytes

#endif

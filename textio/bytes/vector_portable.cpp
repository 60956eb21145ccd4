// The portable path of the byte searches, for any processor: eight bytes per step in a 64-bit
// word.
#include <bit>
#include <cstddef>
#include <cstdint>

#include "textio/bytes/vector_path.h"
#include "textio/bytes/vector_searches.h"

namespace callstats::bytes {

namespace {

constexpr uint64_t kEveryByte = 0x0101010101010101ULL;
constexpr uint64_t kLowSeven = 0x7f7f7f7f7f7f7f7fULL;

// The primitives of vector_chunk.h on a word of eight bytes: a flag is the high bit of its byte.
struct Words {
  using Vector = uint64_t;
  static constexpr std::size_t kWidth = 8;

  // Byte i of the word is the byte at p + i, on either byte order.
  static Vector load(const char* p) {
    uint64_t word;
    __builtin_memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
  }
  static Vector equal(Vector word, char c) {
    const uint64_t x = word ^ (kEveryByte * static_cast<unsigned char>(c));
    return ~(((x & kLowSeven) + kLowSeven) | x) & ~kLowSeven;
  }
  static Vector delimiters(Vector word) {
    return equal(word, ',') | equal(word, '\r') | equal(word, '\n');
  }
  static Vector either(Vector a, Vector b) { return a | b; }
  static Vector both(Vector a, Vector b) { return a & b; }
  static bool any(Vector flags) { return flags != 0; }
  // Each high bit, shifted to bit 0 of its byte, is carried by one multiplication to its place
  // in the top byte.
  static uint64_t bits(Vector flags) { return ((flags >> 7) * 0x0102040810204080ULL) >> 56; }
  static uint64_t prefixXor(uint64_t x) { return prefixXorByShifts(x); }
};

constexpr VectorKernels kPortable = kernelsOf<Words>();

}  // namespace

const VectorKernels* portableKernels() { return &kPortable; }

}  // namespace callstats::bytes

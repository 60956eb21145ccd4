// What a vector path supplies, and the 64-byte chunks the searches are written over.
//
// A path is a struct `Simd` of static primitives on a vector of Simd::kWidth bytes (8, 16, 32
// or 64): a vector of bytes and a vector of byte flags are both Simd::Vector (on AVX-512BW a
// value that holds either, the flags in a mask register).
//   static constexpr std::size_t kWidth;
//   static Vector load(const char* p);             // kWidth bytes at p, unaligned
//   static Vector equal(Vector bytes, char c);     // flags: the bytes that are c
//   static Vector delimiters(Vector bytes);        // flags: commas, carriage returns, line feeds
//   static Vector either(Vector a, Vector b);      // flags of a or b
//   static Vector both(Vector a, Vector b);        // flags of a and b
//   static bool any(Vector flags);                 // some flag is set
//   static uint64_t bits(Vector flags);            // bit i for byte i, kWidth bits
//   static uint64_t prefixXor(uint64_t x);         // bit i: bits 0 to i of x hold an odd count
// Everything in these headers has internal linkage and calls builtins only, never an inline
// function of a library: the AVX2 and AVX-512BW paths include them inside their target regions
// (vector_avx2.cpp, vector_avx512.cpp), and nothing compiled there may stand in for code the
// other files run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace callstats::bytes {
namespace {

constexpr std::size_t kChunkBytes = 64;

/// 64 bytes as 64 / kWidth vectors of a path.
template <class Simd>
struct Chunk {
  static constexpr std::size_t kCount = kChunkBytes / Simd::kWidth;
  using Vector = typename Simd::Vector;

  Vector part[kCount];

  static Chunk load(const char* p) {
    Chunk chunk;
    for (std::size_t i = 0; i < kCount; ++i) chunk.part[i] = Simd::load(p + i * Simd::kWidth);
    return chunk;
  }
  Chunk equal(char c) const {
    Chunk flags;
    for (std::size_t i = 0; i < kCount; ++i) flags.part[i] = Simd::equal(part[i], c);
    return flags;
  }
  Chunk delimiters() const {
    Chunk flags;
    for (std::size_t i = 0; i < kCount; ++i) flags.part[i] = Simd::delimiters(part[i]);
    return flags;
  }
  Chunk operator|(const Chunk& other) const {
    Chunk flags;
    for (std::size_t i = 0; i < kCount; ++i) flags.part[i] = Simd::either(part[i], other.part[i]);
    return flags;
  }
  Chunk operator&(const Chunk& other) const {
    Chunk flags;
    for (std::size_t i = 0; i < kCount; ++i) flags.part[i] = Simd::both(part[i], other.part[i]);
    return flags;
  }
  /// Some flag of the 64 is set: one test of all the vectors together.
  bool any() const {
    Vector all = part[0];
    for (std::size_t i = 1; i < kCount; ++i) all = Simd::either(all, part[i]);
    return Simd::any(all);
  }
  /// Bit i for byte i.
  uint64_t mask() const {
    uint64_t bits = 0;
    for (std::size_t i = 0; i < kCount; ++i) bits |= Simd::bits(part[i]) << (i * Simd::kWidth);
    return bits;
  }
};

/// The 64-byte equality mask: bit i set when byte i of the 64 at p is c.
template <class Simd>
inline uint64_t equalMask(const char* p, char c) {
  return Chunk<Simd>::load(p).equal(c).mask();
}

/// The delimiter classification of the 64 bytes at p: bit i set for a comma, a carriage return
/// or a line feed.
template <class Simd>
inline uint64_t delimiterMask(const char* p) {
  return Chunk<Simd>::load(p).delimiters().mask();
}

/// True when one of the 64 bytes at p is one of `kBytes`.
template <class Simd, char... kBytes>
inline bool anyOf(const char* p) {
  const Chunk<Simd> chunk = Chunk<Simd>::load(p);
  return (chunk.equal(kBytes) | ...).any();
}

inline std::size_t lowestBit(uint64_t mask) {
  return static_cast<std::size_t>(__builtin_ctzll(mask));
}

inline std::size_t highestBit(uint64_t mask) {
  return 63 - static_cast<std::size_t>(__builtin_clzll(mask));
}

inline bool isDelimiter(char c) { return c == ',' || c == '\r' || c == '\n'; }

/// Bit i set when an odd number of the bits 0 to i of `x` are set (a path may do it with one
/// carry-less multiplication instead).
inline uint64_t prefixXorByShifts(uint64_t x) {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
}

}  // namespace
}  // namespace callstats::bytes

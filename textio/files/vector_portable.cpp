// The portable path of the byte searches, for any processor: eight bytes per step in a 64-bit
// word where the processor is little-endian, one byte per step elsewhere.
#include <bit>
#include <string_view>

#include "textio/files/plain_stretch_walk.h"
#include "textio/files/vector_path.h"

namespace callstats::bytes {

namespace {

constexpr uint64_t kEveryByte = 0x0101010101010101ULL;
constexpr uint64_t kLowSeven = 0x7f7f7f7f7f7f7f7fULL;

// The high bit of every byte of `word` that equals `c`, exactly.
constexpr uint64_t bytesEqualExactly(uint64_t word, char c) {
  const uint64_t x = word ^ (kEveryByte * static_cast<unsigned char>(c));
  return ~(((x & kLowSeven) + kLowSeven) | x) & ~kLowSeven;
}

// The high bits of the eight bytes, gathered into bits 0 to 7 in byte order: each high bit,
// shifted to bit 0 of its byte, is carried by one multiplication to its place in the top byte.
constexpr uint64_t gatherHighBits(uint64_t highBits) {
  return ((highBits >> 7) * 0x0102040810204080ULL) >> 56;
}

template <char... kBytes>
uint64_t maskOf(const char* p) {
  uint64_t mask = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (int word = 0; word < 8; ++word) {
      uint64_t w;
      std::memcpy(&w, p + 8 * word, sizeof w);
      mask |= gatherHighBits((bytesEqualExactly(w, kBytes) | ...)) << (8 * word);
    }
  } else {
    for (int i = 0; i < 64; ++i) {
      if (((p[i] == kBytes) || ...)) mask |= uint64_t{1} << i;
    }
  }
  return mask;
}

struct PortableMasks {
  static uint64_t delimiters(const char* p) { return maskOf<',', '\r', '\n'>(p); }
  static bool anyQuote(const char* p) { return std::memchr(p, '"', kChunkBytes) != nullptr; }
  static uint64_t quotes(const char* p) { return maskOf<'"'>(p); }
  static uint64_t blanks(const char* p) { return maskOf<' '>(p); }
  static uint64_t prefixXor(uint64_t x) { return prefixXorByShifts(x); }
  static bool lineFeedNoQuote(const char* p) {
    return std::memchr(p, '"', 2 * kChunkBytes) == nullptr &&
           std::memchr(p, '\n', 2 * kChunkBytes) != nullptr;
  }
  static bool lineFeed(const char* p) { return std::memchr(p, '\n', 2 * kChunkBytes) != nullptr; }
  static bool noOpeningQuote(const char* p) {
    for (int i = 0; i < 2 * static_cast<int>(kChunkBytes); ++i) {
      if (p[i] == '"' && (isDelimiter(p[i - 1]) ||
                          (p[i - 1] == ' ' && (p[i - 2] == ' ' || isDelimiter(p[i - 2]))))) {
        return false;
      }
    }
    return true;
  }
};

std::size_t findTextPortable(const char* hay, std::size_t n, const char* needle, std::size_t m) {
  const std::size_t at = std::string_view(hay, n).find(std::string_view(needle, m));
  return at == std::string_view::npos ? n : at;
}

std::size_t plainStretchEndPortable(const char* bytes, std::size_t start, std::size_t limit) {
  return walkPlainStretch<PortableMasks>(bytes, start, limit);
}

constexpr VectorKernels kPortable{findTextPortable, plainStretchEndPortable};

}  // namespace

const VectorKernels* portableKernels() { return &kPortable; }

}  // namespace callstats::bytes

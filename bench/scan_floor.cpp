// The floor of a whole run: only the byte work the field rules ask of every byte of a caller
// log, with nothing else (no fields, no tally, no screen). The log is read in 64 KiB blocks;
// each 64-byte chunk is loaded once and classified in one pass: the delimiters (comma,
// carriage return, line feed), the double quotes and the in-quote state (a prefix xor of the
// quote mask, carried from chunk to chunk), byte 26, and the candidates of the marker (its
// first byte and its last byte eight places on), each candidate verified. The counts are
// printed so that none of the work can be left out by the compiler.
//
// Built twice from this file: scan_floor_avx2 (-mavx2 -mpclmul) and scan_floor_avx512
// (-mavx512bw -mpclmul). bench/run_bench.py times whole runs against it.
//
//     scan_floor_avx512 CALLERS.LOG
#include <fcntl.h>
#include <immintrin.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kMarker[] = "called at";
constexpr std::size_t kMarkerLength = sizeof kMarker - 1;
constexpr std::size_t kBehind = kMarkerLength - 1;  // bytes of the block before kept for a marker
constexpr std::size_t kBlockBytes = 64 * 1024;
constexpr std::size_t kChunkBytes = 64;

// Bit i of each mask for byte i of a chunk; a candidate is the marker's last byte at byte i
// with its first byte kBehind places before.
struct ChunkMasks {
  uint64_t delimiters;
  uint64_t quotes;
  uint64_t eof;
  uint64_t candidates;
};

uint64_t prefixXor(uint64_t x) {
  return static_cast<uint64_t>(_mm_cvtsi128_si64(
      _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(x)), _mm_set1_epi8(-1), 0)));
}

#if defined(__AVX512BW__)

constexpr const char* kVariant = "avx512";

// A byte is a comma, a carriage return or a line feed when it equals the entry of a table
// indexed by its low four bits (a byte of 128 or more looks up 0).
inline ChunkMasks classify(const char* p) {
  const __m512i bytes = _mm512_loadu_si512(p);
  const __m512i before = _mm512_loadu_si512(p - kBehind);
  const __m512i table = _mm512_broadcast_i32x4(
      _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, '\n', -1, ',', '\r', -1, 0));
  ChunkMasks m;
  m.delimiters = _mm512_cmpeq_epi8_mask(_mm512_shuffle_epi8(table, bytes), bytes);
  m.quotes = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('"'));
  m.eof = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(26));
  m.candidates =
      _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(kMarker[kBehind])),
                                  before, _mm512_set1_epi8(kMarker[0]));
  return m;
}

#else

constexpr const char* kVariant = "avx2";

inline uint64_t bits(__m256i low, __m256i high) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(low)) |
         static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(high))) << 32;
}

inline ChunkMasks classify(const char* p) {
  const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  const __m256i beforeLo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - kBehind));
  const __m256i beforeHi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 - kBehind));
  const __m256i table =
      _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, '\n', -1, ',', '\r', -1, 0, -1, -1,
                       -1, -1, -1, -1, -1, -1, -1, -1, '\n', -1, ',', '\r', -1, 0);
  const __m256i quote = _mm256_set1_epi8('"');
  const __m256i eof = _mm256_set1_epi8(26);
  const __m256i first = _mm256_set1_epi8(kMarker[0]);
  const __m256i last = _mm256_set1_epi8(kMarker[kBehind]);
  ChunkMasks m;
  m.delimiters = bits(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, lo), lo),
                      _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, hi), hi));
  m.quotes = bits(_mm256_cmpeq_epi8(lo, quote), _mm256_cmpeq_epi8(hi, quote));
  m.eof = bits(_mm256_cmpeq_epi8(lo, eof), _mm256_cmpeq_epi8(hi, eof));
  m.candidates =
      bits(_mm256_and_si256(_mm256_cmpeq_epi8(lo, last), _mm256_cmpeq_epi8(beforeLo, first)),
           _mm256_and_si256(_mm256_cmpeq_epi8(hi, last), _mm256_cmpeq_epi8(beforeHi, first)));
  return m;
}

#endif

struct Counts {
  uint64_t bytes = 0;
  uint64_t markers = 0;
  uint64_t delimiters = 0;  // outside quoted stretches
  uint64_t quotes = 0;
  uint64_t eof = 0;
  uint64_t inQuote = 0;  // all ones while a quoted stretch is open at a chunk's end
};

// The chunks of `n` bytes at p (p[-kBehind..-1] are the bytes before; the bytes behind p + n up
// to the next chunk's end are readable and zero).
void scanBlock(const char* p, std::size_t n, Counts& counts) {
  for (std::size_t at = 0; at < n; at += kChunkBytes) {
    const ChunkMasks m = classify(p + at);
    const uint64_t inQuote = prefixXor(m.quotes) ^ counts.inQuote;
    counts.inQuote = static_cast<uint64_t>(static_cast<int64_t>(inQuote) >> 63);
    counts.delimiters += static_cast<uint64_t>(__builtin_popcountll(m.delimiters & ~inQuote));
    counts.quotes += static_cast<uint64_t>(__builtin_popcountll(m.quotes));
    counts.eof += static_cast<uint64_t>(__builtin_popcountll(m.eof));
    for (uint64_t c = m.candidates; c != 0; c &= c - 1) {
      const char* start = p + at + static_cast<std::size_t>(__builtin_ctzll(c)) - kBehind;
      if (std::memcmp(start + 1, kMarker + 1, kMarkerLength - 2) == 0) ++counts.markers;
    }
  }
  counts.bytes += n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s LOG\n", argv[0]);
    return 2;
  }
  const int fd = open(argv[1], O_RDONLY);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  // kBehind bytes of the block before, the block, a chunk of zeros behind it.
  alignas(64) static char buffer[kChunkBytes + kBlockBytes + kChunkBytes];
  char* const block = buffer + kChunkBytes;
  Counts counts;
  for (;;) {
    const ssize_t got = read(fd, block, kBlockBytes);
    if (got < 0) {
      std::perror(argv[1]);
      return 1;
    }
    if (got == 0) break;
    const auto n = static_cast<std::size_t>(got);
    std::memset(block + n, 0, kChunkBytes);
    scanBlock(block, n, counts);
    // The last kBehind bytes so far (a short block keeps some of the ones before).
    std::memmove(block - kBehind, n >= kBehind ? block + n - kBehind : block - kBehind + n,
                 kBehind);
  }
  close(fd);
  std::printf(
      "%s: %llu bytes, %llu markers, %llu delimiters outside quotes, %llu quotes, %llu "
      "bytes 26\n",
      kVariant, static_cast<unsigned long long>(counts.bytes),
      static_cast<unsigned long long>(counts.markers),
      static_cast<unsigned long long>(counts.delimiters),
      static_cast<unsigned long long>(counts.quotes), static_cast<unsigned long long>(counts.eof));
  return 0;
}

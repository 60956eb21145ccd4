// The AVX2 path of the byte searches: thirty-two bytes per compare.
//
// This file is compiled for AVX2 as a whole and is only run when the processor has it
// (vector_path.cpp asks once). So that no function compiled here can stand in for one that
// other files use, everything here has internal linkage and no inline function of a library is
// called; the helpers are builtins and plain C calls.
#include <immintrin.h>

#include "textio/files/match_candidates.h"
#include "textio/files/plain_stretch_walk.h"
#include "textio/files/vector_path.h"

namespace callstats::bytes {

namespace {

inline __m256i load32(const char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

inline uint64_t bits32(__m256i hits) { return static_cast<uint32_t>(_mm256_movemask_epi8(hits)); }

// 0xff in each byte that is a comma, a carriage return or a line feed: a byte is one when it
// equals the entry of a table indexed by its low four bits (a byte of 128 or more looks up 0).
// The other entries differ from every byte with their low four bits.
inline __m256i delimitersIn32(__m256i chunk) {
  const __m256i table =
      _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, '\n', -1, ',', '\r', -1, 0, -1, -1,
                       -1, -1, -1, -1, -1, -1, -1, -1, '\n', -1, ',', '\r', -1, 0);
  return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, chunk), chunk);
}

template <char kByte>
inline uint64_t equalIn64(const char* p) {
  const __m256i c = _mm256_set1_epi8(kByte);
  return bits32(_mm256_cmpeq_epi8(load32(p), c)) | bits32(_mm256_cmpeq_epi8(load32(p + 32), c))
                                                       << 32;
}

struct Avx2Masks {
  static uint64_t delimiters(const char* p) {
    return bits32(delimitersIn32(load32(p))) | bits32(delimitersIn32(load32(p + 32))) << 32;
  }
  static bool anyQuote(const char* p) {
    const __m256i quote = _mm256_set1_epi8('"');
    const __m256i hits = _mm256_or_si256(_mm256_cmpeq_epi8(load32(p), quote),
                                         _mm256_cmpeq_epi8(load32(p + 32), quote));
    return _mm256_testz_si256(hits, hits) == 0;
  }
  static uint64_t quotes(const char* p) { return equalIn64<'"'>(p); }
  static uint64_t blanks(const char* p) { return equalIn64<' '>(p); }
  // Multiplied without carries by all ones, each bit is the sum modulo 2 of the bits up to it.
  static uint64_t prefixXor(uint64_t x) {
    return static_cast<uint64_t>(_mm_cvtsi128_si64(
        _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(x)), _mm_set1_epi8(-1), 0)));
  }
  static bool lineFeedNoQuote(const char* p) {
    const __m256i lineFeed = _mm256_set1_epi8('\n');
    const __m256i quote = _mm256_set1_epi8('"');
    const __m256i a = load32(p), b = load32(p + 32), c = load32(p + 64), d = load32(p + 96);
    const __m256i lineFeeds = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(a, lineFeed), _mm256_cmpeq_epi8(b, lineFeed)),
        _mm256_or_si256(_mm256_cmpeq_epi8(c, lineFeed), _mm256_cmpeq_epi8(d, lineFeed)));
    const __m256i quotes =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(a, quote), _mm256_cmpeq_epi8(b, quote)),
                        _mm256_or_si256(_mm256_cmpeq_epi8(c, quote), _mm256_cmpeq_epi8(d, quote)));
    return _mm256_testz_si256(quotes, quotes) != 0 && _mm256_testz_si256(lineFeeds, lineFeeds) == 0;
  }
  static bool lineFeed(const char* p) {
    const __m256i lineFeed = _mm256_set1_epi8('\n');
    const __m256i hits =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(load32(p), lineFeed),
                                        _mm256_cmpeq_epi8(load32(p + 32), lineFeed)),
                        _mm256_or_si256(_mm256_cmpeq_epi8(load32(p + 64), lineFeed),
                                        _mm256_cmpeq_epi8(load32(p + 96), lineFeed)));
    return _mm256_testz_si256(hits, hits) == 0;
  }
  static bool noOpeningQuote(const char* p) {
    const __m256i quote = _mm256_set1_epi8('"');
    const __m256i blank = _mm256_set1_epi8(' ');
    __m256i suspects = _mm256_setzero_si256();
    for (int i = 0; i < 128; i += 32) {
      const __m256i before1 = load32(p + i - 1);
      const __m256i before2 = load32(p + i - 2);
      const __m256i opens = _mm256_or_si256(
          delimitersIn32(before1),
          _mm256_and_si256(
              _mm256_cmpeq_epi8(before1, blank),
              _mm256_or_si256(_mm256_cmpeq_epi8(before2, blank), delimitersIn32(before2))));
      suspects = _mm256_or_si256(suspects,
                                 _mm256_and_si256(_mm256_cmpeq_epi8(load32(p + i), quote), opens));
    }
    return _mm256_testz_si256(suspects, suspects) != 0;
  }
};

// The candidates among the 32 places from `i`: bit k when place i + k holds the needle's first
// byte and its last byte in place.
inline uint32_t candidates32(const char* hay, std::size_t i, std::size_t m, __m256i first,
                             __m256i last) {
  return static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(load32(hay + i), first),
                                            _mm256_cmpeq_epi8(load32(hay + i + m - 1), last))));
}

std::size_t findTextAvx2(const char* hay, std::size_t n, const char* needle, std::size_t m) {
  if (m > n) return n;
  const std::size_t starts = n - m + 1;  // places where a match can begin
  const __m256i first = _mm256_set1_epi8(needle[0]);
  const __m256i last = _mm256_set1_epi8(needle[m - 1]);
  std::size_t i = 0;
  // Sixty-four places at a time are filtered by the needle's first and last byte with one
  // test; a candidate is then compared.
  for (; i + 64 <= starts; i += 64) {
    const uint32_t low = candidates32(hay, i, m, first, last);
    const uint32_t high = candidates32(hay, i + 32, m, first, last);
    if ((low | high) == 0) continue;
    if (const std::size_t at = firstMatch(hay, i, low, needle, m, n); at != n) return at;
    if (const std::size_t at = firstMatch(hay, i + 32, high, needle, m, n); at != n) return at;
  }
  for (; i + 32 <= starts; i += 32) {
    const uint32_t candidates = candidates32(hay, i, m, first, last);
    if (const std::size_t at = firstMatch(hay, i, candidates, needle, m, n); at != n) return at;
  }
  for (; i < starts; ++i) {
    if (hay[i] == needle[0] && std::memcmp(hay + i + 1, needle + 1, m - 1) == 0) return i;
  }
  return n;
}

std::size_t plainStretchEndAvx2(const char* bytes, std::size_t start, std::size_t limit) {
  return walkPlainStretch<Avx2Masks>(bytes, start, limit);
}

constexpr VectorKernels kAvx2{findTextAvx2, plainStretchEndAvx2};

}  // namespace

const VectorKernels* avx2Kernels() { return &kAvx2; }

}  // namespace callstats::bytes

// The SSE2 path of the byte searches: sixteen bytes per compare (every x86-64 has SSE2).
#include "textio/files/vector_path.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include "textio/files/match_candidates.h"
#include "textio/files/plain_stretch_walk.h"

namespace callstats::bytes {

namespace {

// Turns byte compares into 64-bit masks, where bit k stands for the byte at p + k, and runs two
// searches on them. The substring search filters start places by the needle's first and last byte
// before comparing a candidate. The stretch walk is a shared template that takes its compares from
// here as static functions. Both are reached through one table of function pointers, whose getter
// gives null in a build without SSE2.
inline __m128i load16(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The unsigned 64-bit result lets callers shift by up to 48 without losing bits or spreading a
// sign. Hits at bytes 0 and 3 give 9.
inline uint64_t bits16(__m128i hits) { return static_cast<uint16_t>(_mm_movemask_epi8(hits)); }

inline __m128i delimitersIn16(__m128i chunk) {
  return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(',')),
                                   _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r'))),
                      _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n')));
}

// A hit at p + 35 is bit 3 of the third block and lands at bit 35 after the shift by 32. The 64
// bytes from p must be readable; no alignment is needed.
template <char kByte>
inline uint64_t equalIn64(const char* p) {
  const __m128i c = _mm_set1_epi8(kByte);
  return bits16(_mm_cmpeq_epi8(load16(p), c)) | bits16(_mm_cmpeq_epi8(load16(p + 16), c)) << 16 |
         bits16(_mm_cmpeq_epi8(load16(p + 32), c)) << 32 |
         bits16(_mm_cmpeq_epi8(load16(p + 48), c)) << 48;
}

struct Sse2Masks {
  static uint64_t delimiters(const char* p) {
    return bits16(delimitersIn16(load16(p))) | bits16(delimitersIn16(load16(p + 16))) << 16 |
           bits16(delimitersIn16(load16(p + 32))) << 32 |
           bits16(delimitersIn16(load16(p + 48))) << 48;
  }
  // One mask for the whole chunk: most chunks hold no double quote.
  static bool anyQuote(const char* p) {
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(load16(p), quote), _mm_cmpeq_epi8(load16(p + 16), quote)),
        _mm_or_si128(_mm_cmpeq_epi8(load16(p + 32), quote), _mm_cmpeq_epi8(load16(p + 48), quote)));
    return _mm_movemask_epi8(hits) != 0;
  }
  static uint64_t quotes(const char* p) { return equalIn64<'"'>(p); }
  static uint64_t blanks(const char* p) { return equalIn64<' '>(p); }
  static uint64_t prefixXor(uint64_t x) { return prefixXorByShifts(x); }
  // True when the 128 bytes from p hold at least one line feed and no double quote. Hits are
  // gathered over eight blocks and tested once, so the line feed's place is not told.
  static bool lineFeedNoQuote(const char* p) {
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i quote = _mm_set1_epi8('"');
    __m128i lineFeeds = _mm_setzero_si128();
    __m128i quotes = _mm_setzero_si128();
    for (int i = 0; i < 128; i += 16) {
      const __m128i chunk = load16(p + i);
      lineFeeds = _mm_or_si128(lineFeeds, _mm_cmpeq_epi8(chunk, lineFeed));
      quotes = _mm_or_si128(quotes, _mm_cmpeq_epi8(chunk, quote));
    }
    return _mm_movemask_epi8(quotes) == 0 && _mm_movemask_epi8(lineFeeds) != 0;
  }
  static bool lineFeed(const char* p) {
    const __m128i lineFeed = _mm_set1_epi8('\n');
    __m128i hits = _mm_setzero_si128();
    for (int i = 0; i < 128; i += 16)
      hits = _mm_or_si128(hits, _mm_cmpeq_epi8(load16(p + i), lineFeed));
    return _mm_movemask_epi8(hits) != 0;
  }
  // False when a quote in the 128 bytes follows a delimiter, or a blank that itself follows a
  // blank or a delimiter. A quote after a comma and a blank is a suspect; one after a letter and a
  // single blank is not.
  static bool noOpeningQuote(const char* p) {
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i blank = _mm_set1_epi8(' ');
    __m128i suspects = _mm_setzero_si128();
    for (int i = 0; i < 128; i += 16) {
      const __m128i quotes = _mm_cmpeq_epi8(load16(p + i), quote);
      if (_mm_movemask_epi8(quotes) == 0) continue;  // blanks only where a quote is
      // Loading one and two bytes earlier puts a quote's predecessors in the quote's own lane. A
      // quote in the first block makes this read p - 2 and p - 1, so both must lie in the buffer.
      const __m128i before1 = load16(p + i - 1);
      const __m128i before2 = load16(p + i - 2);
      const __m128i opens = _mm_or_si128(
          delimitersIn16(before1),
          _mm_and_si128(_mm_cmpeq_epi8(before1, blank),
                        _mm_or_si128(_mm_cmpeq_epi8(before2, blank), delimitersIn16(before2))));
      suspects = _mm_or_si128(suspects, _mm_and_si128(quotes, opens));
    }
    return _mm_movemask_epi8(suspects) == 0;
  }
};

// 0xff in each of the 16 places at p that holds the needle's first byte with its last byte in
// place.
inline __m128i candidateBytes16(const char* p, std::size_t m, __m128i first, __m128i last) {
  return _mm_and_si128(_mm_cmpeq_epi8(load16(p), first), _mm_cmpeq_epi8(load16(p + m - 1), last));
}

// The candidates among the 16 places from `i`: bit k when place i + k holds the needle's first
// byte and its last byte in place.
inline unsigned candidates16(const char* hay, std::size_t i, std::size_t m, __m128i first,
                             __m128i last) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
      _mm_cmpeq_epi8(load16(hay + i), first), _mm_cmpeq_epi8(load16(hay + i + m - 1), last))));
}

std::size_t findTextSse2(const char* hay, std::size_t n, const char* needle, std::size_t m) {
  // The result n means not found. Returning here also keeps the unsigned n - m below from
  // wrapping.
  if (m > n) return n;
  // With n = 100 and m = 5 there are 96 starts: one round of 64, two of 16 and no tail. The bound
  // also keeps the last-byte loads inside hay: i + 64 <= starts means the furthest byte read, i +
  // 62 + m, is below n.
  const std::size_t starts = n - m + 1;  // places where a match can begin
  const __m128i first = _mm_set1_epi8(needle[0]);
  const __m128i last = _mm_set1_epi8(needle[m - 1]);
  std::size_t i = 0;
  // Sixty-four places at a time are filtered by the needle's first and last byte with one
  // test; a candidate is then compared.
  for (; i + 64 <= starts; i += 64) {
    const __m128i hits = _mm_or_si128(_mm_or_si128(candidateBytes16(hay + i, m, first, last),
                                                   candidateBytes16(hay + i + 16, m, first, last)),
                                      _mm_or_si128(candidateBytes16(hay + i + 32, m, first, last),
                                                   candidateBytes16(hay + i + 48, m, first, last)));
    if (_mm_movemask_epi8(hits) == 0) continue;
    const uint64_t candidates =
        candidates16(hay, i, m, first, last) |
        static_cast<uint64_t>(candidates16(hay, i + 16, m, first, last)) << 16 |
        static_cast<uint64_t>(candidates16(hay, i + 32, m, first, last)) << 32 |
        static_cast<uint64_t>(candidates16(hay, i + 48, m, first, last)) << 48;
    if (const std::size_t at = firstMatch(hay, i, candidates, needle, m, n); at != n) return at;
  }
  for (; i + 16 <= starts; i += 16) {
    const uint64_t candidates = candidates16(hay, i, m, first, last);
    if (const std::size_t at = firstMatch(hay, i, candidates, needle, m, n); at != n) return at;
  }
  for (; i < starts; ++i) {
    // Fewer than 16 starts are left here. With m = 1 the memcmp has length zero and the first byte
    // alone decides.
    if (hay[i] == needle[0] && std::memcmp(hay + i + 1, needle + 1, m - 1) == 0) return i;
  }
  return n;
}

std::size_t plainStretchEndSse2(const char* bytes, std::size_t start, std::size_t limit) {
  return walkPlainStretch<Sse2Masks>(bytes, start, limit);
}

constexpr VectorKernels kSse2{findTextSse2, plainStretchEndSse2};

}  // namespace

const VectorKernels* sse2Kernels() { return &kSse2; }

}  // namespace callstats::bytes

#else

namespace callstats::bytes {
const VectorKernels* sse2Kernels() { return nullptr; }
}  // namespace callstats::bytes

#endif

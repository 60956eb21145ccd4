// The searches of a vector path, written once over its primitives (vector_chunk.h): the marker
// search, the field-end searches and the bulk pass, gathered in the path's table. Included only
// by the vector_*.cpp files, each of which instantiates them for its own primitives.
#pragma once

#include <cstddef>
#include <cstdint>

#include "textio/bytes/field_pass_walk.h"
#include "textio/bytes/vector_chunk.h"
#include "textio/bytes/vector_path.h"

namespace callstats::bytes {
namespace {

// True when the m - 2 bytes behind the candidate at `at` are those behind the needle's first
// byte: four to eight of them as two loads of four bytes that may overlap, others by memcmp.
inline bool middleMatches(const char* at, const char* needle, std::size_t m) {
  const std::size_t k = m - 2;
  if (k >= 4 && k <= 8) {
    uint32_t a, b, c, d;
    __builtin_memcpy(&a, at + 1, 4);
    __builtin_memcpy(&b, needle + 1, 4);
    __builtin_memcpy(&c, at + k - 3, 4);
    __builtin_memcpy(&d, needle + k - 3, 4);
    return a == b && c == d;
  }
  return __builtin_memcmp(at + 1, needle + 1, k) == 0;
}

// The first candidate of `candidates` (bit j: the place i + j) that holds the whole needle, or
// `none`.
inline std::size_t firstMatch(const char* hay, std::size_t i, uint64_t candidates,
                              const char* needle, std::size_t m, std::size_t none) {
  for (; candidates != 0; candidates &= candidates - 1) {
    const std::size_t at = i + lowestBit(candidates);
    if (middleMatches(hay + at, needle, m)) return at;
  }
  return none;
}

// Sixty-four places at a time are filtered by the needle's first and last byte with one test;
// a candidate is then compared. The places left are filtered a vector at a time, the last few
// byte by byte.
template <class Simd>
std::size_t findText(const char* hay, std::size_t n, const char* needle, std::size_t m) {
  if (m > n) return n;
  const std::size_t starts = n - m + 1;  // places where a match can begin
  const char first = needle[0];
  const char last = needle[m - 1];
  std::size_t i = 0;
  // Two chunks a step while neither holds a candidate: one test and one loop branch for 128
  // places.
  for (; i + 2 * kChunkBytes <= starts; i += 2 * kChunkBytes) {
    const Chunk<Simd> hits =
        Chunk<Simd>::load(hay + i).equal(first) & Chunk<Simd>::load(hay + i + m - 1).equal(last);
    const Chunk<Simd> next = Chunk<Simd>::load(hay + i + kChunkBytes).equal(first) &
                             Chunk<Simd>::load(hay + i + kChunkBytes + m - 1).equal(last);
    if (!(hits | next).any()) continue;
    if (const std::size_t at = firstMatch(hay, i, hits.mask(), needle, m, n); at != n) return at;
    const std::size_t later = firstMatch(hay, i + kChunkBytes, next.mask(), needle, m, n);
    if (later != n) return later;
  }
  for (; i + kChunkBytes <= starts; i += kChunkBytes) {
    const Chunk<Simd> hits =
        Chunk<Simd>::load(hay + i).equal(first) & Chunk<Simd>::load(hay + i + m - 1).equal(last);
    if (!hits.any()) continue;
    if (const std::size_t at = firstMatch(hay, i, hits.mask(), needle, m, n); at != n) return at;
  }
  for (; i + Simd::kWidth <= starts; i += Simd::kWidth) {
    const uint64_t candidates = Simd::bits(Simd::both(
        Simd::equal(Simd::load(hay + i), first), Simd::equal(Simd::load(hay + i + m - 1), last)));
    if (const std::size_t at = firstMatch(hay, i, candidates, needle, m, n); at != n) return at;
  }
  for (; i < starts; ++i) {
    if (hay[i] == first && __builtin_memcmp(hay + i + 1, needle + 1, m - 1) == 0) return i;
  }
  return n;
}

// The flags of the bytes that end a field: the delimiters, and for a numeric field blanks too.
template <class Simd, bool kNumeric>
inline typename Simd::Vector fieldEnds(typename Simd::Vector bytes) {
  if constexpr (kNumeric) return Simd::either(Simd::delimiters(bytes), Simd::equal(bytes, ' '));
  return Simd::delimiters(bytes);
}

// The index of the first of the `n` bytes at `p` that ends a field, or `n`: sixty-four bytes at
// a time, then a vector at a time, the last few byte by byte.
template <class Simd, bool kNumeric>
std::size_t fieldEnd(const char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + kChunkBytes <= n; i += kChunkBytes) {
    const Chunk<Simd> chunk = Chunk<Simd>::load(p + i);
    uint64_t ends = chunk.delimiters().mask();
    if constexpr (kNumeric) ends |= chunk.equal(' ').mask();
    if (ends != 0) return i + lowestBit(ends);
  }
  for (; i + Simd::kWidth <= n; i += Simd::kWidth) {
    const uint64_t ends = Simd::bits(fieldEnds<Simd, kNumeric>(Simd::load(p + i)));
    if (ends != 0) return i + lowestBit(ends);
  }
  for (; i < n; ++i) {
    if (isDelimiter(p[i]) || (kNumeric && p[i] == ' ')) return i;
  }
  return n;
}

// The first of the `n` bytes at `p` that is `c`, or `n`: the library's search (a call, never
// code compiled here).
inline std::size_t firstByte(const char* p, std::size_t n, char c) {
  const void* found = __builtin_memchr(p, c, n);
  return found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - p) : n;
}

// The list of scanBlock's matches while it is filled.
struct MatchList {
  uint32_t* at;
  std::size_t capacity;
  std::size_t count = 0;
  std::size_t full = kNone;  // the match that found the list full

  // Lists the candidates (bit j: the place i + j) that hold the whole needle and end at
  // `bound` or before; false when the list is full.
  bool take(const char* hay, std::size_t i, uint64_t candidates, const char* needle, std::size_t m,
            std::size_t bound) {
    for (; candidates != 0; candidates &= candidates - 1) {
      const std::size_t place = i + lowestBit(candidates);
      if (place + m > bound) return true;
      if (!middleMatches(hay + place, needle, m)) continue;
      if (count == capacity) {
        full = place;
        return false;
      }
      at[count++] = static_cast<uint32_t>(place);
    }
    return true;
  }
};

// Lists the matches of the needle that begin at `from` or behind it and end at `length` or
// before, into `list`, as findText finds them one after another.
template <class Simd>
BlockScan listMatches(const char* hay, std::size_t from, std::size_t length, const char* needle,
                      std::size_t m, MatchList& list) {
  for (std::size_t i = from; i < length;) {
    const std::size_t at = i + findText<Simd>(hay + i, length - i, needle, m);
    if (at == length) break;
    if (list.count == list.capacity) return {length, list.count, at};
    list.at[list.count++] = static_cast<uint32_t>(at);
    i = at + 1;
  }
  return {length, list.count, length};
}

// On vectors of 32 bytes or more, the end byte and the needle's candidates of 128 places a step
// come from the same loads: one test while a step holds neither. The places left, and those
// behind a full list, are searched for the end byte and then for the needle on their own. On
// narrower vectors the compares for the end byte cost more than the library's search for it:
// only the end byte is looked for, and no match is listed (the caller searches as it goes).
template <class Simd>
BlockScan scanBlock(const char* hay, std::size_t n, char end, const char* needle, std::size_t m,
                    uint32_t* matches, std::size_t capacity) {
  if constexpr (Simd::kWidth < 32) return {firstByte(hay, n, end), 0, 0};
  MatchList list{matches, capacity};
  const char first = needle[0];
  const char last = needle[m - 1];
  // The steps begin before `steps`: one pointer walks them, compared with a bound kept in a
  // register.
  const std::size_t span = 2 * kChunkBytes + m - 1;
  const char* const steps = hay + (n >= span ? n - span + 1 : 0);
  const char* p = hay;
  for (; p < steps; p += 2 * kChunkBytes) {
    const Chunk<Simd> low = Chunk<Simd>::load(p);
    const Chunk<Simd> high = Chunk<Simd>::load(p + kChunkBytes);
    const Chunk<Simd> hitsLow = low.equal(first) & Chunk<Simd>::load(p + m - 1).equal(last);
    const Chunk<Simd> hitsHigh =
        high.equal(first) & Chunk<Simd>::load(p + kChunkBytes + m - 1).equal(last);
    const Chunk<Simd> endsLow = low.equal(end);
    const Chunk<Simd> endsHigh = high.equal(end);
    if (!(hitsLow | hitsHigh | endsLow | endsHigh).any()) continue;
    const auto i = static_cast<std::size_t>(p - hay);
    const uint64_t lowEnds = endsLow.mask();
    const uint64_t highEnds = endsHigh.mask();
    const std::size_t stop = lowEnds != 0    ? i + lowestBit(lowEnds)
                             : highEnds != 0 ? i + kChunkBytes + lowestBit(highEnds)
                                             : n;
    if (!list.take(hay, i, hitsLow.mask(), needle, m, stop) ||
        !list.take(hay, i + kChunkBytes, hitsHigh.mask(), needle, m, stop)) {
      const std::size_t length = stop != n ? stop : i + firstByte(hay + i, n - i, end);
      return {length, list.count, list.full};
    }
    if (stop != n) return {stop, list.count, stop};
  }
  const auto i = static_cast<std::size_t>(p - hay);
  return listMatches<Simd>(hay, i, i + firstByte(hay + i, n - i, end), needle, m, list);
}

/// The table of the path whose primitives are `Simd`.
template <class Simd>
constexpr VectorKernels kernelsOf() {
  return {findText<Simd>, fieldEnd<Simd, false>, fieldEnd<Simd, true>, passFields<Simd>,
          scanBlock<Simd>};
}

}  // namespace
}  // namespace callstats::bytes

// The pass of plainStretchEnd over 64-byte chunks, shared by the vector paths: a path gives the
// masks of one chunk (bit i for its byte i), the walk does the rest with integer operations.
//
// Included only by the vector_*.cpp files. Everything here has internal linkage and calls no
// inline function of a library, so the AVX2 file, which is compiled for AVX2 as a whole, shares
// no function with the files that run on every processor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace callstats::bytes {
namespace {

constexpr std::size_t kChunkBytes = 64;
// A field that reaches this length is cut there instead of ending at a delimiter.
constexpr std::size_t kLongRun = 255;

inline uint64_t lowBits(std::size_t count) {
  return count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
}

inline std::size_t lowestBit(uint64_t mask) {
  return static_cast<std::size_t>(__builtin_ctzll(mask));
}

inline std::size_t highestBit(uint64_t mask) {
  return 63 - static_cast<std::size_t>(__builtin_clzll(mask));
}

inline bool isDelimiter(char c) { return c == ',' || c == '\r' || c == '\n'; }

// Bit i set when an odd number of the bits 0 to i of `x` are set (the Masks of a path may do
// it with one carry-less multiplication instead).
inline uint64_t prefixXorByShifts(uint64_t x) {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
}

// True when the byte at `at` opens a field if it is no blank: a read begins at `start`, and
// behind every delimiter one begins behind its run of delimiters; blanks before a field's first
// byte are skipped.
inline bool opensField(const char* bytes, std::size_t start, std::size_t at) {
  while (at > start && bytes[at - 1] == ' ') --at;
  return at == start || isDelimiter(bytes[at - 1]);
}

// True when the bytes of the chunk at p behind its byte `at` are all blanks or tabs (or none).
inline bool onlyBlanksAndTabsBehind(const char* p, std::size_t at) {
  for (std::size_t i = at + 1; i < kChunkBytes; ++i) {
    if (p[i] != ' ' && p[i] != '\t') return false;
  }
  return true;
}

// `Masks` gives, for the 64 bytes at p, the bits of its delimiters (comma, carriage return,
// line feed), of its double quotes and of its blanks, and whether it holds a double quote; and
// whether the 128 bytes at p hold a line feed and no double quote, and whether such 128 bytes
// hold no double quote that can open a field:
//   static uint64_t delimiters(const char* p);
//   static bool anyQuote(const char* p);
//   static uint64_t quotes(const char* p);
//   static uint64_t blanks(const char* p);
//   static bool lineFeedNoQuote(const char* p);
//   static bool lineFeed(const char* p);  // for the 128 bytes at p
//   static bool noOpeningQuote(const char* p);  // for the 128 bytes at p; p[-2], p[-1] readable
//   static uint64_t prefixXor(uint64_t x);      // as prefixXorByShifts
// where noOpeningQuote is true when no double quote of the 128 bytes stands right behind a
// delimiter, or behind a blank that stands behind a delimiter or a blank: no field opens with
// one of them.
template <class Masks>
class PlainStretchWalk {
 public:
  static constexpr std::size_t kNoQuote = ~std::size_t{0};

  /// `afterDelimiter`: the byte before `start` is a delimiter (and `start` is 2 or more), so a
  /// double quote near `start` is told by the bytes before it like any other.
  PlainStretchWalk(const char* bytes, std::size_t start, bool afterDelimiter = false)
      : bytes_(bytes), start_(start), lookBehindFrom_(afterDelimiter ? start : start + 2) {}

  /// After run: the double quote that opens the field where the plain fields end, or kNoQuote
  /// when they end for another reason.
  std::size_t openingQuote() const { return quote_; }

  std::size_t run(std::size_t limit) {
    std::size_t at = start_;
    bool delimiterBefore = true;  // the bytes before `at` end with a delimiter at most 127 back
    // Where 128 bytes at a time are tried again after a try that passed none: in a stretch full
    // of double quotes, chunk by chunk is the faster way.
    std::size_t pairsFrom = at;
    for (;;) {
      // Most of a log passes 128 bytes at a time: with a line feed in every 128 bytes no run
      // between delimiters reaches 255 bytes, and with no double quote no field is quoted.
      if (delimiterBefore && !inQuote_ && at >= pairsFrom) {
        const std::size_t from = at;
        while (at + 2 * kChunkBytes <= limit &&
               (Masks::lineFeedNoQuote(bytes_ + at) ||
                (at >= lookBehindFrom_ && Masks::lineFeed(bytes_ + at) &&
                 Masks::noOpeningQuote(bytes_ + at)))) {
          at += 2 * kChunkBytes;
        }
        if (at != from) {
          pairAt_ = at - 2 * kChunkBytes;
          pairPending_ = true;
        } else {
          pairsFrom = at + 4 * kChunkBytes;
        }
      }
      if (at + kChunkBytes > limit) break;
      // Else 64 bytes, each field looked at.
      const char* p = bytes_ + at;
      uint64_t delimiters = Masks::delimiters(p);
      if (inQuote_ || Masks::anyQuote(p)) {
        if (const uint64_t outside = passQuoted(p, at, delimiters, delimiterBefore);
            outside != kNotPassed) {
          delimiters = outside;
        } else if (inQuote_) {
          quote_ = openerAt_;
          return landingBefore(openerAt_, at, 0);
        } else if (const std::size_t stop =
                       firstStop(p, at, kChunkBytes, delimiters, delimiterBefore);
                   stop < kChunkBytes) {
          return landingBefore(at + stop < limit ? at + stop : limit, at, delimiters);
        }
      } else if (delimiters == 0 || !delimiterBefore) {
        if (const std::size_t stop = firstStop(p, at, kChunkBytes, delimiters, delimiterBefore);
            stop < kChunkBytes) {
          return landingBefore(at + stop < limit ? at + stop : limit, at, delimiters);
        }
      }
      keep(at, delimiters);
      delimiterBefore = delimiters != 0;
      at += kChunkBytes;
    }
    if (inQuote_) {  // a quoted field open at the last chunk: the reads stop before it
      quote_ = openerAt_;
      return landingBefore(openerAt_, at, 0);
    }
    // The last chunk, copied, with the byte at the limit (the chunks before lie wholly before
    // it): what lies behind the limit is of no class. With 64 readable bytes up to the limit
    // the copy is of fixed size, the 64 bytes that end at the limit in front of 64 fillers, and
    // the chunk begins inside it.
    char window[2 * kChunkBytes];
    const std::size_t count = limit + 1 - at;
    const char* tail;
    if (limit + 1 - start_ >= kChunkBytes) {
      std::memcpy(window, bytes_ + limit + 1 - kChunkBytes, kChunkBytes);
      std::memset(window + kChunkBytes, 'x', kChunkBytes);
      tail = window + (kChunkBytes - count);
    } else {
      std::memcpy(window, bytes_ + at, count);
      std::memset(window + count, 'x', kChunkBytes - count);
      tail = window;
    }
    const uint64_t delimiters = Masks::delimiters(tail);
    const std::size_t stop = firstStop(tail, at, count, delimiters, delimiterBefore);
    return landingBefore(stop < count && at + stop < limit ? at + stop : limit, at, delimiters);
  }

 private:
  static constexpr uint64_t kNotPassed = ~uint64_t{0};

  // The 64 bytes at `at` (p) as fields some of which are quoted: each double quote either opens
  // a quoted field (as the field's first byte that is no blank) or closes the one open. Then
  // the reads end behind the same delimiters outside the quoted fields as if each quoted field
  // were a plain one: the delimiter step behind a closing quote passes blanks and tabs and then
  // takes a delimiter, or leaves another byte to begin a field that ends at the next delimiter
  // (a double quote there opens a quoted field that is no field's first byte by the masks, so
  // the chunk is not passed; nor is it when that step runs to the chunk's end). The chunk is
  // passed: gives the mask of those delimiters. Else kNotPassed, and nothing changes.
  uint64_t passQuoted(const char* p, std::size_t at, uint64_t delimiters, bool delimiterBefore) {
    const uint64_t quotes = Masks::quotes(p);
    const uint64_t inside = Masks::prefixXor(quotes) ^ (inQuote_ ? ~uint64_t{0} : 0);
    const uint64_t openers = quotes & inside;
    const uint64_t outside = delimiters & ~inside;
    if (outside == kNotPassed) return kNotPassed;
    const uint64_t blanks = Masks::blanks(p);
    const uint64_t starts = outside << 1 | (!inQuote_ && opensField(bytes_, start_, at) ? 1 : 0);
    const uint64_t firsts = ((blanks + (starts & blanks)) | starts) & ~blanks;
    if ((openers & ~firsts) != 0) return kNotPassed;
    // A closing quote whose delimiter step (blanks and tabs) runs to the chunk's end: the next
    // field opens at the next chunk's first byte that is neither, which the masks there do not
    // tell (a double quote there opens a quoted field). The quoted fields are passed one by one.
    if (quotes != 0 && (inside >> 63) == 0 && onlyBlanksAndTabsBehind(p, highestBit(quotes))) {
      return kNotPassed;
    }
    if (!delimiterBefore) {  // no run between the delimiters outside may reach 255 bytes
      settle();
      const std::size_t runStart = last_ != 0 ? lastAt_ + highestBit(last_) + 1 : start_;
      const std::size_t first = outside != 0 ? at + lowestBit(outside) : at + kChunkBytes;
      if (first - runStart >= kLongRun) return kNotPassed;
    }
    if (openers != 0) openerAt_ = at + highestBit(openers);
    inQuote_ = (inside >> 63) != 0;
    quotedPassed_ = true;
    return outside;
  }

  void keep(std::size_t at, uint64_t delimiters) {
    if (delimiters == 0) return;
    last_ = delimiters;
    lastAt_ = at;
    pairPending_ = false;
  }

  // The delimiters of the last chunk that held one: a pair passed as a whole is looked at
  // only when they are needed.
  void settle() {
    if (!pairPending_) return;
    pairPending_ = false;
    keep(pairAt_, Masks::delimiters(bytes_ + pairAt_));
    keep(pairAt_ + kChunkBytes, Masks::delimiters(bytes_ + pairAt_ + kChunkBytes));
  }

  // The first byte of the chunk at `at` (`count` bytes at p) that the plain fields have to end
  // before: the delimiter behind a long run, or the double quote that opens a field (noted in
  // quote_); or kChunkBytes. With a delimiter at most 127 bytes before the chunk no run reaches
  // 255 bytes in it.
  std::size_t firstStop(const char* p, std::size_t at, std::size_t count, uint64_t delimiters,
                        bool delimiterBefore) {
    std::size_t stop = kChunkBytes;
    if (!delimiterBefore) {
      settle();
      const std::size_t runStart = last_ != 0 ? lastAt_ + highestBit(last_) + 1 : start_;
      if (delimiters == 0) {
        if (at + count - runStart >= kLongRun) return 0;
      } else if (const std::size_t first = at + lowestBit(delimiters);
                 first - runStart >= kLongRun) {
        stop = first - at;
      }
    }
    if (Masks::anyQuote(p)) {
      // The first byte of each field: a start (behind a delimiter, or the chunk's first byte
      // when a field opens there) that is no blank, or the byte where a start's run of blanks
      // ends, found by the carry of one addition per run.
      const uint64_t blanks = Masks::blanks(p);
      const uint64_t starts = delimiters << 1 | (opensField(bytes_, start_, at) ? 1 : 0);
      const uint64_t firsts = ((blanks + (starts & blanks)) | starts) & ~blanks;
      if (const uint64_t quoted = firsts & Masks::quotes(p);
          quoted != 0 && lowestBit(quoted) < stop) {
        stop = lowestBit(quoted);
        quote_ = at + stop;
      }
    }
    return stop;
  }

  // Where the reads stand behind the last delimiter before `bound` (bound <= limit): right
  // behind it when the next byte is no delimiter; else behind the run of delimiters before it.
  // `delimiters` is the mask of the chunk at `at`; the delimiters before it are kept.
  std::size_t landingBefore(std::size_t bound, std::size_t at, uint64_t delimiters) {
    settle();
    const uint64_t below = bound > at ? delimiters & lowBits(bound - at) : 0;
    std::size_t last;
    if (below != 0) {
      last = at + highestBit(below);
    } else if (last_ != 0) {
      last = lastAt_ + highestBit(last_);
    } else {
      return start_;
    }
    if (!isDelimiter(bytes_[last + 1])) return last + 1;
    // The run of delimiters goes on at the bound (a line end cut by the block's end): back to
    // the run before it, or to the start when a quoted field may hold a delimiter on the way.
    if (quotedPassed_) return start_;
    while (last > start_ && isDelimiter(bytes_[last - 1])) --last;
    while (last > start_ && !isDelimiter(bytes_[last - 1])) --last;
    return last;
  }

  const char* bytes_;
  std::size_t start_;
  std::size_t lookBehindFrom_;    // where the two bytes before a chunk tell an opening quote
  std::size_t quote_ = kNoQuote;  // the double quote that opens the field the walk stopped at
  bool inQuote_ = false;          // a quoted field is open behind the chunks passed
  std::size_t openerAt_ = 0;      // its opening quote
  bool quotedPassed_ = false;     // a chunk with quoted fields was passed
  uint64_t last_ = 0;             // the delimiters of the last chunk that held one, at lastAt_
  std::size_t lastAt_ = 0;
  std::size_t pairAt_ = 0;  // the last 128 bytes passed as a whole, when pairPending_
  bool pairPending_ = false;
};

// Where the reads stand behind the quoted field whose opening quote is at `quote`: the field
// closes within 255 characters and the delimiter step behind its closing quote (blanks and tabs,
// then a comma, a line end, or another byte that stays unread) ends before `limit`. Else
// kNoPlace.
constexpr std::size_t kNoPlace = ~std::size_t{0};

inline std::size_t behindQuotedField(const char* bytes, std::size_t quote, std::size_t limit) {
  if (quote + 1 >= limit) return kNoPlace;
  const std::size_t n = limit - (quote + 1) < kLongRun ? limit - (quote + 1) : kLongRun;
  const void* closing = std::memchr(bytes + quote + 1, '"', n);
  if (closing == nullptr) return kNoPlace;
  std::size_t p = static_cast<std::size_t>(static_cast<const char*>(closing) - bytes) + 1;
  while (p <= limit && (bytes[p] == ' ' || bytes[p] == '\t')) ++p;
  if (p > limit) return kNoPlace;
  const char ended = bytes[p];
  if (ended == ',') return p + 1 <= limit ? p + 1 : kNoPlace;
  if (ended == '\r' || ended == '\n') {
    ++p;
    if (ended == '\n' && p <= limit && (bytes[p] == '\r' || bytes[p] == '\n')) ++p;
    while (p <= limit && bytes[p] == '\n') ++p;
    return p <= limit ? p : kNoPlace;  // the byte behind the line end decides where it ends
  }
  return p;  // another byte: the next read begins with it
}

// The plain fields, and the quoted fields that close inside the limit, from `start`.
template <class Masks>
std::size_t walkPlainStretch(const char* bytes, std::size_t start, std::size_t limit) {
  bool afterDelimiter = false;
  for (;;) {
    PlainStretchWalk<Masks> walk(bytes, start, afterDelimiter);
    const std::size_t landing = walk.run(limit);
    if (walk.openingQuote() == PlainStretchWalk<Masks>::kNoQuote) return landing;
    const std::size_t behind = behindQuotedField(bytes, walk.openingQuote(), limit);
    if (behind == kNoPlace) return landing;
    start = behind;
    afterDelimiter = isDelimiter(bytes[start - 1]);
  }
}

}  // namespace
}  // namespace callstats::bytes

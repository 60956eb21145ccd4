// The bulk pass of passFields (field_pass.h), written once over the primitives of a vector path
// (vector_chunk.h) and walked 64 bytes at a time. Included only by the vector_*.cpp files, with
// internal linkage like everything the paths compile.
//
// The masks of a chunk, bit i for its byte i, in the usual terms:
//   D  delimiters: commas, carriage returns, line feeds (the delimiter classification);
//   Q  the quote mask: its double quotes;
//   I  the in-quote mask: prefixXor(Q), inverted while a quoted field opened in an earlier chunk
//      is still open; set from an opening quote up to its closing quote, that one excluded;
//   Q & I, the opening quotes, and D & ~I, the delimiters outside quoted fields;
//   S  field starts: the bytes behind delimiters outside quoted fields, and the chunk's first
//      byte when a field begins there;
//   F  first bytes: each start that is no blank, or the byte that ends the run of blanks behind
//      a start, found by the carry of one addition per run: ((B + (S & B)) | S) & ~B, B the
//      blanks.
// A chunk is passed as fields when every opening quote is a first byte (Q & I & ~F = 0), or
// else pairs with the next double quote in the chunk with no delimiter between them (the two
// lie in one field), and no run between delimiters outside quoted fields reaches 255 bytes; a chunk
// without a double quote (and no quoted field open) when no run reaches 255 bytes. Between chunks
// the walk holds:
//   at_               the next chunk: the reads pass every field that ends before it;
//   delimiterBefore_  the chunk before at_ (or the pair of chunks before it) holds a delimiter
//                     outside quoted fields, so a run that ends in the next chunk is shorter
//                     than 255 bytes;
//   inQuote_          a quoted field opened before at_ is open, its opening quote at openQuote_;
//   lastDelimiter()   the last delimiter outside quoted fields before at_.
// Where the walk stops inside a chunk (a long run, a double quote that opens a field, a quoted
// field that stays open), the reads stand behind the last delimiter before the stop, and
// passFields reads that field by the field rules (behindField) and walks on behind it. Where a
// run of delimiters reaches the limit, its steps are made one by one, so that the walk gives the
// last place up to the limit (a run of commas is no field at a time). The last fewer than 128
// bytes before the limit are mostly plain: they are told in one go (plainTail) before they are
// walked chunk by chunk.
#pragma once

#include <cstddef>
#include <cstdint>

#include "textio/bytes/delimiter_step.h"
#include "textio/bytes/field_length.h"
#include "textio/bytes/field_pass.h"
#include "textio/bytes/vector_chunk.h"

namespace callstats::bytes {
namespace {

constexpr std::size_t kNone = ~std::size_t{0};
// What a walk leaves to its caller besides a double quote (see FieldPass::leftOver).
constexpr std::size_t kLongRun = kNone - 1;
constexpr std::size_t kRunAtBound = kNone - 2;
constexpr std::size_t kRunAtBoundQuoted = kNone - 3;  // behind a chunk of quoted fields

inline uint64_t lowBits(std::size_t count) {
  return count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
}

// The double quote that opens the field read at `at`, before the limit, or kNone.
inline std::size_t opensWithQuote(const char* bytes, std::size_t at, std::size_t limit) {
  while (at < limit && bytes[at] == ' ') ++at;
  return at < limit && bytes[at] == '"' ? at : kNone;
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

// True when the 128 bytes of `first` and `second` hold a line feed, told by one compare, or
// else, on vectors of 32 bytes or more (where the delimiters take a table lookup and a compare),
// a comma or a carriage return (a line of more than 128 bytes, or one ended by a carriage return
// alone): with either, no run between delimiters that ends in them reaches 255 bytes.
template <class Simd>
inline bool holdsDelimiter(const Chunk<Simd>& first, const Chunk<Simd>& second) {
  if ((first.equal('\n') | second.equal('\n')).any()) return true;
  if constexpr (Simd::kWidth >= 32) return (first.delimiters() | second.delimiters()).any();
  return false;
}

// True when the 128 bytes at p hold a delimiter and no double quote.
template <class Simd>
inline bool delimiterNoQuote(const char* p) {
  const Chunk<Simd> first = Chunk<Simd>::load(p);
  const Chunk<Simd> second = Chunk<Simd>::load(p + kChunkBytes);
  if ((first.equal('"') | second.equal('"')).any()) return false;
  return holdsDelimiter(first, second);
}

// True when the 128 bytes at p hold a delimiter.
template <class Simd>
inline bool delimiter(const char* p) {
  return holdsDelimiter(Chunk<Simd>::load(p), Chunk<Simd>::load(p + kChunkBytes));
}

// True when no double quote of the 128 bytes at p (or of the kBytes) stands right behind a
// delimiter, or behind a blank that stands behind a delimiter or a blank: no field opens with one
// of them. p[-2] and
// p[-1] are readable. A narrow vector without a double quote is passed over (the bytes before it
// cost more than the test); wide ones are all looked at, a branch each costing more than it saves.
template <class Simd, std::size_t kBytes = 2 * kChunkBytes>
inline bool noOpeningQuote(const char* p) {
  typename Simd::Vector suspects{};
  for (std::size_t i = 0; i < kBytes; i += Simd::kWidth) {
    const auto quotes = Simd::equal(Simd::load(p + i), '"');
    if constexpr (Simd::kWidth < 32) {
      if (!Simd::any(quotes)) continue;
    }
    const auto before1 = Simd::load(p + i - 1);
    const auto before2 = Simd::load(p + i - 2);
    const auto opens = Simd::either(
        Simd::delimiters(before1),
        Simd::both(Simd::equal(before1, ' '),
                   Simd::either(Simd::equal(before2, ' '), Simd::delimiters(before2))));
    suspects = Simd::either(suspects, Simd::both(quotes, opens));
  }
  return !Simd::any(suspects);
}

// True when one of the n bytes at p (n >= 1) is a double quote; the 64 bytes before p + n are
// readable.
template <class Simd>
[[gnu::always_inline]] inline bool holdsQuote(const char* p, std::size_t n) {
  const char* const end = p + n;
  for (; p + kChunkBytes <= end; p += kChunkBytes) {
    if (anyOf<Simd, '"'>(p)) return true;
  }
  if (p == end) return false;
  return (equalMask<Simd>(end - kChunkBytes, '"') >> (kChunkBytes - (end - p))) != 0;
}

// The bits of the bytes from the start on in the chunk that ends at the limit (bit 63), of the
// `count` bytes from the start to the limit; for the chunk before it, `count` less 64.
inline uint64_t spanBits(std::size_t count) {
  return count >= kChunkBytes ? ~uint64_t{0} : ~uint64_t{0} << (kChunkBytes - count);
}

template <class Simd>
std::size_t shortSpanWithQuotes(const char* bytes, std::size_t start, std::size_t limit);

// A pass over fewer than 128 bytes (to a place close behind the field read last), told without a
// walk by the one or two chunks that end at the limit: when no double quote from the start on
// opens a field, the reads stand behind the last delimiter before the limit, or at the start when
// there is none (no run reaches 255 bytes). Else, or when a delimiter follows that one (a run of
// delimiters at the limit), kNone. Needs limit + 1 - start <= 128, and as many bytes up to the
// limit. `kQuotesTold`: the double quotes are known to open no field.
template <class Simd, bool kQuotesTold = false>
[[gnu::always_inline]] inline std::size_t shortPlainSpan(const char* bytes, std::size_t start,
                                                         std::size_t limit) {
  const std::size_t count = limit + 1 - start;
  const char* const chunk = bytes + limit + 1 - kChunkBytes;
  const Chunk<Simd> last = Chunk<Simd>::load(chunk);
  const uint64_t lastBits = spanBits(count);
  if (!kQuotesTold && (last.equal('"').mask() & lastBits) != 0) {
    return shortSpanWithQuotes<Simd>(bytes, start, limit);
  }
  // The byte at the limit ends no field before it.
  uint64_t delimiters = last.delimiters().mask() & lastBits & (~uint64_t{0} >> 1);
  std::size_t delimitersAt = limit + 1 - kChunkBytes;
  if (count > kChunkBytes) {
    const Chunk<Simd> first = Chunk<Simd>::load(chunk - kChunkBytes);
    const uint64_t firstBits = spanBits(count - kChunkBytes);
    if (!kQuotesTold && (first.equal('"').mask() & firstBits) != 0) {
      return shortSpanWithQuotes<Simd>(bytes, start, limit);
    }
    if (delimiters == 0) {
      delimiters = first.delimiters().mask() & firstBits;
      delimitersAt -= kChunkBytes;
    }
  }
  if (delimiters == 0) return start;
  const std::size_t behind = delimitersAt + highestBit(delimiters) + 1;
  return isDelimiter(bytes[behind]) ? kNone : behind;
}

// shortPlainSpan where the bytes hold a double quote: told as well when none of the chunks' double
// quotes opens a field, by the two bytes before each. A read begins at the start behind a
// delimiter, so that a double quote opening the first field is told like any other. Not inlined:
// most short passes hold no double quote.
template <class Simd>
[[gnu::noinline]] std::size_t shortSpanWithQuotes(const char* bytes, std::size_t start,
                                                  std::size_t limit) {
  if (start < 2 || !isDelimiter(bytes[start - 1])) return kNone;
  if (limit + 1 - start > kChunkBytes) {
    const char* const chunks = bytes + limit + 1 - 2 * kChunkBytes;
    if (chunks < bytes + 2 || !noOpeningQuote<Simd>(chunks)) return kNone;
  } else {
    const char* const chunk = bytes + limit + 1 - kChunkBytes;
    if (chunk < bytes + 2 || !noOpeningQuote<Simd, kChunkBytes>(chunk)) return kNone;
  }
  return shortPlainSpan<Simd, true>(bytes, start, limit);
}

// One walk from a place where a read begins to where the reads stop: the limit, a long run, a
// double quote that opens a field the chunk masks cannot pass, or a quoted field still open.
template <class Simd>
class FieldPass {
 public:
  /// `afterDelimiter`: the byte before `start` is a delimiter (and `start` is 2 or more), so a
  /// double quote near `start` is told by the bytes before it like any other.
  /// `pairsFrom`: where 128 bytes at a time are tried first, `start` or behind it.
  FieldPass(const char* bytes, std::size_t start, bool afterDelimiter, std::size_t pairsFrom)
      : bytes_(bytes),
        start_(start),
        lookBehindFrom_(afterDelimiter ? start : start + 2),
        at_(start),
        pairsFrom_(pairsFrom) {}

  /// After run: where 128 bytes at a time are tried again. A walk begun behind a field this one
  /// stopped at waits for that place too: in a stretch full of double quotes the walks are a
  /// few bytes each, and a try at each one's start would fail again.
  std::size_t pairsFrom() const { return pairsFrom_; }

  /// Where the reads stand when they stop before `limit` or at it.
  std::size_t run(std::size_t limit) {
    for (;;) {
      passLineFeedPairs(limit);
      if (at_ + 2 * kChunkBytes > limit) {
        if (delimiterBefore_ && !inQuote_ && !quotedPassed_ && limit + 1 >= 2 * kChunkBytes) {
          if (const std::size_t at = plainTail(limit); at != kNone) return at;
        }
        if (at_ + kChunkBytes > limit) return lastChunk(limit);
      }
      if (const std::size_t stop = passChunk(limit); stop != kNone) return stop;
    }
  }

  /// After run: kNone when the walk reached the limit and gave the last place; else what it
  /// left to its caller: the double quote that opens the field where it stopped, kLongRun, or
  /// kRunAtBound or kRunAtBoundQuoted when the run of delimiters through the last delimiter
  /// before the limit goes on at the limit: the walk then gave that delimiter, and
  /// placeInRunAtBound finds where the reads stand. (One value, so that the walk's state stays
  /// in registers.)
  std::size_t leftOver() const { return leftOver_; }

 private:
  static constexpr uint64_t kNotPassed = ~uint64_t{0};

  // Most of a log passes 128 bytes at a time: with a delimiter in every 128 bytes (mostly a
  // line feed, the cheapest to tell) no run between delimiters reaches 255 bytes, and with no
  // double quote that can open a field none is quoted. Their delimiters are looked at only when
  // needed (lastDelimiter). After a try that passed nothing, the next tries wait 256 bytes: in a
  // stretch full of double quotes, chunk by chunk is the faster way.
  void passLineFeedPairs(std::size_t limit) {
    if (!delimiterBefore_ || inQuote_ || at_ < pairsFrom_) return;
    // One pointer walks the pairs, compared with bounds kept in registers: the pairs that lie
    // wholly before the limit begin before `stop`.
    const char* const stop =
        bytes_ + (limit >= 2 * kChunkBytes ? limit - (2 * kChunkBytes - 1) : 0);
    const char* const lookBehindFrom = bytes_ + lookBehindFrom_;
    const char* p = bytes_ + at_;
    while (p < stop && pairPasses(p, lookBehindFrom)) p += 2 * kChunkBytes;
    const auto at = static_cast<std::size_t>(p - bytes_);
    if (at != at_) {
      pendingPair_ = at - 2 * kChunkBytes;
      at_ = at;
    } else {
      pairsFrom_ = at_ + 4 * kChunkBytes;
    }
  }

  static bool pairPasses(const char* p, const char* lookBehindFrom) {
    return delimiterNoQuote<Simd>(p) ||
           (p >= lookBehindFrom && delimiter<Simd>(p) && noOpeningQuote<Simd>(p));
  }

  // The fewer than 128 bytes from at_ to the limit, with a delimiter at most 128 bytes before
  // at_ (or a read beginning at at_), so that no run between delimiters that ends before the
  // limit reaches 255 bytes: when they hold no double quote that opens a field (told by the two
  // bytes before each, where those are the walk's) and a delimiter before the limit whose next
  // byte is no delimiter, the reads stand behind that delimiter (shortPlainSpan). Else kNone, and
  // the chunks are walked. (A walk that passed quoted fields is left to the chunks: its last
  // bytes seldom pass.)
  std::size_t plainTail(std::size_t limit) const {
    const char* p = bytes_ + limit + 1 - 2 * kChunkBytes;
    if (holdsQuote<Simd>(bytes_ + at_, limit + 1 - at_) &&
        (p < bytes_ + lookBehindFrom_ || !noOpeningQuote<Simd>(p))) {
      return kNone;
    }
    const std::size_t at = shortPlainSpan<Simd, true>(bytes_, at_, limit);
    return at == at_ ? kNone : at;  // at_: no delimiter before the limit
  }

  // The chunk at at_, which lies wholly before the limit: passed (kNone), or where the reads
  // stop in it.
  std::size_t passChunk(std::size_t limit) {
    const char* p = bytes_ + at_;
    const uint64_t delimiters = delimiterMask<Simd>(p);
    if (inQuote_ || anyOf<Simd, '"'>(p)) {
      const uint64_t quotes = equalMask<Simd>(p, '"');
      if (const uint64_t outside = quotedChunk(p, delimiters, quotes); outside != kNotPassed) {
        return passed(outside);
      }
      if (inQuote_) return stopAtOpenQuote();
      // Its quotes are not the quoted fields' own: the plain fields up to one that opens a field.
      if (const std::size_t stop = plainStop(p, 0, kChunkBytes, delimiters, limit, quotes);
          stop != kNone) {
        return stop;
      }
    } else if (delimiters == 0 || !delimiterBefore_) {
      if (const std::size_t stop = plainStop(p, 0, kChunkBytes, delimiters, limit, 0);
          stop != kNone) {
        return stop;
      }
    }
    return passed(delimiters);
  }

  // The last chunk, with the byte at the limit (the chunks before lie wholly before it): what
  // lies behind the limit is of no class. With 64 readable bytes up to the limit, those 64 bytes
  // are classified in place and their masks shifted so that bit 0 stands for at_; else the bytes
  // from at_ are copied in front of fillers of no class.
  std::size_t lastChunk(std::size_t limit) {
    if (inQuote_) return stopAtOpenQuote();
    const std::size_t count = limit + 1 - at_;
    if (limit + 1 >= kChunkBytes) {
      return lastBytes(bytes_ + limit + 1 - kChunkBytes, kChunkBytes - count, count, limit);
    }
    char window[kChunkBytes];
    __builtin_memcpy(window, bytes_ + at_, count);
    __builtin_memset(window + count, 'x', kChunkBytes - count);
    return lastBytes(window, 0, count, limit);
  }

  // lastChunk over the 64 bytes at p, whose byte `shift` is the one at at_ and whose bytes behind
  // the `count` from there are of no class.
  [[gnu::always_inline]] std::size_t lastBytes(const char* p, std::size_t shift, std::size_t count,
                                               std::size_t limit) {
    const uint64_t delimiters = delimiterMask<Simd>(p) >> shift;
    const uint64_t quotes = equalMask<Simd>(p, '"') >> shift;
    const std::size_t stop = plainStop(p, shift, count, delimiters, limit, quotes);
    if (stop != kNone) return stop;
    const std::size_t at = readPositionBefore(limit, delimiters);
    // A quoted field of a chunk passed before may open the last field and close before the limit.
    if (quotedPassed_ && leftOver_ == kNone) leftOver_ = opensWithQuote(bytes_, at, limit);
    return at;
  }

  // The chunk at at_ (p) as fields some of which are quoted: each double quote either opens a
  // quoted field (as the field's first byte) or closes the one open. The reads then end behind
  // the same delimiters outside the quoted fields as if each quoted field were a plain one: the
  // delimiter step behind a closing quote passes blanks and tabs and then takes a delimiter, or
  // leaves another byte to begin a field that ends at the next delimiter (a double quote there
  // is no field's first byte by the masks, so the chunk is passed only when it pairs with the
  // next one with no delimiter between them, see quotesWithinFields; nor is it passed when that
  // step runs to the chunk's end, where the next chunk's first byte that is neither would open
  // the next field). Gives the delimiters outside the quoted fields when the chunk is passed, else
  // kNotPassed and nothing changes.
  uint64_t quotedChunk(const char* p, uint64_t delimiters, uint64_t quotes) {
    const uint64_t inQuote = Simd::prefixXor(quotes) ^ (inQuote_ ? ~uint64_t{0} : 0);
    const uint64_t opening = quotes & inQuote;
    const uint64_t outside = delimiters & ~inQuote;
    if (outside == kNotPassed) return kNotPassed;
    // A field that begins at the chunk's first byte only adds first bytes before the first
    // delimiter, so the bytes before the chunk are looked at only when an opening quote is left.
    const uint64_t blanks = equalMask<Simd>(p, ' ');
    if (uint64_t inner = opening & ~firstBytes(blanks, outside << 1); inner != 0) {
      if (!inQuote_ && opensField(bytes_, start_, at_)) {
        inner = opening & ~firstBytes(blanks, outside << 1 | 1);
      }
      if (!quotesWithinFields(inQuote, inner, delimiters)) return kNotPassed;
    }
    const bool openAtEnd = (inQuote >> 63) != 0;
    if (quotes != 0 && !openAtEnd && onlyBlanksAndTabsBehind(p, highestBit(quotes))) {
      return kNotPassed;
    }
    if (!delimiterBefore_) {
      const std::size_t first = outside != 0 ? at_ + lowestBit(outside) : at_ + kChunkBytes;
      if (first - runStart() >= kMaxFieldLength) return kNotPassed;
    }
    if (opening != 0) openQuote_ = at_ + highestBit(opening);
    inQuote_ = openAtEnd;
    quotedPassed_ = true;
    return outside;
  }

  // True when the double quotes `inner` that open no field by the masks (no first byte) each
  // pair with the next double quote in the chunk with no delimiter between them. Such a pair
  // lies within one field: either both quotes are ordinary bytes of it, or the first opens a
  // quoted field right behind a closing quote and the second closes it. Either way the
  // delimiters outside the quoted fields are the ones the masks give. `inQuote` is I; each of
  // its runs begins at an opening quote, so adding a run's first bit clears the run.
  static bool quotesWithinFields(uint64_t inQuote, uint64_t inner, uint64_t delimiters) {
    const uint64_t pairs = inQuote & ~(inQuote + inner);
    return (pairs & delimiters) == 0 && (pairs >> 63) == 0;
  }

  // F for the blanks B and the starts S (see the top of this file).
  static uint64_t firstBytes(uint64_t blanks, uint64_t starts) {
    return ((blanks + (starts & blanks)) | starts) & ~blanks;
  }

  // Where the plain fields of the chunk at at_ (`count` bytes, from byte `shift` of the 64 at p;
  // `delimiters` and `quotes` its D and Q) stop: before the delimiter behind a long run, or
  // before a double quote that opens a field, as the reads stand there; kNone when they pass the
  // chunk.
  [[gnu::always_inline]] std::size_t plainStop(const char* p, std::size_t shift, std::size_t count,
                                               uint64_t delimiters, std::size_t limit,
                                               uint64_t quotes) {
    std::size_t stop = longRunStop(count, delimiters);
    if (quotes != 0 && stop != 0) {
      const uint64_t starts = delimiters << 1 | (opensField(bytes_, start_, at_) ? 1 : 0);
      const uint64_t quoted = firstBytes(equalMask<Simd>(p, ' ') >> shift, starts) & quotes;
      if (quoted != 0 && lowestBit(quoted) < stop) {
        stop = lowestBit(quoted);
        leftOver_ = at_ + stop;
      }
    }
    if (stop >= kChunkBytes) return kNone;
    if (leftOver_ == kNone) leftOver_ = kLongRun;
    return readPositionBefore(at_ + stop < limit ? at_ + stop : limit, delimiters);
  }

  // The byte of the chunk where a run between delimiters reaches 255 bytes (the delimiter that
  // ends it, or 0 for a run through the whole chunk), or kChunkBytes. With a delimiter at most
  // 127 bytes before the chunk no run reaches 255 bytes in it.
  std::size_t longRunStop(std::size_t count, uint64_t delimiters) {
    if (delimiterBefore_) return kChunkBytes;
    const std::size_t from = runStart();
    if (delimiters == 0) return at_ + count - from >= kMaxFieldLength ? 0 : kChunkBytes;
    const std::size_t first = at_ + lowestBit(delimiters);
    return first - from >= kMaxFieldLength ? first - at_ : kChunkBytes;
  }

  std::size_t passed(uint64_t delimiters) {
    record(at_, delimiters);
    delimiterBefore_ = delimiters != 0;
    at_ += kChunkBytes;
    return kNone;
  }

  std::size_t stopAtOpenQuote() {
    leftOver_ = openQuote_;
    return readPositionBefore(openQuote_, 0);
  }

  void record(std::size_t at, uint64_t delimiters) {
    if (delimiters == 0) return;
    lastDelimiters_ = delimiters;
    lastDelimitersAt_ = at;
    pendingPair_ = kNone;
  }

  // The last delimiter outside quoted fields before at_, or kNone.
  std::size_t lastDelimiter() {
    if (pendingPair_ != kNone) {
      const std::size_t pair = pendingPair_;
      pendingPair_ = kNone;
      record(pair, delimiterMask<Simd>(bytes_ + pair));
      record(pair + kChunkBytes, delimiterMask<Simd>(bytes_ + pair + kChunkBytes));
    }
    return lastDelimiters_ != 0 ? lastDelimitersAt_ + highestBit(lastDelimiters_) : kNone;
  }

  // The first byte of the run between delimiters that goes on at at_.
  std::size_t runStart() {
    const std::size_t last = lastDelimiter();
    return last != kNone ? last + 1 : start_;
  }

  // Where the reads stand behind the last delimiter before `bound` (bound <= limit): right
  // behind it when the next byte is no delimiter. Else the run of delimiters goes on at the bound
  // (a line end cut by the block's end, or a long run of delimiters): that delimiter, and the
  // run is left to the caller (kRunAtBound). `delimiters` is D of the chunk at at_.
  std::size_t readPositionBefore(std::size_t bound, uint64_t delimiters) {
    const uint64_t below = bound > at_ ? delimiters & lowBits(bound - at_) : 0;
    std::size_t last = below != 0 ? at_ + highestBit(below) : lastDelimiter();
    if (last == kNone) return start_;
    if (!isDelimiter(bytes_[last + 1])) return last + 1;
    leftOver_ = quotedPassed_ ? kRunAtBoundQuoted : kRunAtBound;
    return last;
  }

  const char* bytes_;
  std::size_t start_;
  std::size_t lookBehindFrom_;  // where the two bytes before a chunk tell an opening quote
  std::size_t at_;
  std::size_t pairsFrom_;  // where 128 bytes at a time are tried again
  bool delimiterBefore_ = true;
  bool inQuote_ = false;
  bool quotedPassed_ = false;  // a chunk with quoted fields was passed
  std::size_t openQuote_ = 0;
  std::size_t leftOver_ = kNone;
  uint64_t lastDelimiters_ = 0;  // D & ~I of the last chunk that held one, at lastDelimitersAt_
  std::size_t lastDelimitersAt_ = 0;
  std::size_t pendingPair_ = kNone;  // the last 128 bytes passed whole, delimiters not yet read
};

// Set in what passOn gives when the reads stand there, rather than a walk beginning there.
constexpr std::size_t kFinal = ~(~std::size_t{0} >> 1);  // the top bit: no place reaches it

// The last place up to the bound where a step in the run of delimiters that begins at `first`
// leaves the reads (each place holds a delimiter, the end of an empty field), or kNone when the
// step of `first` is not decided by the bytes up to the bound.
inline std::size_t lastStepInRun(const char* bytes, std::size_t first, std::size_t bound) {
  std::size_t at = kNone;
  for (std::size_t ended = first;;) {
    const char* p = bytes + ended + 1;
    DelimiterStep step(bytes[ended]);
    if (!step.over(p, bytes + bound + 1) || p > bytes + bound) return at;
    at = ended = static_cast<std::size_t>(p - bytes);
  }
}

// Where the reads stand when they come to the delimiter `ended`: behind the fields from `start`
// read one by one by the field rules, up to the one that ends at `ended` (or holds it).
inline std::size_t fieldEndingAt(const char* bytes, std::size_t start, std::size_t ended) {
  for (std::size_t at = start;;) {
    const std::size_t behind = behindField(bytes, at, ended);
    if (behind == kNoPlace) return at;
    at = behind;
  }
}

// True when a read begins at the byte `at` of a run of delimiters whose byte before it lies in
// the run too (the run's first delimiter ends a field, or a read begins there at `start`). No
// step takes a comma, so a read begins at one and behind one; a step that takes a line feed
// takes the line feeds behind it and ends at a carriage return, so a read begins there too,
// unless the line feed before it ends a field (the run's first delimiter, or one where a read
// began), whose step takes it.
inline bool readBeginsInRun(const char* bytes, std::size_t start, std::size_t at) {
  const char before = bytes[at - 1];
  if (bytes[at] == ',') return true;
  if (bytes[at] == '\n') return before == ',';
  if (before != '\n') return true;
  return at - 1 > start && isDelimiter(bytes[at - 2]) && bytes[at - 2] != ',';
}

// Where the reads stand when the run of delimiters through `last` goes on at the bound, last + 1
// (the limit: a line end cut by the block's end, or a long run of delimiters), and a walk from
// `start` reached it. The run holds no double quote, so all of it lies outside quoted fields; its
// first delimiter ends a field (or the read at the start). The steps are made one by one up to
// the bound from the last place where a read begins in the run, told by the bytes before it,
// or else from its first delimiter. When that first step is not decided, the reads stand at the
// field that ends at the run: behind the delimiter before it, or when a chunk of quoted fields
// was passed (`quotedPassed`) and a double quote lies on the way, where the fields read one by
// one from the start leave them (a quoted field may hold delimiters).
inline std::size_t placeInRunAtBound(const char* bytes, std::size_t start, bool quotedPassed,
                                     std::size_t last) {
  std::size_t at = last + 1;
  while (at > start && isDelimiter(bytes[at - 1]) && !readBeginsInRun(bytes, start, at)) --at;
  const bool readBegins = at == start || isDelimiter(bytes[at - 1]);
  if (const std::size_t step = lastStepInRun(bytes, at, last + 1); step != kNone) return step;
  if (readBegins) return at;
  const std::size_t first = at;
  while (at > start && !isDelimiter(bytes[at - 1])) {
    if (quotedPassed && bytes[at - 1] == '"') return fieldEndingAt(bytes, start, first);
    --at;
  }
  return at;
}

// After a walk from `start` to the limit that gave `stop` and left `leftOver` (see
// FieldPass::leftOver): the fields there by the field rules, or the steps through a run of
// delimiters at the limit. Gives where the next walk begins, or with kFinal where the reads stand.
// Not inlined, so that the walk's loop stays small.
[[gnu::noinline]] inline std::size_t passOn(const char* bytes, std::size_t start, std::size_t limit,
                                            std::size_t stop, std::size_t leftOver) {
  if (leftOver == kRunAtBound || leftOver == kRunAtBoundQuoted) {
    return placeInRunAtBound(bytes, start, leftOver == kRunAtBoundQuoted, stop) | kFinal;
  }
  std::size_t at = stop;
  std::size_t behind = leftOver == kLongRun ? behindField(bytes, stop, limit)
                                            : behindQuotedField(bytes, leftOver, limit);
  // Quoted fields in a row, each opening behind the last one's closing quote (and blanks or
  // tabs), which the masks do not pass: read by the rules as well, as a walk costs more.
  while (behind != kNoPlace && behind < limit && !isDelimiter(bytes[behind - 1])) {
    const std::size_t quote = opensWithQuote(bytes, behind, limit);
    if (quote == kNone) break;
    at = behind;
    behind = behindQuotedField(bytes, quote, limit);
  }
  if (behind == kNoPlace) return at | kFinal;
  return behind >= limit ? behind | kFinal : behind;
}

// passFields by the chunk walk, which mostly reaches the limit, and where it does not, passOn,
// and walks behind that. Not inlined, so that a pass told in one go sets up no walk.
template <class Simd>
[[gnu::noinline]] std::size_t walkFields(const char* bytes, std::size_t start, std::size_t limit) {
  // Behind a delimiter (as where a read begins behind a line), the pairs look behind the start.
  bool afterDelimiter = start >= 2 && isDelimiter(bytes[start - 1]);
  std::size_t pairsFrom = start;
  for (;;) {
    FieldPass<Simd> pass(bytes, start, afterDelimiter, pairsFrom > start ? pairsFrom : start);
    const std::size_t stop = pass.run(limit);
    pairsFrom = pass.pairsFrom();
    if (pass.leftOver() == kNone) return stop;
    const std::size_t next = passOn(bytes, start, limit, stop, pass.leftOver());
    if ((next & kFinal) != 0) return next & ~kFinal;
    start = next;
    afterDelimiter = start >= 2 && isDelimiter(bytes[start - 1]);
  }
}

// A read that begins is told by the bytes before it: a quoted field holds at most 255 characters,
// so a delimiter with no double quote in the 255 bytes before it (behind the start) ends a field
// or lies in a delimiter step, whatever came before, and the next read begins right behind it
// unless a delimiter follows it. For the last delimiter before the limit, among the 128 bytes
// that end there, with no double quote from there to the limit either, the field read behind it
// is the first one that does not end before the limit. Gives that place, or kNone. Needs
// limit + 1 >= 128.
template <class Simd>
[[gnu::always_inline]] inline std::size_t behindLastDelimiter(const char* bytes, std::size_t start,
                                                              std::size_t limit) {
  const char* const tail = bytes + limit + 1 - 2 * kChunkBytes;
  // The byte at the limit ends no field before it (bit 63 of the second chunk).
  const uint64_t second = delimiterMask<Simd>(tail + kChunkBytes) & (~uint64_t{0} >> 1);
  const uint64_t first = second != 0 ? 0 : delimiterMask<Simd>(tail);
  if ((first | second) == 0) return kNone;
  const std::size_t last = second != 0 ? limit + 1 - kChunkBytes + highestBit(second)
                                       : limit + 1 - 2 * kChunkBytes + highestBit(first);
  if (last < start || isDelimiter(bytes[last + 1])) return kNone;
  const std::size_t from = last - start > kMaxFieldLength ? last - kMaxFieldLength : start;
  return holdsQuote<Simd>(bytes + from, limit + 1 - from) ? kNone : last + 1;
}

// The fields from `start` to the first one the bytes before the limit do not decide: a short
// plain stretch, or the last delimiter before the limit with no double quote near it, told in one
// go; else the chunk walk.
template <class Simd>
std::size_t passFields(const char* bytes, std::size_t start, std::size_t limit) {
  if (limit - start < 2 * kChunkBytes) {
    if (limit + 1 >= (limit - start < kChunkBytes ? kChunkBytes : 2 * kChunkBytes)) {
      if (const std::size_t at = shortPlainSpan<Simd>(bytes, start, limit); at != kNone) return at;
    }
  } else if (const std::size_t at = behindLastDelimiter<Simd>(bytes, start, limit); at != kNone) {
    return at;
  }
  return walkFields<Simd>(bytes, start, limit);
}

}  // namespace
}  // namespace callstats::bytes

#include "textio/bytes/field_pass.h"

#include <cstring>

#include "textio/bytes/byte_search.h"
#include "textio/bytes/delimiter_step.h"
#include "textio/bytes/field_length.h"

namespace callstats::bytes {

namespace {

// Where the reads stand behind the delimiter step that `ended`, the character at `at` that ended
// the field, begins, when bytes[..limit] decide it and it ends at the limit or before; else
// kNoPlace.
inline std::size_t behindStep(const char* bytes, char ended, std::size_t at, std::size_t limit) {
  const char* p = bytes + at + 1;
  DelimiterStep step(ended);
  if (!step.over(p, bytes + limit + 1) || p > bytes + limit) return kNoPlace;
  return static_cast<std::size_t>(p - bytes);
}

// A field of 255 characters that ends at `cut` (the byte there stays unread), when it ends
// before the limit's byte; else kNoPlace.
std::size_t behindCut(std::size_t cut, std::size_t limit) { return cut < limit ? cut : kNoPlace; }

}  // namespace

std::size_t behindQuotedField(const char* bytes, std::size_t quote, std::size_t limit) {
  if (quote + 1 >= limit) return kNoPlace;
  const std::size_t room = limit - (quote + 1);
  const std::size_t n = room < kMaxFieldLength ? room : kMaxFieldLength;
  // An empty quoted field (as in a run of double quotes) without a call.
  const char* closing = bytes[quote + 1] == '"'
                            ? bytes + quote + 1
                            : static_cast<const char*>(std::memchr(bytes + quote + 1, '"', n));
  if (closing == nullptr) {
    return n == kMaxFieldLength ? behindCut(quote + 1 + kMaxFieldLength, limit) : kNoPlace;
  }
  return behindStep(bytes, '"', static_cast<std::size_t>(closing - bytes), limit);
}

std::size_t behindField(const char* bytes, std::size_t at, std::size_t limit) {
  const std::size_t first =
      static_cast<std::size_t>(firstNonBlank(bytes + at, bytes + limit) - bytes);
  if (first >= limit) return kNoPlace;
  if (bytes[first] == '"') return behindQuotedField(bytes, first, limit);
  const std::size_t room = limit - first;
  const std::size_t n = room < kMaxFieldLength ? room : kMaxFieldLength;
  const std::size_t length = textFieldEnd(bytes + first, n);
  if (length < n) return behindStep(bytes, bytes[first + length], first + length, limit);
  return n == kMaxFieldLength ? behindCut(first + kMaxFieldLength, limit) : kNoPlace;
}

}  // namespace callstats::bytes

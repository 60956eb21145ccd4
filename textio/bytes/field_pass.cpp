#include "textio/bytes/field_pass.h"

#include <cstring>

#include "textio/bytes/delimiter_step.h"
#include "textio/bytes/field_length.h"

namespace callstats::bytes {

std::size_t behindQuotedField(const char* bytes, std::size_t quote, std::size_t limit) {
  if (quote + 1 >= limit) return kNoPlace;
  const std::size_t n =
      limit - (quote + 1) < kMaxFieldLength ? limit - (quote + 1) : kMaxFieldLength;
  const void* closing = std::memchr(bytes + quote + 1, '"', n);
  if (closing == nullptr) return kNoPlace;
  const char* p = static_cast<const char*>(closing) + 1;
  DelimiterStep step('"');
  // The reads stand behind the step; a comma at the limit leaves them behind it.
  if (!step.over(p, bytes + limit + 1) || p > bytes + limit) return kNoPlace;
  return static_cast<std::size_t>(p - bytes);
}

}  // namespace callstats::bytes

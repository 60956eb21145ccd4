// Passing fields in bulk: where the reads of a run of plain and quoted fields leave the read
// position.
//
// From a place where a read begins, the fields are exactly the runs between delimiters (comma,
// carriage return, line feed) as long as no field opens with a double quote (its first byte
// that is not a blank) and no run between delimiters reaches 255 bytes. Reading such fields one
// by one leaves the read position right behind the last delimiter of a run of delimiters, so
// one pass over the bytes that classifies them finds where those reads would leave it. A field
// that opens with a double quote and closes within 255 characters is passed as well: where the
// double quotes pair up as the quoted fields' own, the delimiters outside them end the fields;
// else the quoted field is passed on its own, its delimiter step made byte by byte.
#pragma once

#include <cstddef>

#include "textio/bytes/vector_path.h"

namespace callstats::bytes {

/// `start` is where a read of a field begins in `bytes`, and bytes[start..limit] are readable
/// (limit > start). Gives a place r, start <= r <= limit, where reading the fields from start
/// one by one leaves the read position: each of those fields is plain, or quoted and closed
/// within 255 characters, and ends before r, and its delimiter step is decided by bytes before
/// the limit. Gives `start` when the field there is neither.
inline std::size_t passFields(const char* bytes, std::size_t start, std::size_t limit) {
  return activeKernels().passFields(bytes, start, limit);
}

/// No place: see behindQuotedField.
inline constexpr std::size_t kNoPlace = ~std::size_t{0};

/// Where the reads stand behind the quoted field whose opening quote is at `quote`: the field
/// closes within 255 characters and the delimiter step behind its closing quote ends before
/// `limit` (bytes[..limit] are readable). Else kNoPlace. The step of passFields that passes one
/// quoted field, the same on every path (field_pass.cpp).
std::size_t behindQuotedField(const char* bytes, std::size_t quote, std::size_t limit);

}  // namespace callstats::bytes

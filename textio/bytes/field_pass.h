// Passing fields in bulk: where the reads of a run of fields leave the read position.
//
// From a place where a read begins, the fields are exactly the runs between delimiters (comma,
// carriage return, line feed) as long as no field opens with a double quote (its first byte
// that is not a blank) and no run between delimiters reaches 255 bytes. Reading such fields one
// by one leaves the read position right behind the last delimiter of a run of delimiters, so
// one pass over the bytes that classifies them finds where those reads would leave it. A field
// that opens with a double quote and closes within 255 characters is passed as well: where the
// double quotes pair up as the quoted fields' own, the delimiters outside them end the fields;
// else the quoted field is passed on its own, its delimiter step made byte by byte. So is a
// field the 255 characters cut, and the fields of a run of delimiters that reaches the limit,
// one step after another: the pass goes on to the last field the bytes before the limit decide,
// so that its caller need not ask again before it has read that field.
//
// A quoted field holds at most 255 characters, so what came before a stretch of 255 bytes
// without a double quote decides nothing behind it: a delimiter there ends a field or lies in a
// delimiter step, and a read begins right behind it unless a delimiter follows. When the last
// delimiter before the limit is such a one (and no double quote follows it), the pass gives the
// place behind it without looking at the bytes before that stretch.
#pragma once

#include <cstddef>

#include "textio/bytes/vector_path.h"

namespace callstats::bytes {

/// `start` is where a read of a field begins in `bytes`, and bytes[..limit] are readable
/// (limit > start; the pass also loads bytes before `start`, and the two before it tell whether
/// a field can open with a double quote near it). Gives the place r, start <= r <= limit, where
/// reading the fields from start one by one leaves the read position behind every field that
/// ends before the limit and whose delimiter step bytes[..limit] decide (a field the 255
/// characters cut ends before the limit's byte): the field read at r is the first one that does
/// not.
inline std::size_t passFields(const char* bytes, std::size_t start, std::size_t limit) {
  return activeKernels().passFields(bytes, start, limit);
}

/// No place: see behindField.
inline constexpr std::size_t kNoPlace = ~std::size_t{0};

/// Where the reads stand behind the one field read at `at` (a place where a read begins): the
/// field, plain or quoted, ends before `limit` and bytes[..limit] decide its delimiter step
/// (bytes[..limit] are readable). Else kNoPlace. The step of passFields that passes a field the
/// bulk walk stops at, the same on every path (field_pass.cpp).
std::size_t behindField(const char* bytes, std::size_t at, std::size_t limit);

/// As behindField for the field that opens with the double quote at `quote`.
std::size_t behindQuotedField(const char* bytes, std::size_t quote, std::size_t limit);

}  // namespace callstats::bytes

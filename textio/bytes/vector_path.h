// The vector instructions the byte searches of the file layer use, chosen once per run.
//
// Each path is a table of the same searches: the portable one (eight-byte words, any
// processor), SSE2 (every x86-64), AVX2 and AVX-512BW (each taken when the processor has it and
// the build includes it) and NEON (every 64-bit Arm). The searches are written once
// (vector_searches.h) over a few primitives that each path supplies (vector_chunk.h); the paths
// give the same results and differ only in the number of bytes per step.
#pragma once

#include <cstddef>
#include <cstdint>

namespace callstats::bytes {

/// What scanBlock found in a block: where its readable bytes end and the matches it listed.
struct BlockScan {
  std::size_t length = 0;      // the bytes before the first end byte, or all of them
  std::size_t matches = 0;     // places put into the list
  std::size_t searchedTo = 0;  // every match that begins before this place is in the list
};

enum class VectorPath { kPortable, kSse2, kAvx2, kNeon, kAvx512 };

/// The searches of one path, on raw bytes.
struct VectorKernels {
  /// The offset of the first occurrence of the `m` bytes at `needle` (m >= 2) in the `n` bytes
  /// at `hay`, or `n`.
  std::size_t (*findText)(const char* hay, std::size_t n, const char* needle, std::size_t m);
  /// The index of the first of the `n` bytes at `p` that ends a text field (a comma, a carriage
  /// return or a line feed), or `n`.
  std::size_t (*textFieldEnd)(const char* p, std::size_t n);
  /// As textFieldEnd for a numeric field, which a blank ends as well.
  std::size_t (*numericFieldEnd)(const char* p, std::size_t n);
  /// See passFields (field_pass.h).
  std::size_t (*passFields)(const char* bytes, std::size_t start, std::size_t limit);
  /// One pass over the `n` bytes at `hay`: the length before the first byte `end` (or n), and
  /// in rising order the places before that length where the `m` bytes at `needle` (m >= 2,
  /// `end` not among them) stand wholly, at most `capacity` of them in `matches`: all that
  /// begin before the place it gives as searchedTo. The paths of 32 bytes or more list them as
  /// they look for the end byte, up to the length or a full list; the narrower ones list none
  /// (searchedTo 0).
  BlockScan (*scanBlock)(const char* hay, std::size_t n, char end, const char* needle,
                         std::size_t m, uint32_t* matches, std::size_t capacity);
};

/// The fastest path this processor and this build offer.
VectorPath bestVectorPath();
/// The path in use: the best one, unless forceVectorPath chose another.
VectorPath activeVectorPath();
/// For tests and fuzz targets: use `path` from now on, so that every path can be run on one
/// machine. A path the processor or the build lacks is not taken: gives false and changes
/// nothing.
bool forceVectorPath(VectorPath path);

namespace detail {
/// The table in use. Until the first search it is a table whose entries choose the best path
/// and then search with it, so the pointer needs no constructor to run first.
extern const VectorKernels* activeKernels;
}  // namespace detail

/// The searches of the path in use.
inline const VectorKernels& activeKernels() { return *detail::activeKernels; }

/// The tables of the paths, or nullptr for a path the build leaves out (vector_*.cpp).
const VectorKernels* portableKernels();
const VectorKernels* sse2Kernels();
const VectorKernels* avx2Kernels();
const VectorKernels* neonKernels();
const VectorKernels* avx512Kernels();

}  // namespace callstats::bytes

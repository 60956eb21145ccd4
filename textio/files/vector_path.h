// The vector instructions the byte searches of the file layer use, chosen once per run.
//
// Each path is a table of the same searches: the portable one (eight-byte words, any
// processor), SSE2 (every x86-64) and AVX2 (taken when the processor has it and the build
// includes it). They give the same results; only the number of bytes per step differs.
#pragma once

#include <cstddef>

namespace callstats::bytes {

enum class VectorPath { kPortable, kSse2, kAvx2 };

/// The searches of one path, on raw bytes.
struct VectorKernels {
  /// The offset of the first occurrence of the `m` bytes at `needle` (m >= 2) in the `n` bytes
  /// at `hay`, or `n`.
  std::size_t (*findText)(const char* hay, std::size_t n, const char* needle, std::size_t m);
  /// See plainStretchEnd (plain_stretch.h).
  std::size_t (*plainStretchEnd)(const char* bytes, std::size_t start, std::size_t limit);
};

/// The fastest path this processor and this build offer.
VectorPath bestVectorPath();
/// The path in use: the best one, unless forceVectorPath chose another.
VectorPath activeVectorPath();
/// For tests and fuzz targets: use `path` from now on, so that every path can be run on one
/// machine. A path the processor or the build lacks is not taken: gives false and changes
/// nothing.
bool forceVectorPath(VectorPath path);
/// The searches of the path in use.
const VectorKernels& activeKernels();

/// The tables of the paths, or nullptr for a path the build leaves out (vector_*.cpp).
const VectorKernels* portableKernels();
const VectorKernels* sse2Kernels();
const VectorKernels* avx2Kernels();

}  // namespace callstats::bytes

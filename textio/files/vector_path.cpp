/*
 * Chooses one table of searches to suit the processor and the build, and keeps it in a single
 * record that the queries share. The first use fills the record with the best path that has a
 * table; forceVectorPath overwrites it later.
 */
#include "textio/files/vector_path.h"

namespace callstats::bytes {

namespace {

bool processorHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();  // may be asked before the constructors that would do it have run
  // AVX2 alone is not enough: prefixXor on that path uses a carry-less multiplication, which is
  // the separate pclmul feature.
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("pclmul");
#else
  return false;
#endif
}

const VectorKernels* kernelsFor(VectorPath path) {
  switch (path) {
    case VectorPath::kAvx2:
      return processorHasAvx2() ? avx2Kernels() : nullptr;
    case VectorPath::kSse2:
      return sse2Kernels();
    case VectorPath::kPortable:
      return portableKernels();
  }
  return nullptr;
}

// The path in use; set on first use, changed only by forceVectorPath.
struct Active {
  VectorPath path;
  const VectorKernels* kernels;
};

Active& active() {
  static Active chosen{bestVectorPath(), kernelsFor(bestVectorPath())};
  return chosen;
}

}  // namespace

#if defined(CALLSTATS_NO_AVX2)
const VectorKernels* avx2Kernels() { return nullptr; }
#endif

VectorPath bestVectorPath() {
  if (kernelsFor(VectorPath::kAvx2) != nullptr) return VectorPath::kAvx2;
  if (kernelsFor(VectorPath::kSse2) != nullptr) return VectorPath::kSse2;
  // Needs no test, since portableKernels() gives the address of a constant; so activeKernels() can
  // dereference the chosen table unchecked.
  return VectorPath::kPortable;
}

VectorPath activeVectorPath() { return active().path; }

bool forceVectorPath(VectorPath path) {
  const VectorKernels* kernels = kernelsFor(path);
  if (kernels == nullptr) return false;
  active() = {path, kernels};
  return true;
}

const VectorKernels& activeKernels() { return *active().kernels; }

}  // namespace callstats::bytes

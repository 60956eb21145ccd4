/*
 * Picks one table of search functions for the running processor and publishes it through
 * detail::activeKernels. That pointer starts at a table of forwarding functions, so the first
 * search made through it settles the path, swaps the pointer and repeats the call on the new
 * table. Later searches reach that table directly. Both the automatic choice and a forced one go
 * through forceVectorPath, which keeps the pointer, activePath and chosen in step.
 */
#include "textio/bytes/vector_path.h"

namespace callstats::bytes {

namespace {

bool processorHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();  // may be asked before the constructors that would do it have run
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("pclmul");
#else
  return false;
#endif
}

bool processorHasAvx512() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  // Says AVX-512BW only where the system also saves the mask and 512-bit registers (the
  // runtime asks XGETBV), so the path never faults on a system that leaves them out.
  return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("pclmul");
#else
  return false;
#endif
}

// The processor is asked before the table is fetched, and nullptr stands for either one lacking:
// with AVX2 but no PCLMUL, kAvx2 gives nullptr.
const VectorKernels* kernelsFor(VectorPath path) {
  switch (path) {
    case VectorPath::kAvx512:
      return processorHasAvx512() ? avx512Kernels() : nullptr;
    case VectorPath::kAvx2:
      return processorHasAvx2() ? avx2Kernels() : nullptr;
    case VectorPath::kSse2:
      return sse2Kernels();
    case VectorPath::kNeon:
      return neonKernels();
    case VectorPath::kPortable:
      return portableKernels();
  }
  return nullptr;
}

// Kept apart from activePath, whose starting value kPortable is also a valid choice.
bool chosen = false;
VectorPath activePath = VectorPath::kPortable;

const VectorKernels& chooseBest() {
  // A path forced before the first search has set chosen and is kept.
  if (!chosen) forceVectorPath(bestVectorPath());
  return activeKernels();
}

std::size_t findTextFirst(const char* hay, std::size_t n, const char* needle, std::size_t m) {
  return chooseBest().findText(hay, n, needle, m);
}
std::size_t textFieldEndFirst(const char* p, std::size_t n) {
  return chooseBest().textFieldEnd(p, n);
}
std::size_t numericFieldEndFirst(const char* p, std::size_t n) {
  return chooseBest().numericFieldEnd(p, n);
}
std::size_t passFieldsFirst(const char* bytes, std::size_t start, std::size_t limit) {
  return chooseBest().passFields(bytes, start, limit);
}

BlockScan scanBlockFirst(const char* hay, std::size_t n, char end, const char* needle,
                         std::size_t m, uint32_t* matches, std::size_t capacity) {
  return chooseBest().scanBlock(hay, n, end, needle, m, matches, capacity);
}

// Entries follow the field order of VectorKernels; the two field-end functions share a signature,
// so swapping them would still compile.
constexpr VectorKernels kChooseFirst{findTextFirst, textFieldEndFirst, numericFieldEndFirst,
                                     passFieldsFirst, scanBlockFirst};

}  // namespace

constinit const VectorKernels* detail::activeKernels = &kChooseFirst;

#if defined(CALLSTATS_NO_AVX2)
const VectorKernels* avx2Kernels() { return nullptr; }
#endif
#if defined(CALLSTATS_NO_AVX512)
const VectorKernels* avx512Kernels() { return nullptr; }
#endif

VectorPath bestVectorPath() {
  // Widest first, since a processor may offer several.
  if (kernelsFor(VectorPath::kAvx512) != nullptr) return VectorPath::kAvx512;
  if (kernelsFor(VectorPath::kAvx2) != nullptr) return VectorPath::kAvx2;
  if (kernelsFor(VectorPath::kSse2) != nullptr) return VectorPath::kSse2;
  if (kernelsFor(VectorPath::kNeon) != nullptr) return VectorPath::kNeon;
  return VectorPath::kPortable;
}

VectorPath activeVectorPath() {
  // Without this, activePath would read kPortable before the first search.
  chooseBest();
  return activePath;
}

bool forceVectorPath(VectorPath path) {
  const VectorKernels* kernels = kernelsFor(path);
  if (kernels == nullptr) return false;
  detail::activeKernels = kernels;
  activePath = path;
  chosen = true;
  return true;
}

}  // namespace callstats::bytes

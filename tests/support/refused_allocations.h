// Test helper: replaces the global allocation functions so that a test can make large requests
// fail. Include it in exactly one source file of a test program.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace callstats::testing {

/// While not 0, every allocation of at least this many bytes fails.
inline std::size_t gRefusedSize = 0;

inline void* allocateUnlessRefused(std::size_t size) {
  if (gRefusedSize != 0 && size >= gRefusedSize) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

/// Refuses allocations of `size` bytes or more while it lives.
class RefusedAllocations {
 public:
  explicit RefusedAllocations(std::size_t size) { gRefusedSize = size; }
  ~RefusedAllocations() { gRefusedSize = 0; }
  RefusedAllocations(const RefusedAllocations&) = delete;
  RefusedAllocations& operator=(const RefusedAllocations&) = delete;
};

}  // namespace callstats::testing

// None of these is inlined: the compiler would otherwise see free() take what malloc() gave
// through operator new and delete, and warn of a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (void* p = callstats::testing::allocateUnlessRefused(size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) { return operator new(size); }
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return callstats::testing::allocateUnlessRefused(size);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return callstats::testing::allocateUnlessRefused(size);
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

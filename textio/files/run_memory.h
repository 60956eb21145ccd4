// The memory a run reserves at its start: the text space and the file buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace callstats {

/// Bytes read from the operating system per read-ahead block.
inline constexpr int32_t kReadBlockSize = 64 * 1024;

/// Headroom kept for the run's text values (the longest text and more), taken at start so that
/// a machine without it is refused before the run begins.
inline constexpr std::size_t kTextSpaceSize = 64 * 1024;

/// The reservation made before the run ("Program too big to fit in memory" when it fails). The
/// file buffer is the read-ahead block (kReadBlockSize bytes) lent to the open input file.
class RunMemory {
 public:
  /// Gives `size` bytes, or nullptr when they cannot be had.
  using Allocate = std::function<void*(std::size_t size)>;
  using Release = std::function<void(void*)>;

  /// Memory from std::malloc and std::free.
  RunMemory();
  /// Memory from the given functions (tests make them fail).
  RunMemory(Allocate allocate, Release release);
  ~RunMemory();
  RunMemory(const RunMemory&) = delete;
  RunMemory& operator=(const RunMemory&) = delete;

  /// Takes the text space and the file buffer; false when either cannot be had, and then nothing
  /// is kept. A second call does nothing and gives true.
  bool reserve();
  bool reserved() const { return textSpace_ != nullptr; }

  /// A read-ahead block: the reserved file buffer when it is free, else a new block from the
  /// allocation function; nullptr when none can be had.
  char* takeReadBlock();
  /// Gives back a block that takeReadBlock gave.
  void returnReadBlock(char* block);

 private:
  Allocate allocate_;
  Release release_;
  void* textSpace_ = nullptr;
  char* fileBuffer_ = nullptr;
  bool fileBufferLent_ = false;
};

}  // namespace callstats

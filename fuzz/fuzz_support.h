// What the fuzz targets share: taking settings from the front of an input, choosing the field
// walk's vector path, and failing loudly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "textio/bytes/vector_path.h"

namespace callstats::fuzz {

/// Ends the run with `what` on standard error when `ok` is false: libFuzzer then saves the input.
inline void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

/// The input of one run: settings are taken byte by byte from its front (0 once it is used up),
/// the rest is the data.
class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, std::size_t size)
      : bytes_(reinterpret_cast<const char*>(data), size) {}

  uint8_t take() {
    if (bytes_.empty()) return 0;
    const auto byte = static_cast<uint8_t>(bytes_.front());
    bytes_.remove_prefix(1);
    return byte;
  }
  /// Up to `count` bytes from the front.
  std::string_view take(std::size_t count) {
    const std::string_view part = bytes_.substr(0, count);
    bytes_.remove_prefix(part.size());
    return part;
  }
  std::string_view rest() const { return bytes_; }

 private:
  std::string_view bytes_;
};

/// A read-ahead block size from one byte: 1 to 128 bytes, or a large block up to 64 KiB.
inline std::size_t blockSizeFrom(uint8_t byte) {
  if (byte & 0x80) return std::size_t{64 * 1024} >> (byte & 7);
  return std::size_t{byte} + 1;
}

/// The most bytes one read gives, from one byte: 0 means no limit (whole blocks).
inline std::size_t readChunkFrom(uint8_t byte) {
  return byte == 0 ? static_cast<std::size_t>(-1) : std::size_t{byte};
}

/// Forces the field walk's vector path from one byte (portable, SSE2, AVX2, AVX-512BW); a path
/// the processor lacks leaves the best one in place.
inline void selectVectorPath(uint8_t byte) {
  static constexpr bytes::VectorPath kPaths[] = {bytes::VectorPath::kPortable,
                                                 bytes::VectorPath::kSse2, bytes::VectorPath::kAvx2,
                                                 bytes::VectorPath::kAvx512};
  if (!bytes::forceVectorPath(kPaths[byte % 4])) bytes::forceVectorPath(bytes::bestVectorPath());
}

}  // namespace callstats::fuzz

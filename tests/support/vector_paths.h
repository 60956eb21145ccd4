// Test support: run a test on each vector path of the byte searches (portable, SSE2, AVX2,
// AVX-512BW, NEON); a path this processor or build lacks is skipped.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "textio/bytes/vector_path.h"

namespace callstats::testing {

inline const bytes::VectorPath kEveryVectorPath[] = {
    bytes::VectorPath::kPortable, bytes::VectorPath::kSse2, bytes::VectorPath::kAvx2,
    bytes::VectorPath::kAvx512, bytes::VectorPath::kNeon};

inline std::string vectorPathName(const ::testing::TestParamInfo<bytes::VectorPath>& info) {
  switch (info.param) {
    case bytes::VectorPath::kPortable:
      return "Portable";
    case bytes::VectorPath::kSse2:
      return "Sse2";
    case bytes::VectorPath::kAvx2:
      return "Avx2";
    case bytes::VectorPath::kAvx512:
      return "Avx512";
    case bytes::VectorPath::kNeon:
      return "Neon";
  }
  return "Unknown";
}

}  // namespace callstats::testing

namespace callstats::bytes {

/// How GoogleTest prints a path (in a test's listing and its failures): by its name.
inline void PrintTo(VectorPath path, std::ostream* out) {
  *out << testing::vectorPathName(::testing::TestParamInfo<VectorPath>(path, 0));
}

}  // namespace callstats::bytes

namespace callstats::testing {

/// A fixture whose tests run on the vector path of their parameter and leave the best one in use.
class OnVectorPath : public ::testing::TestWithParam<bytes::VectorPath> {
 protected:
  void SetUp() override {
    if (!bytes::forceVectorPath(GetParam())) GTEST_SKIP() << "path not offered here";
  }
  void TearDown() override { bytes::forceVectorPath(bytes::bestVectorPath()); }
};

}  // namespace callstats::testing

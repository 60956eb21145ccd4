#include "textio/bytes/byte_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/vector_paths.h"

namespace callstats::bytes {
namespace {

// The field-end searches against a byte-by-byte reference, on every vector path, on random bytes
// where the sought ones are frequent, for every length up to a few steps of 64 and at every
// alignment; and the blank skip.
class FieldEndTest : public testing::OnVectorPath {};

TEST_P(FieldEndTest, MatchesAByteLoop) {
  std::mt19937 random(26);
  const char alphabet[] = {',', '\r', '\n', ' ', ' ', 'a', '"', '\t', '\0', '\xff', '\xac'};
  std::string buffer(400, 'x');
  for (int round = 0; round < 3000; ++round) {
    // Few sought bytes in some rounds, so that long stretches without one are searched too.
    const int rarity = 1 + round % 40;
    for (char& c : buffer) {
      c = random() % rarity == 0 ? alphabet[random() % sizeof alphabet] : 'b';
    }
    const std::size_t offset = random() % 16;
    const std::size_t n = random() % (buffer.size() - offset);
    const char* p = buffer.data() + offset;

    std::size_t expectedEnd = 0;
    while (expectedEnd < n && p[expectedEnd] != ',' && p[expectedEnd] != '\r' &&
           p[expectedEnd] != '\n') {
      ++expectedEnd;
    }
    ASSERT_EQ(textFieldEnd(p, n), expectedEnd) << round;

    std::size_t expectedNumericEnd = 0;
    while (expectedNumericEnd < n && p[expectedNumericEnd] != ',' && p[expectedNumericEnd] != ' ' &&
           p[expectedNumericEnd] != '\r' && p[expectedNumericEnd] != '\n') {
      ++expectedNumericEnd;
    }
    ASSERT_EQ(numericFieldEnd(p, n), expectedNumericEnd) << round;

    // Runs of blanks of every length before the first other byte.
    const std::size_t blanks = random() % (n + 1);
    std::fill(buffer.begin() + offset, buffer.begin() + offset + blanks, ' ');
    std::size_t expectedBlank = 0;
    while (expectedBlank < n && p[expectedBlank] == ' ') ++expectedBlank;
    ASSERT_EQ(firstNonBlank(p, p + n) - p, static_cast<std::ptrdiff_t>(expectedBlank)) << round;
  }
}

TEST_P(FieldEndTest, EmptyRange) {
  const char text[] = ",";
  EXPECT_EQ(textFieldEnd(text, 0), 0u);
  EXPECT_EQ(numericFieldEnd(text, 0), 0u);
  EXPECT_EQ(firstNonBlank(text, text), text);
}

INSTANTIATE_TEST_SUITE_P(Paths, FieldEndTest, ::testing::ValuesIn(testing::kEveryVectorPath),
                         testing::vectorPathName);

// findText against std::string_view::find on every vector path: texts made of the needle's own
// letters, so that near misses (first and last byte right, a middle byte wrong) are common, at
// every length.
class FindTextTest : public testing::OnVectorPath {};

TEST_P(FindTextTest, MatchesFind) {
  std::mt19937 random(9);
  const char alphabet[] = {'c', 'a', 'l', 'e', 'd', ' ', 't', 'x'};
  std::string buffer(300, 'x');
  // The marker, and needles of every length around it: the bytes between a candidate's first
  // and last byte are compared in more than one way by their count.
  const std::string_view marker = "called at";
  const std::string_view needles[] = {"ca",         "cal",         "call",        "calle",
                                      "called",     "called ",     "called a",    marker,
                                      "called at ", "called at t", "called at ta"};
  for (int round = 0; round < 3000 * 11; ++round) {
    const std::string_view needle = needles[round % 11];
    // Long stretches without a candidate in some rounds, passed many places at a time.
    const bool sparse = round % 4 == 1;
    for (char& c : buffer)
      c = sparse && random() % 50 != 0 ? 'x' : alphabet[random() % sizeof alphabet];
    // Plant the needle now and then, also at the very end.
    if (round % 3 == 0) {
      const std::size_t at = random() % (buffer.size() - needle.size() + 1);
      buffer.replace(at, needle.size(), needle);
    }
    const std::size_t offset = random() % 16;
    const std::string_view hay(buffer.data() + offset, random() % (buffer.size() - offset + 1));
    const std::size_t expected = std::min(hay.find(needle), hay.size());
    ASSERT_EQ(findText(hay, needle), expected) << round << " " << needle;
  }
  EXPECT_EQ(findText("called a", marker), 8u);  // shorter than the needle
  EXPECT_EQ(findText("xxcalled at", marker), 2u);
  EXPECT_EQ(findText("called_atxcalled at", marker), 10u);  // a near miss in the middle
}

INSTANTIATE_TEST_SUITE_P(Paths, FindTextTest, ::testing::ValuesIn(testing::kEveryVectorPath),
                         testing::vectorPathName);

class ScanBlockTest : public testing::OnVectorPath {};

// What scanBlock must give, by find: the bytes before the first end byte, and the needle's
// places wholly before them, up to `capacity` of them.
BlockScan scannedByFind(std::string_view hay, char end, std::string_view needle,
                        std::vector<uint32_t>& matches, std::size_t capacity) {
  BlockScan scan;
  scan.length = std::min(hay.find(end), hay.size());
  const std::string_view readable = hay.substr(0, scan.length);
  scan.searchedTo = scan.length;
  for (std::size_t at = readable.find(needle); at != std::string_view::npos;
       at = readable.find(needle, at + 1)) {
    if (matches.size() == capacity) {
      scan.searchedTo = at;
      break;
    }
    matches.push_back(static_cast<uint32_t>(at));
  }
  scan.matches = matches.size();
  return scan;
}

TEST_P(ScanBlockTest, FindsTheEndAndTheMatchesBeforeIt) {
  // The paths of 32 bytes or more list the matches; the others only find the end.
  const bool listsMatches = GetParam() == VectorPath::kAvx2 || GetParam() == VectorPath::kAvx512;
  std::mt19937 random(25);
  const char alphabet[] = {'c', 'a', 'l', 'e', 'd', ' ', 't', 'x'};
  const std::string_view needles[] = {"ca", "cal", "called", "called at", "called at ta", "aa"};
  std::string buffer(700, 'x');
  for (int round = 0; round < 6000; ++round) {
    const std::string_view needle = needles[round % std::size(needles)];
    const bool sparse = round % 4 == 1;
    for (char& c : buffer)
      c = sparse && random() % 60 != 0 ? 'x' : alphabet[random() % sizeof alphabet];
    for (int planted = static_cast<int>(random() % 4); planted > 0; --planted) {
      const std::size_t at = random() % (buffer.size() - needle.size() + 1);
      buffer.replace(at, needle.size(), needle);
    }
    // The end byte nowhere, once, or twice; now and then inside a match or right behind one.
    for (int ends = static_cast<int>(random() % 3); ends > 0; --ends) {
      buffer[random() % buffer.size()] = '\x1a';
    }
    const std::size_t offset = random() % 16;
    const std::string_view hay(buffer.data() + offset, random() % (buffer.size() - offset + 1));
    // A small list now and then, so that it fills.
    const std::size_t capacity = round % 5 == 0 ? random() % 4 : 1024;
    std::vector<uint32_t> expected;
    const BlockScan want = scannedByFind(hay, '\x1a', needle, expected, capacity);
    std::vector<uint32_t> matches(capacity + 1, 0xdead);
    const BlockScan got =
        scanBlock(hay.data(), hay.size(), '\x1a', needle, matches.data(), capacity);
    ASSERT_EQ(got.length, want.length) << round;
    ASSERT_EQ(matches[capacity], 0xdeadu) << round;  // nothing written behind the list
    if (!listsMatches) {
      ASSERT_EQ(got.searchedTo, 0u) << round;
      ASSERT_EQ(got.matches, 0u) << round;
      continue;
    }
    ASSERT_EQ(got.searchedTo, want.searchedTo) << round;
    ASSERT_EQ(std::vector<uint32_t>(matches.begin(), matches.begin() + got.matches), expected)
        << round << " " << needle;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, ScanBlockTest, ::testing::ValuesIn(testing::kEveryVectorPath),
                         testing::vectorPathName);

TEST(VectorPathTest, BestPathIsInUseAndEveryOfferedPathCanBeForced) {
  EXPECT_EQ(activeVectorPath(), bestVectorPath());
  EXPECT_TRUE(forceVectorPath(VectorPath::kPortable));
  EXPECT_EQ(activeVectorPath(), VectorPath::kPortable);
#if defined(__x86_64__)
  EXPECT_TRUE(forceVectorPath(VectorPath::kSse2));
  EXPECT_EQ(activeVectorPath(), VectorPath::kSse2);
  // AVX2 and AVX-512BW are taken only where the processor has them (and the build includes
  // them), AVX-512BW only beside AVX2; the best path is the widest of them.
  const bool avx2 = forceVectorPath(VectorPath::kAvx2);
  const bool avx512 = forceVectorPath(VectorPath::kAvx512);
  if (!__builtin_cpu_supports("avx2")) {
    EXPECT_FALSE(avx2);
  }
  if (!__builtin_cpu_supports("avx512bw")) {
    EXPECT_FALSE(avx512);
  }
  if (avx512) {
    EXPECT_TRUE(avx2);
  }
  EXPECT_EQ(bestVectorPath(),
            avx512 ? VectorPath::kAvx512 : (avx2 ? VectorPath::kAvx2 : VectorPath::kSse2));
  EXPECT_FALSE(forceVectorPath(VectorPath::kNeon));
#elif defined(__aarch64__)
  // Every 64-bit Arm has NEON, and it is the best path there.
  EXPECT_EQ(bestVectorPath(), VectorPath::kNeon);
  EXPECT_FALSE(forceVectorPath(VectorPath::kSse2));
#else
  EXPECT_EQ(bestVectorPath(), VectorPath::kPortable);
#endif
  forceVectorPath(bestVectorPath());
  EXPECT_EQ(activeVectorPath(), bestVectorPath());
}

}  // namespace
}  // namespace callstats::bytes

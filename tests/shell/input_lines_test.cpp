// callstats-shell's standard input line by line, over reads of every size.
#include "shell/input_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace callstats {
namespace {

// The input a read gives, in pieces of at most `piece` bytes; how often it was read after its
// end.
struct Feed {
  std::string bytes;
  std::size_t piece = 1;
  std::size_t at = 0;
  int readsAfterEnd = 0;
};
Feed* feed = nullptr;

std::size_t readFeed(char* buffer, std::size_t capacity) {
  std::size_t n = std::min({capacity, feed->piece, feed->bytes.size() - feed->at});
  if (n == 0) ++feed->readsAfterEnd;
  feed->bytes.copy(buffer, n, feed->at);
  feed->at += n;
  return n;
}

std::vector<std::string> linesOf(const std::string& bytes, std::size_t piece, Feed& f) {
  f = Feed{bytes, piece};
  feed = &f;
  InputLines input(readFeed);
  std::vector<std::string> lines;
  std::string line;
  while (input.readLine(line)) lines.push_back(line);
  EXPECT_FALSE(input.readLine(line)) << "the end stays the end";
  EXPECT_TRUE(line.empty());
  return lines;
}

TEST(InputLinesTest, LinesEndAtLineFeedsWhateverTheReadsGive) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::string longLine(5000, 'x');  // longer than the buffer
  const Case cases[] = {
      {"", {}},
      {"CLS\nTYPE A.TXT\n", {"CLS", "TYPE A.TXT"}},
      {"CLS\r\nEXIT", {"CLS\r", "EXIT"}},  // the last line without a line feed counts
      {"\n\nA\n", {"", "", "A"}},
      {longLine + "\nB", {longLine, "B"}},
  };
  for (const Case& c : cases) {
    for (std::size_t piece :
         {std::size_t{1}, std::size_t{3}, std::size_t{4096}, std::size_t{9000}}) {
      Feed f;
      EXPECT_EQ(linesOf(c.bytes, piece, f), c.lines) << c.bytes.size() << " bytes, piece " << piece;
      EXPECT_EQ(f.readsAfterEnd, 1) << "read once more after the end, never again";
    }
  }
}

}  // namespace
}  // namespace callstats

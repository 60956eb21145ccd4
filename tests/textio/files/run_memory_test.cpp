#include "textio/files/run_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "textio/files/file_table.h"

namespace callstats {
namespace {

// An allocation seam that gives memory until `budget` requests have been served and records what
// is out.
struct CountingAllocator {
  int budget = 1000;
  std::vector<std::size_t> requested;
  std::set<void*> outstanding;

  RunMemory memory() {
    return RunMemory(
        [this](std::size_t size) -> void* {
          requested.push_back(size);
          if (budget-- <= 0) return nullptr;
          void* p = std::malloc(size);
          outstanding.insert(p);
          return p;
        },
        [this](void* p) {
          outstanding.erase(p);
          std::free(p);
        });
  }
};

TEST(RunMemoryTest, ReservesTheTextSpaceAndTheFileBuffer) {
  CountingAllocator allocator;
  {
    RunMemory memory = allocator.memory();
    EXPECT_FALSE(memory.reserved());
    ASSERT_TRUE(memory.reserve());
    EXPECT_TRUE(memory.reserved());
    EXPECT_EQ(allocator.requested,
              (std::vector<std::size_t>{kTextSpaceSize, std::size_t{kReadBlockSize}}));
    EXPECT_TRUE(memory.reserve());  // a second call takes nothing more
    EXPECT_EQ(allocator.requested.size(), 2u);
    EXPECT_EQ(allocator.outstanding.size(), 2u);
  }
  EXPECT_TRUE(allocator.outstanding.empty());
}

TEST(RunMemoryTest, ReserveFailsAndKeepsNothing) {
  for (int budget : {0, 1}) {  // the text space or the file buffer cannot be had
    CountingAllocator allocator;
    allocator.budget = budget;
    RunMemory memory = allocator.memory();
    EXPECT_FALSE(memory.reserve()) << budget;
    EXPECT_FALSE(memory.reserved()) << budget;
    EXPECT_TRUE(allocator.outstanding.empty()) << budget;
  }
}

TEST(RunMemoryTest, TheFileBufferIsLentOnceAtATime) {
  CountingAllocator allocator;
  RunMemory memory = allocator.memory();
  ASSERT_TRUE(memory.reserve());
  char* first = memory.takeReadBlock();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(allocator.requested.size(), 2u);  // the reserved buffer, nothing new
  char* second = memory.takeReadBlock();      // the buffer is out: a new block
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(allocator.outstanding.size(), 3u);
  memory.returnReadBlock(second);
  EXPECT_EQ(allocator.outstanding.size(), 2u);
  memory.returnReadBlock(first);
  EXPECT_EQ(memory.takeReadBlock(), first);  // given back, lent again
  memory.returnReadBlock(first);
  allocator.budget = 0;
  EXPECT_NE(memory.takeReadBlock(), nullptr);  // the reserved buffer needs no allocation
  EXPECT_EQ(memory.takeReadBlock(), nullptr);  // a further one cannot be had
}

}  // namespace
}  // namespace callstats

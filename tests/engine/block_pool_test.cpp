// The block pool: blocks come back for reuse, large and foreign blocks go to the heap it was given.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "engine/core/BlockPool.h"

namespace sd::testing {
namespace {

int g_taken = 0, g_given = 0;
void* Take(size_t n) {
  ++g_taken;
  return std::malloc(n);
}
void Give(void* p) {
  ++g_given;
  std::free(p);
}

TEST(BlockPool, FreedBlocksAreReusedAndOnlySlabsAndLargeBlocksComeFromTheHeap) {
  if (!BlockPool::kPooling) GTEST_SKIP() << "an address-sanitizer build: every block comes from the heap";
  g_taken = g_given = 0;
  {
    BlockPool pool(Take, Give);
    for (size_t size : {1, 16, 17, 100, 1024}) {
      SCOPED_TRACE(size);
      std::vector<void*> blocks;
      for (int i = 0; i < 50; ++i) blocks.push_back(pool.Get(size));
      EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
      for (void* b : blocks) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 16, 0u);
        std::memset(b, 0xab, size);  // the whole block is the caller's
      }
      const int taken = g_taken;
      for (void* b : blocks) pool.Put(b);
      for (int i = 0; i < 50; ++i) blocks[static_cast<size_t>(i)] = pool.Get(size);
      EXPECT_EQ(g_taken, taken) << "freed blocks came back";
      for (void* b : blocks) pool.Put(b);
    }
    EXPECT_EQ(g_taken, 4) << "one slab a size class (1 and 16 share one)";
    void* large = pool.Get(BlockPool::kLargest + 1);
    EXPECT_EQ(g_taken, 5);
    pool.Put(large);
    EXPECT_EQ(g_given, 1);
    pool.Put(std::malloc(32));  // a block the pool did not make goes back to the heap
    EXPECT_EQ(g_given, 2);
  }
  EXPECT_EQ(g_given, 6) << "the slabs go with the pool";
}

}  // namespace
}  // namespace sd::testing

// The shared allocator and the memory pools.
#include <gtest/gtest.h>
#include <qxshr190.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

TEST(SharedAllocator, IsMallocCompatibleBothWays) {
  void* fromShr = ShrAlloc(64);
  ASSERT_NE(nullptr, fromShr);
  std::memset(fromShr, 0xAB, 64);
  std::free(fromShr);  // another module may free with the C library
  void* fromMalloc = std::malloc(32);
  ShrFree(fromMalloc);
  ShrFree(nullptr);
  void* empty = ShrAlloc(0);
  EXPECT_NE(nullptr, empty);
  ShrFree(empty);
}

TEST(Pool, BlocksAreZeroedAndReallocKeepsContentsAndZeroesTheGrowth) {
  ShrPool* pool = ShrHeapCreate(0);
  ASSERT_NE(nullptr, pool);
  auto* block = static_cast<unsigned char*>(ShrHeapAlloc(pool, 16, 0));
  ASSERT_NE(nullptr, block);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(0, block[i]);
  std::memset(block, 7, 16);
  block = static_cast<unsigned char*>(ShrHeapRealloc(pool, block, 4096));
  ASSERT_NE(nullptr, block);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(7, block[i]);
  for (int i = 16; i < 4096; ++i) ASSERT_EQ(0, block[i]) << i;
  block = static_cast<unsigned char*>(ShrHeapRealloc(pool, block, 4));
  ASSERT_NE(nullptr, block);
  EXPECT_EQ(7, block[3]);
  ShrHeapFree(pool, block);
  ShrHeapDestroy(pool);
}

TEST(Pool, StrDupCopiesAndNullStaysNull) {
  ShrPool* pool = ShrHeapCreate(0);
  LPCWSTR original = u"Grüße 漢字";
  LPWSTR copy = ShrHeapStrDup(pool, original, 0);
  ASSERT_NE(nullptr, copy);
  EXPECT_NE(original, copy);
  EXPECT_EQ(std::u16string(original), copy);
  EXPECT_EQ(nullptr, ShrHeapStrDup(pool, nullptr, 0));
  ShrHeapDestroy(pool);  // frees the copy: the leak checker of the sanitize build proves it
}

TEST(Pool, IgnoresBlocksItDoesNotOwn) {
  ShrPool* first = ShrHeapCreate(0);
  ShrPool* second = ShrHeapCreate(0);
  void* block = ShrHeapAlloc(first, 8, 0);
  ShrHeapFree(second, block);  // not the second pool's: nothing happens
  EXPECT_EQ(nullptr, ShrHeapRealloc(second, block, 16));
  ShrHeapFree(first, block);
  ShrHeapFree(first, block);  // a second free is ignored, not a double free
  ShrHeapDestroy(second);
  ShrHeapDestroy(first);
}

TEST(Pool, NullPoolIsTheProcessPool) {
  void* block = ShrHeapAlloc(nullptr, 10, 0);
  ASSERT_NE(nullptr, block);
  block = ShrHeapRealloc(nullptr, block, 20);
  ASSERT_NE(nullptr, block);
  ShrHeapFree(nullptr, block);
}

TEST(Pool, ThreadsShareOnePool) {
  ShrPool* pool = ShrHeapCreate(0);
  constexpr int kThreads = 4;
  constexpr int kBlocks = 2000;
  std::vector<std::vector<int*>> kept(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kBlocks; ++i) {
        auto* block = static_cast<int*>(ShrHeapAlloc(pool, sizeof(int), 0));
        *block = t * kBlocks + i;
        if (i % 2)
          ShrHeapFree(pool, block);
        else
          kept[t].push_back(block);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<int> values;
  for (int t = 0; t < kThreads; ++t)
    for (int* block : kept[t]) values.insert(*block);
  EXPECT_EQ(size_t{kThreads * kBlocks / 2}, values.size());
  ShrHeapDestroy(pool);
}

TEST(Pool, CleanupsRunOnceWhenThePoolGoesAndCanBeTakenBack) {
  struct Owner {
    ShrPool* pool = nullptr;
    void* block = nullptr;
    int calls = 0;
  };
  // The cleanup still frees a block of the pool: it runs before the blocks go.
  auto cleanup = [](void* data) {
    auto* owner = static_cast<Owner*>(data);
    ++owner->calls;
    ShrHeapFree(owner->pool, owner->block);
  };
  Owner kept, taken;
  ShrPool* pool = ShrHeapCreate(0);
  kept = {pool, ShrHeapAlloc(pool, 8, 0), 0};
  taken = {pool, ShrHeapAlloc(pool, 8, 0), 0};
  ASSERT_TRUE(ShrHeapAtDestroy(pool, cleanup, &kept));
  ASSERT_TRUE(ShrHeapAtDestroy(pool, cleanup, &taken));
  ShrHeapCancelAtDestroy(pool, cleanup, &taken);
  ShrHeapCancelAtDestroy(pool, cleanup, &taken);  // a second time changes nothing
  EXPECT_FALSE(ShrHeapAtDestroy(pool, nullptr, &kept));
  ShrHeapDestroy(pool);
  EXPECT_EQ(1, kept.calls);
  EXPECT_EQ(0, taken.calls);
}

// A block still belongs to the pool while the pool takes it back for a resize.
bool PoolOwns(ShrPool* pool, void*& block) {
  void* resized = ShrHeapRealloc(pool, block, 8);
  if (resized) block = resized;
  return resized != nullptr;
}

TEST(Pool, AMarkReleasesOnlyWhatCameAfterItAndMarksNest) {
  ShrPool* pool = ShrHeapCreate(0);
  void* before = ShrHeapAlloc(pool, 8, 0);
  ULONG_PTR outer = ShrHeapMark(pool);
  void* first = ShrHeapAlloc(pool, 8, 0);
  void* freedEarly = ShrHeapAlloc(pool, 8, 0);
  ShrHeapFree(pool, freedEarly);  // already gone: the release passes it by
  ULONG_PTR inner = ShrHeapMark(pool);
  void* second = ShrHeapAlloc(pool, 8, 0);
  first = ShrHeapRealloc(pool, first, 64);  // a resize keeps the block's place in the order
  ShrHeapReleaseMark(pool, inner);
  EXPECT_FALSE(PoolOwns(pool, second));
  EXPECT_TRUE(PoolOwns(pool, first));
  ShrHeapReleaseMark(pool, outer);
  EXPECT_FALSE(PoolOwns(pool, first));
  EXPECT_TRUE(PoolOwns(pool, before));
  ShrHeapDestroy(pool);
}

// Thousands of blocks, half of them freed and their places taken again: the pool keeps track of every one.
TEST(Pool, ManyBlocksFreedAndAllocatedAgainStayKnown) {
  constexpr int kManyBlocks = 6000;
  ShrPool* pool = ShrHeapCreate(0);
  std::vector<void*> blocks(kManyBlocks);
  for (int i = 0; i < kManyBlocks; ++i) {
    blocks[i] = ShrHeapAlloc(pool, sizeof(int), 0);
    ASSERT_NE(nullptr, blocks[i]);
    *static_cast<int*>(blocks[i]) = i;
  }
  for (int i = 1; i < kManyBlocks; i += 2) ShrHeapFree(pool, blocks[i]);
  for (int i = 1; i < kManyBlocks; i += 2) ShrHeapFree(pool, blocks[i]);  // second frees are ignored
  // The freed ones first: the probe may move a kept block, and an allocator may place it where a freed one was.
  for (int i = 1; i < kManyBlocks; i += 2) ASSERT_FALSE(PoolOwns(pool, blocks[i])) << i;
  for (int i = 0; i < kManyBlocks; i += 2) {
    ASSERT_TRUE(PoolOwns(pool, blocks[i])) << i;
    ASSERT_EQ(i, *static_cast<int*>(blocks[i])) << i;
  }
  std::vector<void*> again(kManyBlocks);
  for (void*& block : again) {
    block = ShrHeapAlloc(pool, 16, 0);
    ASSERT_NE(nullptr, block);
  }
  for (int i = 0; i < kManyBlocks; i += 2) ASSERT_TRUE(PoolOwns(pool, blocks[i])) << i;
  for (void*& block : again) ASSERT_TRUE(PoolOwns(pool, block));
  ShrHeapDestroy(pool);  // frees what is left: the leak checker of the sanitize build proves it
}

// The pool knows its blocks by where they start: a pointer into a live block, at any offset, is not one of
// them, and the block is left as it was.
TEST(Pool, APointerIntoALiveBlockIsNotABlockOfThePool) {
  ShrPool* pool = ShrHeapCreate(0);
  auto* block = static_cast<unsigned char*>(ShrHeapAlloc(pool, 256, 0));
  ASSERT_NE(nullptr, block);
  std::memset(block, 5, 256);
  for (size_t offset : {1, 8, 16, 32, 48, 64, 128, 240}) {
    void* inside = block + offset;
    ShrHeapFree(pool, inside);
    EXPECT_EQ(nullptr, ShrHeapRealloc(pool, inside, 8)) << offset;
  }
  for (int i = 0; i < 256; ++i) ASSERT_EQ(5, block[i]) << i;
  void* kept = block;
  EXPECT_TRUE(PoolOwns(pool, kept));
  ShrHeapDestroy(pool);
}

// Blocks of many sizes side by side, some freed on either side of a mark: the release takes exactly the live
// ones made after it, and the pool's end the rest.
TEST(Pool, AMarkAmongManyNeighbouringBlocksReleasesExactlyTheLaterOnes) {
  constexpr int kBlocks = 3000;
  ShrPool* pool = ShrHeapCreate(0);
  std::vector<void*> blocks(kBlocks);
  ULONG_PTR mark = 0;
  for (int i = 0; i < kBlocks; ++i) {
    if (i == kBlocks / 2) mark = ShrHeapMark(pool);
    blocks[i] = ShrHeapAlloc(pool, 1 + i % 97, 0);
    ASSERT_NE(nullptr, blocks[i]);
  }
  for (int i = 0; i < kBlocks; i += 3) ShrHeapFree(pool, blocks[i]);
  ShrHeapReleaseMark(pool, mark);
  // The released ones first, as above.
  auto kept = [](int i) { return i < kBlocks / 2 && i % 3 != 0; };
  for (int i = 0; i < kBlocks; ++i) {
    if (!kept(i)) {
      ASSERT_FALSE(PoolOwns(pool, blocks[i])) << i;
    }
  }
  for (int i = 0; i < kBlocks; ++i) {
    if (kept(i)) {
      ASSERT_TRUE(PoolOwns(pool, blocks[i])) << i;
    }
  }
  ShrHeapDestroy(pool);  // frees what is left: the leak checker of the sanitize build proves it
}

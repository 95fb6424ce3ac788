// The process heap keeps what a process frees, so a pane emptied and filled again reuses its pages.
#include <malloc.h>

#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "win/memory.h"

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QX_SANITIZER_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QX_SANITIZER_HEAP 1
#endif

constexpr size_t kMegabyte = size_t{1} << 20;

size_t FreeHeapBytes() { return mallinfo2().fordblks; }

// The sanitizers bring their own allocator, whose policy is theirs.
#ifdef QX_SANITIZER_HEAP
#define SKIP_UNDER_SANITIZER() GTEST_SKIP() << "the sanitizer's allocator replaces the process heap"
#else
#define SKIP_UNDER_SANITIZER() (void)0
#endif

TEST(ProcessHeapTest, FreedBlocksStayWithTheProcess) {
  SKIP_UNDER_SANITIZER();
  struct Case {
    const char* what;
    size_t blockBytes;
    size_t blocks;
  };
  // Rows that malloc's defaults give back from the heap's top once freed, and a table they map afresh.
  const Case cases[] = {{"4,000 rows of 4 KB", 4096, 4000}, {"one 24 MB table", 24 * kMegabyte, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<void*> taken;
    for (size_t i = 0; i < c.blocks; ++i) {
      void* block = LocalAlloc(LMEM_FIXED, c.blockBytes);
      ASSERT_NE(block, nullptr);
      std::memset(block, 0x5a, c.blockBytes);
      taken.push_back(block);
    }
    const size_t freeBefore = FreeHeapBytes();
    // Freed in reverse, so the space ends at the heap's top, where the defaults would cut it off.
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) LocalFree(*it);
    EXPECT_GE(FreeHeapBytes(), freeBefore + c.blockBytes * c.blocks * 9 / 10);
  }
}

}  // namespace

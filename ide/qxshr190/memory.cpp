// memory.cpp - the shared allocator and the memory pools.
#include "qxshr190/memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>
#include <utility>
#include <vector>

// Each pool block starts with a header that keeps its size. The pool knows its live blocks, so it frees
// what is left when it goes and ignores anything it does not own: a second free, or another pool's block.
struct alignas(16) BlockHeader {
  SIZE_T size;
  ULONG_PTR serial;  // allocation order within the pool, for ShrHeapReleaseMark
};

struct ShrPool {
  std::mutex mutex;
  std::unordered_set<BlockHeader*> blocks;
  std::vector<std::pair<void (*)(void*), void*>> cleanups;
  ULONG_PTR nextSerial = 1;
};

namespace {

ShrPool* ProcessPool() {
  static ShrPool* pool = new ShrPool;  // never destroyed: blocks may still be freed during exit
  return pool;
}

ShrPool* Resolve(ShrPool* pool) { return pool ? pool : ProcessPool(); }

BlockHeader* HeaderOf(void* block) { return static_cast<BlockHeader*>(block) - 1; }

bool SizeFits(SIZE_T size) { return size <= SIZE_MAX - sizeof(BlockHeader); }

}  // namespace

SHRAPI void* ShrAlloc(SIZE_T size) { return std::malloc(size ? size : 1); }

SHRAPI void ShrFree(void* block) { std::free(block); }

SHRAPI ShrPool* ShrHeapCreate(DWORD) { return new (std::nothrow) ShrPool; }

SHRAPI void ShrHeapDestroy(ShrPool* pool) {
  if (!pool || pool == ProcessPool()) return;
  // A cleanup may still free blocks of the pool, so each runs before the blocks go.
  auto cleanups = std::move(pool->cleanups);
  for (auto [cleanup, data] : cleanups) cleanup(data);
  for (BlockHeader* header : pool->blocks) std::free(header);
  delete pool;
}

SHRAPI void* ShrHeapAlloc(ShrPool* pool, SIZE_T size, DWORD) {
  pool = Resolve(pool);
  if (!SizeFits(size)) return nullptr;
  auto* header = static_cast<BlockHeader*>(std::calloc(1, sizeof(BlockHeader) + size));
  if (!header) return nullptr;
  header->size = size;
  try {
    std::lock_guard lock(pool->mutex);
    header->serial = pool->nextSerial++;
    pool->blocks.insert(header);
  } catch (const std::bad_alloc&) {
    std::free(header);
    return nullptr;
  }
  return header + 1;
}

SHRAPI void ShrHeapFree(ShrPool* pool, void* block) {
  if (!block) return;
  pool = Resolve(pool);
  std::lock_guard lock(pool->mutex);
  if (pool->blocks.erase(HeaderOf(block))) std::free(HeaderOf(block));
}

SHRAPI void* ShrHeapRealloc(ShrPool* pool, void* block, SIZE_T size) {
  if (!block) return ShrHeapAlloc(pool, size, 0);
  pool = Resolve(pool);
  if (!SizeFits(size)) return nullptr;
  std::lock_guard lock(pool->mutex);
  auto found = pool->blocks.find(HeaderOf(block));
  if (found == pool->blocks.end()) return nullptr;
  BlockHeader* header = *found;
  SIZE_T oldSize = header->size;
  auto* moved = static_cast<BlockHeader*>(std::realloc(header, sizeof(BlockHeader) + size));
  if (!moved) return nullptr;
  if (size > oldSize) std::memset(reinterpret_cast<char*>(moved + 1) + oldSize, 0, size - oldSize);
  moved->size = size;
  // Reusing the set's node cannot fail: nothing is allocated and the count does not change.
  auto node = pool->blocks.extract(found);
  node.value() = moved;
  pool->blocks.insert(std::move(node));
  return moved + 1;
}

SHRAPI BOOL ShrHeapAtDestroy(ShrPool* pool, void (*cleanup)(void*), void* data) {
  if (!cleanup) return FALSE;
  pool = Resolve(pool);
  std::lock_guard lock(pool->mutex);
  try {
    pool->cleanups.emplace_back(cleanup, data);
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
  return TRUE;
}

SHRAPI void ShrHeapCancelAtDestroy(ShrPool* pool, void (*cleanup)(void*), void* data) {
  pool = Resolve(pool);
  std::lock_guard lock(pool->mutex);
  auto& cleanups = pool->cleanups;
  for (auto at = cleanups.begin(); at != cleanups.end(); ++at) {
    if (at->first == cleanup && at->second == data) {
      cleanups.erase(at);
      return;
    }
  }
}

SHRAPI LPWSTR ShrHeapStrDup(ShrPool* pool, LPCWSTR text, DWORD) {
  if (!text) return nullptr;
  SIZE_T length = std::char_traits<char16_t>::length(text);
  auto* copy = static_cast<LPWSTR>(ShrHeapAlloc(pool, (length + 1) * sizeof(WCHAR), 0));
  if (copy) std::memcpy(copy, text, length * sizeof(WCHAR));
  return copy;
}

SHRAPI ULONG_PTR ShrHeapMark(ShrPool* pool) {
  pool = Resolve(pool);
  std::lock_guard lock(pool->mutex);
  return pool->nextSerial;
}

SHRAPI void ShrHeapReleaseMark(ShrPool* pool, ULONG_PTR mark) {
  pool = Resolve(pool);
  std::lock_guard lock(pool->mutex);
  for (auto at = pool->blocks.begin(); at != pool->blocks.end();) {
    if ((*at)->serial >= mark) {
      std::free(*at);
      at = pool->blocks.erase(at);
    } else {
      ++at;
    }
  }
}

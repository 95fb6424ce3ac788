// memory.cpp - the shared allocator and the memory pools.
#include "qxshr190/memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Each pool block starts with a header that keeps its size. The pool knows its live blocks, so it frees
// what is left when it goes and ignores anything it does not own: a second free, or another pool's block.
struct alignas(16) BlockHeader {
  SIZE_T size;
  ULONG_PTR serial;  // allocation order within the pool, for ShrHeapReleaseMark
};

namespace {

// The live blocks of a pool, by address. A slot stands for one kilobyte of addresses in which the pool has
// blocks, with a bit for each 16-byte place a header may start at: blocks allocated one after another share a
// slot, so an alloc or free mostly touches a line that is already in the cache, and the table is a fraction
// of one with a slot per block. Open addressing over one array: keeping a block costs no allocation of its
// own. The blocks themselves are never read to decide whether they are the pool's: a freed block is gone.
class BlockSet {
 public:
  bool contains(BlockHeader* header) const {
    const uintptr_t address = reinterpret_cast<uintptr_t>(header);
    if (m_slots.empty() || !Placed(address)) return false;
    const Slot& slot = m_slots[Find(RegionOf(address))];
    return slot.region == RegionOf(address) && (slot.bits & BitOf(address)) != 0;
  }
  // Room for one more region, so that the next insert cannot fail; throws std::bad_alloc.
  void Reserve() {
    if ((m_used + 1) * 4 > m_slots.size() * 3) Rehash(std::max<size_t>(16, NextPower((m_size + 1) * 2)));
  }
  void insert(BlockHeader* header) {
    Reserve();
    const uintptr_t address = reinterpret_cast<uintptr_t>(header);
    Slot& slot = m_slots[Find(RegionOf(address))];
    if (slot.region != RegionOf(address)) {
      if (slot.region == kEmpty) ++m_used;  // a slot a removed region left is taken again without counting
      slot = {RegionOf(address), 0};
      ++m_size;
    }
    slot.bits |= BitOf(address);
  }
  bool erase(BlockHeader* header) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(header);
    if (m_slots.empty() || !Placed(address)) return false;
    Slot& slot = m_slots[Find(RegionOf(address))];
    if (slot.region != RegionOf(address) || (slot.bits & BitOf(address)) == 0) return false;
    slot.bits &= ~BitOf(address);
    if (slot.bits == 0) Remove(slot);
    return true;
  }
  // Calls keep(header) for every block; those it answers false for are taken out.
  template <typename F>
  void Filter(F&& keep) {
    for (Slot& slot : m_slots) {
      if (slot.region < kFirstRegion) continue;
      for (uint64_t places = slot.bits; places != 0; places &= places - 1) {
        const uintptr_t address = slot.region * kRegionBytes + __builtin_ctzll(places) * kPlaceBytes;
        if (!keep(reinterpret_cast<BlockHeader*>(address))) slot.bits &= ~BitOf(address);
      }
      if (slot.bits == 0) Remove(slot);
    }
  }

 private:
  struct Slot {
    uintptr_t region;  // address / kRegionBytes, or kEmpty / kRemoved: no block lies that low
    uint64_t bits;     // the places of the region where a block starts
  };
  static constexpr uintptr_t kPlaceBytes = alignof(BlockHeader);
  static constexpr uintptr_t kRegionBytes = kPlaceBytes * 64;
  static constexpr uintptr_t kEmpty = 0;
  static constexpr uintptr_t kRemoved = 1;
  static constexpr uintptr_t kFirstRegion = 2;
  static_assert(alignof(std::max_align_t) >= kPlaceBytes, "malloc places every header at a place");

  static uintptr_t RegionOf(uintptr_t address) { return address / kRegionBytes; }
  static uint64_t BitOf(uintptr_t address) { return uint64_t{1} << (address / kPlaceBytes % 64); }
  // Where a header of ours can be; anything else (say, a pointer into a block) is not looked up.
  static bool Placed(uintptr_t address) { return address % kPlaceBytes == 0 && RegionOf(address) >= kFirstRegion; }
  void Remove(Slot& slot) {
    slot.region = kRemoved;
    --m_size;
  }
  static size_t NextPower(size_t n) {
    size_t power = 1;
    while (power < n) power <<= 1;
    return power;
  }
  size_t Home(uintptr_t region) const {
    // Fibonacci hashing: the high bits of the product spread neighbouring regions over the table.
    return static_cast<size_t>((uint64_t{region} * 0x9E3779B97F4A7C15ull) >> (64 - __builtin_ctzll(m_slots.size())));
  }
  // The slot that holds the region; else the slot an insert takes (the first removed one on the way, or the
  // empty one that ends the search).
  size_t Find(uintptr_t region) const {
    const size_t mask = m_slots.size() - 1;
    size_t free = SIZE_MAX;
    for (size_t at = Home(region);; at = (at + 1) & mask) {
      const uintptr_t held = m_slots[at].region;
      if (held == region) return at;
      if (held == kEmpty) return free == SIZE_MAX ? at : free;
      if (held == kRemoved && free == SIZE_MAX) free = at;
    }
  }
  void Rehash(size_t capacity) {
    std::vector<Slot> old(capacity, Slot{kEmpty, 0});
    old.swap(m_slots);
    m_used = m_size;
    for (const Slot& slot : old) {
      if (slot.region < kFirstRegion) continue;
      size_t at = Home(slot.region);
      while (m_slots[at].region != kEmpty) at = (at + 1) & (m_slots.size() - 1);
      m_slots[at] = slot;
    }
  }

  std::vector<Slot> m_slots;
  size_t m_size = 0;  // regions that hold blocks
  size_t m_used = 0;  // slots not empty: regions and the marks of removed ones
};

}  // namespace

struct ShrPool {
  std::mutex mutex;
  BlockSet blocks;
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
  pool->blocks.Filter([](BlockHeader* header) {
    std::free(header);
    return false;
  });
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
  BlockHeader* header = HeaderOf(block);
  if (!pool->blocks.contains(header)) return nullptr;
  // The room is made first: once the block has moved, keeping it cannot fail.
  try {
    pool->blocks.Reserve();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  SIZE_T oldSize = header->size;
  // The old address leaves the table before realloc may free it; a failed move puts it back.
  pool->blocks.erase(header);
  auto* moved = static_cast<BlockHeader*>(std::realloc(header, sizeof(BlockHeader) + size));
  if (!moved) {
    pool->blocks.insert(header);
    return nullptr;
  }
  if (size > oldSize) std::memset(reinterpret_cast<char*>(moved + 1) + oldSize, 0, size - oldSize);
  moved->size = size;
  pool->blocks.insert(moved);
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
  pool->blocks.Filter([mark](BlockHeader* header) {
    if (header->serial < mark) return true;
    std::free(header);
    return false;
  });
}

// global_memory.cpp - global memory blocks: fixed ones are their address, movable ones a handle that
// GlobalLock turns into an address. Every block is in one table, so a stale handle is told apart.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "win/error.h"
#include "win/ole.h"

namespace {

// Hands out global memory blocks and tracks them in one mutex-guarded table. A fixed block is
// keyed by its own address, while a movable one gets a made-up number as its handle and a second
// map leads from its current address back to that handle. Reallocation may therefore move the
// bytes of a movable block while its handle stays the same. The two maps must change together
// under the lock, since lookups by handle and by address rely on both.
struct Block {
  BYTE* data = nullptr;  // null for a movable block of no size (a discarded block)
  SIZE_T size = 0;
  UINT flags = 0;
  int locks = 0;
  bool movable = false;
};

struct BlockTable {
  std::mutex mutex;
  std::unordered_map<uintptr_t, Block> blocks;        // by handle
  std::unordered_map<uintptr_t, uintptr_t> handles;  // address of a movable block -> its handle
  uintptr_t nextHandle = 0x30000008;                 // movable handles, apart from heap addresses

  // The caller must hold the mutex and keep it while using the result; the pointer stays good
  // until that entry is erased.
  Block* Find(HGLOBAL handle) {
    auto it = blocks.find(reinterpret_cast<uintptr_t>(handle));
    return it == blocks.end() ? nullptr : &it->second;
  }
};

BlockTable& Table() {
  static auto* table = new BlockTable;
  return *table;
}

BYTE* AllocateBytes(SIZE_T bytes, bool zero) {
  // A request for 0 bytes takes 1, because malloc(0) may return null, which would look like a
  // failure, and a fixed block needs an address of its own as key.
  void* data = zero ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
  return static_cast<BYTE*>(data);
}

Block* FindOrFail(BlockTable& table, HGLOBAL handle) {
  Block* block = table.Find(handle);
  if (!block) SetLastError(ERROR_INVALID_HANDLE);
  return block;
}

}  // namespace

WINBASEAPI HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
  bool movable = (flags & GMEM_MOVEABLE) != 0;
  Block block{nullptr, bytes, flags & ~GMEM_MOVEABLE, 0, movable};
  // A movable block of 0 bytes gets a handle but no memory; GlobalReAlloc can give it some later.
  if (!movable || bytes) {
    block.data = AllocateBytes(bytes, (flags & GMEM_ZEROINIT) != 0);
    if (!block.data) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
  }
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  uintptr_t handle = reinterpret_cast<uintptr_t>(block.data);
  if (movable) {
    handle = table.nextHandle;
    // Numbers only go up, 0x30000008 then 0x30000010, so a freed movable handle is not handed out
    // again by the next allocation.
    table.nextHandle += 8;
    if (block.data) table.handles[reinterpret_cast<uintptr_t>(block.data)] = handle;
  }
  table.blocks[handle] = block;
  return reinterpret_cast<HGLOBAL>(handle);
}

WINBASEAPI LPVOID WINAPI GlobalLock(HGLOBAL memory) {
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  Block* block = FindOrFail(table, memory);
  if (!block) return nullptr;
  if (!block->data) {
    SetLastError(ERROR_DISCARDED);
    return nullptr;
  }
  // The count stops at GMEM_LOCKCOUNT so that it fits the bits GlobalFlags reports it in. Fixed
  // blocks are not counted.
  if (block->movable && block->locks < GMEM_LOCKCOUNT) ++block->locks;
  return block->data;
}

WINBASEAPI BOOL WINAPI GlobalUnlock(HGLOBAL memory) {
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  Block* block = FindOrFail(table, memory);
  if (!block) return FALSE;
  if (!block->movable || block->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  // With two locks held, the first unlock returns TRUE and the second FALSE. The error code is
  // cleared for that second case, so a caller can tell "now unlocked" from a failure.
  if (--block->locks > 0) return TRUE;
  SetLastError(NO_ERROR);
  return FALSE;
}

WINBASEAPI SIZE_T WINAPI GlobalSize(HGLOBAL memory) {
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  Block* block = FindOrFail(table, memory);
  return block ? block->size : 0;
}

WINBASEAPI UINT WINAPI GlobalFlags(HGLOBAL memory) {
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  Block* block = FindOrFail(table, memory);
  if (!block) return GMEM_INVALID_HANDLE;
  UINT flags = static_cast<UINT>(block->locks) & GMEM_LOCKCOUNT;
  if (block->flags & GMEM_DISCARDABLE) flags |= GMEM_DISCARDABLE;
  if (!block->data) flags |= GMEM_DISCARDED;
  return flags;
}

WINBASEAPI HGLOBAL WINAPI GlobalHandle(LPCVOID address) {
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  auto value = reinterpret_cast<uintptr_t>(address);
  // Only the start address of a block is found, not one inside it. The movable check below keeps a
  // handle number from being accepted as an address.
  if (auto it = table.handles.find(value); it != table.handles.end()) return reinterpret_cast<HGLOBAL>(it->second);
  if (Block* block = table.Find(const_cast<LPVOID>(address)); block && !block->movable)
    return const_cast<LPVOID>(address);
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

WINBASEAPI HGLOBAL WINAPI GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags) {
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  Block* block = FindOrFail(table, memory);
  if (!block) return nullptr;
  // With GMEM_MODIFY the size is ignored and just the discardable flag changes.
  if (flags & GMEM_MODIFY) {
    block->flags = (block->flags & ~GMEM_DISCARDABLE) | (flags & GMEM_DISCARDABLE);
    return memory;
  }
  // A fixed block may move only when the caller allows it; a locked movable block stays where it is.
  bool mayMove = block->movable ? block->locks == 0 : (flags & GMEM_MOVEABLE) != 0;
  SIZE_T old = block->size;
  if (!mayMove && bytes > old) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  BYTE* data = block->data;
  // Shrinking does not call realloc: the bytes stay where they are and a smaller size is recorded.
  // Growing, or giving memory to an empty movable block, goes through realloc, which leaves the
  // old block intact when it fails, so the table is still right on that return.
  if (bytes > old || !data) {
    data = static_cast<BYTE*>(std::realloc(block->data, bytes ? bytes : 1));
    if (!data) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    // Clears only the added tail: growing from 16 to 24 bytes zeroes 8 bytes from offset 16.
    if (flags & GMEM_ZEROINIT) std::memset(data + old, 0, bytes - old);
  }
  // Copied before the table changes, because for a fixed block the erase below destroys the entry
  // that block points to.
  Block moved = *block;
  moved.data = data;
  moved.size = bytes;
  if (block->movable) {
    // Erase comes before insert, since realloc may return the same address and the new mapping
    // must survive.
    table.handles.erase(reinterpret_cast<uintptr_t>(block->data));
    table.handles[reinterpret_cast<uintptr_t>(data)] = reinterpret_cast<uintptr_t>(memory);
    *block = moved;
    return memory;
  }
  // A fixed block's handle is its address, so a move gives it a new key and the caller must go on
  // with the returned value.
  table.blocks.erase(reinterpret_cast<uintptr_t>(memory));
  table.blocks[reinterpret_cast<uintptr_t>(data)] = moved;
  return data;
}

WINBASEAPI HGLOBAL WINAPI GlobalFree(HGLOBAL memory) {
  if (!memory) return nullptr;
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  Block* block = FindOrFail(table, memory);
  // Null means success here; a handle that is not in the table is returned to the caller as the
  // sign of failure.
  if (!block) return memory;
  if (block->movable && block->data) table.handles.erase(reinterpret_cast<uintptr_t>(block->data));
  std::free(block->data);
  table.blocks.erase(reinterpret_cast<uintptr_t>(memory));
  return nullptr;
}

// memory.cpp - the local heap over malloc, and the process heap's policy.
#include "win/memory.h"

#include <malloc.h>

#include <cstdlib>

#include "win/error.h"

namespace {

// Memory a process frees stays with it, as the Windows process heap keeps its committed segments: a pane
// emptied and filled again, a list cleared and re-read, must not hand its pages back to the system and fault
// every one of them in again. malloc's defaults return the top of the heap past 128 KB of free space and map
// every large block afresh, which made the second fill of a large tree several times slower than the first.
constexpr int kKeptFreeBytes = 256 << 20;
// Blocks up to this size come from the heap, so a freed table is reused instead of unmapped.
constexpr int kLargestHeapBlock = 32 << 20;

[[maybe_unused]] const bool kHeapPolicySet = [] {
  mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes);
  mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
  return true;
}();

}  // namespace

WINBASEAPI HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes) {
  // malloc(0) may answer null, which would read as failure.
  void* block = (flags & LMEM_ZEROINIT) ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
  if (!block) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return block;
}

WINBASEAPI HLOCAL WINAPI LocalFree(HLOCAL memory) {
  std::free(memory);
  return nullptr;
}

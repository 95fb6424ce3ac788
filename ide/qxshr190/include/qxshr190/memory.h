// memory.h - the shared allocator and memory pools.
#pragma once

#include <windows.h>

// Entry points of qxshr190.
#define SHRAPI extern "C" __attribute__((visibility("default")))

// malloc-compatible: any module may free with ShrFree what another allocated with ShrAlloc.
SHRAPI void* ShrAlloc(SIZE_T size);
SHRAPI void ShrFree(void* block);

// A pool keeps track of its blocks and frees whatever is left when it is destroyed. Every pool function
// takes a null pool as the process pool, which lives as long as the process. Pools are thread-safe.
struct ShrPool;
SHRAPI ShrPool* ShrHeapCreate(DWORD flags);
SHRAPI void ShrHeapDestroy(ShrPool* pool);
// A zero-filled block of the pool, or null.
SHRAPI void* ShrHeapAlloc(ShrPool* pool, SIZE_T size, DWORD flags);
// Ignores null and blocks that do not belong to the pool.
SHRAPI void ShrHeapFree(ShrPool* pool, void* block);
// Grows or shrinks a block, keeping its contents; a null block allocates. Null on failure, when the old
// block stays valid.
SHRAPI void* ShrHeapRealloc(ShrPool* pool, void* block, SIZE_T size);
// Calls cleanup(data) when the pool is destroyed, before its blocks are freed, so that an owner whose
// record lives in the pool can release what it keeps outside it. The process pool never calls it.
// FALSE when out of memory.
SHRAPI BOOL ShrHeapAtDestroy(ShrPool* pool, void (*cleanup)(void*), void* data);
// Takes back an ShrHeapAtDestroy call with the same cleanup and data; nothing happens when there was none.
SHRAPI void ShrHeapCancelAtDestroy(ShrPool* pool, void (*cleanup)(void*), void* data);
// A temporary allocation group: ShrHeapReleaseMark frees every block of the pool allocated since the mark
// that ShrHeapMark answered and is still live; blocks older than the mark stay. Marks nest.
SHRAPI ULONG_PTR ShrHeapMark(ShrPool* pool);
SHRAPI void ShrHeapReleaseMark(ShrPool* pool, ULONG_PTR mark);
// A copy of the text in the pool; null for a null text.
SHRAPI LPWSTR ShrHeapStrDup(ShrPool* pool, LPCWSTR text, DWORD flags);

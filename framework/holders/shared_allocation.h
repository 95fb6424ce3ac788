// shared_allocation.h - objects of the system live in the IDE's shared allocator, so that their deleting
// destructor gives the block back through ShrFree.
#pragma once

#include <cstddef>

#include <qxshr190/memory.h>

namespace qxlib {

// A base without state: its operators make new and delete of the derived class use ShrAlloc and ShrFree.
// new gives null when the allocator has no block.
struct SharedAllocation {
  static void* operator new(std::size_t size) noexcept { return ShrAlloc(size); }
  static void operator delete(void* block) noexcept { ShrFree(block); }
};

}  // namespace qxlib

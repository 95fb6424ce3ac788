// counted_object.h - the reference count of the framework's objects: one interlocked count for every
// interface the object implements, starting with its creator's reference. The release that brings it to 0
// destroys the object through its deleting destructor, which gives the block back to the shared allocator.
#pragma once

#include <windows.h>

#include <atomic>

#include "framework/holders/shared_allocation.h"

namespace qxlib {

// Primary is the interface whose table holds the deleting destructor; Others are further interfaces whose
// first three operations reach the same count.
template <typename Primary, typename... Others>
class CountedObject : public Primary, public Others..., public SharedAllocation {
 public:
  CountedObject() = default;
  CountedObject(const CountedObject&) = delete;
  CountedObject& operator=(const CountedObject&) = delete;

  ULONG AddRef() override { return static_cast<ULONG>(m_references.fetch_add(1) + 1); }
  ULONG Release() override {
    LONG left = m_references.fetch_sub(1) - 1;
    if (left != 0) return static_cast<ULONG>(left);
    DeletingDestructor(1);
    return 0;
  }
  // The destructor is virtual, so a derived object needs no deleting destructor of its own.
  void DeletingDestructor(UINT flags) override {
    if (flags & 1)
      delete this;
    else
      this->~CountedObject();
  }

 protected:
  virtual ~CountedObject() = default;

 private:
  std::atomic<LONG> m_references{1};
};

}  // namespace qxlib

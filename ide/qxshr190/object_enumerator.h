// object_enumerator.h - an enumerator over a snapshot of object references.
#pragma once

#include <memory>
#include <vector>

#include "ref_counted.h"

namespace shr {

// Objects with one reference each, released when the list goes. A collection and the enumerators made from it
// share one list until the collection changes, rather than each taking a reference on every object.
struct ObjectList {
  ObjectList() = default;
  ObjectList(const ObjectList&) = delete;
  ObjectList& operator=(const ObjectList&) = delete;
  ~ObjectList() {
    // A release is a few instructions on an object anywhere on the heap: each object is fetched well ahead of
    // its own, so that a list of thousands does not wait on each in turn.
    constexpr size_t kFetchedAhead = 16;
    for (size_t i = 0; i < objects.size(); ++i) {
      if (i + kFetchedAhead < objects.size()) {
        const char* ahead = reinterpret_cast<const char*>(objects[i + kFetchedAhead]);
        // The table and the count may lie on two lines.
        __builtin_prefetch(ahead, 1);
        __builtin_prefetch(ahead + 63, 1);
      }
      objects[i]->Release();
    }
  }
  std::vector<IUnknown*> objects;
};

// Takes a reference to every object, so the source may change or go while the enumerator lives.
HRESULT MakeEnumerator(const std::vector<IUnknown*>& objects, IEnumObjects** out);
// Shares the list, which must not change while the enumerator lives.
HRESULT MakeEnumerator(std::shared_ptr<const ObjectList> objects, IEnumObjects** out);

}  // namespace shr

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
    for (IUnknown* object : objects) object->Release();
  }
  std::vector<IUnknown*> objects;
};

// Takes a reference to every object, so the source may change or go while the enumerator lives.
HRESULT MakeEnumerator(const std::vector<IUnknown*>& objects, IEnumObjects** out);
// Shares the list, which must not change while the enumerator lives.
HRESULT MakeEnumerator(std::shared_ptr<const ObjectList> objects, IEnumObjects** out);

}  // namespace shr

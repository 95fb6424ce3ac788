// object_enumerator.h - an enumerator over a snapshot of object references.
#pragma once

#include <vector>

#include "ref_counted.h"

namespace shr {

// Takes a reference to every object, so the source may change or go while the enumerator lives.
HRESULT MakeEnumerator(const std::vector<IUnknown*>& objects, IEnumObjects** out);

}  // namespace shr

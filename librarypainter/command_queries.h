// command_queries.h - an interface of an object, as the build, workspace, project and deploy commands ask them.
#pragma once

#include "framework/holders/interface_ptr.h"

namespace qxlib {

// The object's interface of that identifier, referenced; empty when it has none.
template <typename T>
InterfacePtr<T> QueryAs(IUnknown* object, REFIID id) {
  T* found = nullptr;
  if (!object || FAILED(object->QueryInterface(id, reinterpret_cast<void**>(&found)))) found = nullptr;
  return InterfacePtr<T>::Adopt(found);
}

}  // namespace qxlib

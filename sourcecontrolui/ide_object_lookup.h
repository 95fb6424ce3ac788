// ide_object_lookup.h - an object the IDE hands out by identifier, asked of the object the engine passes:
// that object answers it itself, or as a service of its container.
#pragma once

#include <ide_services.h>

#include "framework/holders/interface_ptr.h"
#include "framework/utilities/service_query.h"

namespace SourceControlNS {

template <typename T>
InterfacePtr<T> LookUpIdeObject(IUnknown* owner, REFIID id) {
  if (!owner) return {};
  T* found = nullptr;
  if (SUCCEEDED(owner->QueryInterface(id, reinterpret_cast<void**>(&found))) && found)
    return InterfacePtr<T>::Adopt(found);
  InterfacePtr<IQX_ServiceContainer> services;
  if (FAILED(owner->QueryInterface(IID_IQX_ServiceContainer, reinterpret_cast<void**>(services.Out()))) || !services)
    return {};
  return qxlib::QueryServiceAs<T>(services.Get(), id);
}

}  // namespace SourceControlNS

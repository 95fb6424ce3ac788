// service_query.h - asking a service container for the IDE's services.
#pragma once

#include <qxshr190/services.h>
#include <qxsys190/context.h>

#include "framework/holders/interface_ptr.h"

namespace qxlib {

// The service registered under the identifier, seen as T (the interface the service is registered with);
// empty when the container is null or has none.
template <typename T>
InterfacePtr<T> QueryServiceAs(IQX_ServiceContainer* services, REFGUID service) {
  T* found = nullptr;
  if (services && FAILED(services->QueryService(service, reinterpret_cast<void**>(&found)))) found = nullptr;
  return InterfacePtr<T>::Adopt(found);
}

// The IDE context record the container answers; a plain record, not referenced. Null when there is none.
IdeContext* IdeContextOf(IQX_ServiceContainer* services);

}  // namespace qxlib

// service_query.cpp - the IDE context record through a service container.
#include "framework/utilities/service_query.h"

#include <ide_objects.h>

namespace qxlib {

IdeContext* IdeContextOf(IQX_ServiceContainer* services) {
  void* context = nullptr;
  if (!services || FAILED(services->QueryService(IID_IQX_IdeContext, &context))) return nullptr;
  return static_cast<IdeContext*>(context);
}

}  // namespace qxlib

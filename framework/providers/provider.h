// provider.h - the base of the providers: holds the service container and counts references. A provider
// answers only its provider interface, not even IUnknown.
#pragma once

#include <qxshr190/services.h>

#include "framework/holders/interface_ptr.h"
#include "framework/providers/provider_interfaces.h"
#include "framework/utilities/counted_object.h"

class CUB_Provider : public qxlib::CountedObject<IUB_Provider> {
 public:
  explicit CUB_Provider(IQX_ServiceContainer* services) : m_services(services) {}

  HRESULT QueryInterface(REFIID riid, void** out) override;
  HRESULT Reserved3(void* first, void* second) override;

 protected:
  InterfacePtr<IQX_ServiceContainer> m_services;
};

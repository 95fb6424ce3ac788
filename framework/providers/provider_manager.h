// provider_manager.h - the browsers' single way from a URL to an item: the URL's "service" names, in the
// configuration registry under "Browser", the identifier of its provider; the provider is found in the
// service container, or created there by the function registered as its "CreateFunc". The manager keeps no
// table of its own.
#pragma once

#include <painter_exports.h>
#include <qxshr190/services.h>

#include "framework/holders/interface_ptr.h"
#include "framework/providers/provider_interfaces.h"
#include "framework/utilities/counted_object.h"

class CUB_ProviderManager final : public qxlib::CountedObject<IUB_ProviderManager> {
 public:
  explicit CUB_ProviderManager(IQX_ServiceContainer* services) : m_services(services) {}

  HRESULT QueryInterface(REFIID riid, void** out) override;
  HRESULT Reserved3(void* first, void* second) override;
  // Every failure is returned as it came, with nothing created and *out untouched.
  HRESULT CreateItem(IStringObject* url, IUB_ProviderItem** out) override;

 private:
  InterfacePtr<IQX_ServiceContainer> m_services;
};

// Makes a manager, registers it in the container under IID_IUB_ProviderManager and answers the asked
// interface: PL_CreateProviderManager (painter_exports.h).

// provider.h - the base of the providers: holds the service container and counts references. A provider
// answers only its provider interface, not even IUnknown.
#pragma once

#include <qxshr190/services.h>

#include <atomic>

#include "framework/holders/interface_ptr.h"
#include "framework/holders/shared_allocation.h"
#include "framework/providers/provider_interfaces.h"

class CUB_Provider : public IUB_Provider, public qxlib::SharedAllocation {
 public:
  explicit CUB_Provider(IQX_ServiceContainer* services) : m_services(services) {}
  CUB_Provider(const CUB_Provider&) = delete;
  CUB_Provider& operator=(const CUB_Provider&) = delete;

  HRESULT QueryInterface(REFIID riid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT Reserved3(void* first, void* second) override;
  void DeletingDestructor(UINT flags) override;

 protected:
  virtual ~CUB_Provider() = default;

  InterfacePtr<IQX_ServiceContainer> m_services;

 private:
  std::atomic<LONG> m_references{1};
};

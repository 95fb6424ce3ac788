// provider_manager.cpp - from a URL's service to its provider, and the exported factory of the manager.
#include "framework/providers/provider_manager.h"

#include <ide_config_registry.h>

#include "framework/url/item_url.h"
#include "framework/url/url_parts.h"
#include "framework/utilities/service_query.h"

namespace {

// Turns an item URL into an item in two lookups: the URL's service text gives a provider
// identifier under "Browser", and that identifier leads to a provider object. FindProvider prefers
// one already in the service container and otherwise runs the function stored as "CreateFunc".
// CreateItem then hands the whole URL to that provider, while PL_CreateProviderManager makes the
// manager and registers it in the container.
constexpr WCHAR kBrowserKey[] = u"Browser";
constexpr WCHAR kCreateFunction[] = u"CreateFunc";

// The provider registered under the identifier, or the one its creation function makes (and registers).
HRESULT FindProvider(IQX_ServiceContainer* services, IQX_ConfigurationRegistry* registry, REFGUID id,
                     InterfacePtr<IUB_Provider>& provider) {
  InterfacePtr<IUnknown> running = qxlib::QueryServiceAs<IUnknown>(services, id);
  // A registered service that does not answer IID_IUB_Provider is passed over, and the creation
  // function is tried as if nothing were registered.
  if (running &&
      SUCCEEDED(running->QueryInterface(IID_IUB_Provider, reinterpret_cast<void**>(provider.Out()))) && provider)
    return S_OK;
  FARPROC function = nullptr;
  if (HRESULT result = registry->GetFunctionValue(id, kCreateFunction, &function); FAILED(result)) return result;
  if (!function) return E_FAIL;
  auto create = reinterpret_cast<QX_ProviderCreateFunc>(reinterpret_cast<void (*)()>(function));
  if (HRESULT result = create(services, IID_IUB_Provider, reinterpret_cast<void**>(provider.Out())); FAILED(result))
    return result;
  // Success without an object becomes E_FAIL, so CreateItem can use the provider without checking
  // it for null.
  return provider ? S_OK : E_FAIL;
}

}  // namespace

HRESULT CUB_ProviderManager::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IUB_ProviderManager)) return E_NOINTERFACE;
  *out = static_cast<IUB_ProviderManager*>(this);
  AddRef();
  return S_OK;
}

HRESULT CUB_ProviderManager::Reserved3(void*, void*) { return E_NOTIMPL; }

HRESULT CUB_ProviderManager::CreateItem(IStringObject* url, IUB_ProviderItem** out) {
  if (!url) return E_INVALIDARG;
  if (!out) return E_POINTER;
  InterfacePtr<IQX_ConfigurationRegistry> registry =
      qxlib::QueryServiceAs<IQX_ConfigurationRegistry>(m_services.Get(), IID_IQX_ConfigurationRegistry);
  if (!registry) return E_NOINTERFACE;
  qxlib::ItemUrl parts = qxlib::ItemUrl::Parse(url);
  if (!parts.IsValid()) return parts.Status();
  InterfacePtr<IUnknown> service;
  // Fetched as an object first, so that a failed lookup returns its own error; the text read below
  // can only report null.
  if (HRESULT result = parts.Parts()->Get(qxlib::kUrlService, service.Out()); FAILED(result)) return result;
  LPCWSTR serviceName = parts.GetText(qxlib::kUrlService);
  if (!serviceName) return E_INVALIDARG;  // a "service" that is not text
  GUID providerId;
  if (HRESULT result = registry->GetIdentifierValue(kBrowserKey, serviceName, &providerId); FAILED(result))
    return result;
  InterfacePtr<IUB_Provider> provider;
  if (HRESULT result = FindProvider(m_services.Get(), registry.Get(), providerId, provider); FAILED(result))
    return result;
  return provider->CreateItem(url, out);
}

extern "C" __attribute__((visibility("default"))) HRESULT PL_CreateProviderManager(IQX_ServiceContainer* services,
                                                                                   REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!services) return E_INVALIDARG;
  auto* manager = new CUB_ProviderManager(services);
  if (!manager) return E_OUTOFMEMORY;
  // Registration comes before the interface is asked for, so it takes place even when riid is
  // refused with E_NOINTERFACE.
  services->RegisterService(IID_IUB_ProviderManager, static_cast<IUB_ProviderManager*>(manager));
  HRESULT result = manager->QueryInterface(riid, out);
  // Gives back the reference held since creation; the caller's own comes from QueryInterface.
  manager->Release();
  return result;
}

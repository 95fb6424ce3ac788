// list_exports.cpp - the factory of list browsers that hosts call.
#include "framework/list/list_browser.h"
#include "framework/module_instance.h"

extern "C" __attribute__((visibility("default"))) HRESULT PL_CreateListBrowser(IQX_ServiceContainer* services,
                                                                               REFIID riid, HWND host,
                                                                               LONG withColumns, void** out) {
  if (!out) return E_INVALIDARG;
  // A browser that could not be made leaves nothing behind for the caller.
  *out = nullptr;
  auto* browser = new CUB_ListBrowser(services, qxlib::ModuleInstance(), host, withColumns);
  if (!browser) return E_OUTOFMEMORY;
  HRESULT result = browser->QueryInterface(riid, out);
  if (SUCCEEDED(result) && !browser->CreateControl()) {
    static_cast<IUnknown*>(*out)->Release();
    *out = nullptr;
    result = E_FAIL;
  }
  browser->Release();
  return result;
}

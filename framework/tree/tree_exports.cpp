// tree_exports.cpp - the exports through which hosts make a tree browser and the source-control engine
// has it refresh.
#include <painter_exports.h>

#include "framework/browser/painter_service.h"
#include "framework/module_instance.h"
#include "framework/tree/tree_browser.h"
#include "framework/tree/tree_engine.h"
#include "framework/utilities/service_query.h"

namespace {

// An ordinary painter's trees are not the engine's to refresh.
bool HandsTreeToEngine(IQX_ServiceContainer* services) {
  auto painter = qxlib::QueryServiceAs<IPL_PainterService>(services, qxlib::kPainterService);
  return !painter || painter->GetMode() != qxlib::kPainterOrdinary;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT PL_CreateTreeBrowser(IQX_ServiceContainer* services,
                                                                                REFIID riid, HWND host, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  CUB_TreeBrowser* browser = CUB_TreeBrowser::New(services, qxlib::ModuleInstance(), host);
  if (!browser) return E_OUTOFMEMORY;
  // Nothing is made for a caller that could not hold the browser.
  HRESULT result = browser->QueryInterface(riid, out);
  if (FAILED(result)) {
    browser->Release();
    return result;
  }
  if (!browser->CreateControl()) {
    static_cast<IUnknown*>(*out)->Release();
    *out = nullptr;
    // A window made before the failure holds a reference of its own until it goes.
    if (HWND window = browser->Window()) DestroyWindow(window);
    browser->Release();
    return E_FAIL;
  }
  if (HandsTreeToEngine(services)) browser->HandToEngine();
  browser->Release();
  return result;
}

extern "C" __attribute__((visibility("default"))) HRESULT QX_TreeBrowser_OnNotify(IUnknown* browser) {
  if (!browser) return E_FAIL;
  InterfacePtr<IQX_Subscriber> subscriber;
  if (FAILED(browser->QueryInterface(IID_IQX_Subscriber, reinterpret_cast<void**>(subscriber.Out()))) || !subscriber)
    return E_FAIL;
  return subscriber->OnNotify(qxlib::kEventRefresh, 1, 0);
}

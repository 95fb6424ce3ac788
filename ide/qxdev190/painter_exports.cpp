// painter_exports.cpp - the entry points that host a painter: what the IDE's painter site service makes for it,
// and the line an assembly's reader reports in the output window.
#include <qxdev190.h>
#include <qxhost/painter_sites.h>

#include "guarded.h"

namespace {

// Passes requests for painter objects, and for a line of output, on to services found through an
// IDE context's service provider. The painter requests look the site service up anew on each call,
// from the current context; the output line may come with its own context. No service is kept
// between calls, and one that cannot be had ends in null, 0 or E_FAIL, depending on what the entry
// point returns.
constexpr char16_t kDefaultOutput[] = u"Default";

template <typename T>
platform::ComRef<T> IdeService(IdeContext* context, REFGUID id) {
  void* found = nullptr;
  // A query that succeeds but leaves found null gives an empty reference as well, which is why
  // callers test the reference and get no error code.
  if (!context || !context->serviceProvider || FAILED(context->serviceProvider->QueryService(id, &found)))
    return {};
  return platform::ComRef<T>(static_cast<T*>(found));
}

platform::ComRef<IQX_PainterSiteService> SiteService() {
  return IdeService<IQX_PainterSiteService>(SysGetContext(), IID_IQX_PainterSiteService);
}

IUnknown* NewSite(REFIID kind) {
  auto service = SiteService();
  IUnknown* site = nullptr;
  if (!service || FAILED(service->CreateSite(kind, &site))) return nullptr;
  return site;
}

}  // namespace

DEVAPI IQX_Publisher* DevRegisterSite() {
  auto service = SiteService();
  IQX_Publisher* publisher = nullptr;
  if (!service || FAILED(service->CreatePublisher(&publisher))) return nullptr;
  return publisher;
}

DEVAPI IUnknown* DevRegisterSite2() { return NewSite(IID_IQX_PainterSite2); }

DEVAPI IUnknown* DevRegisterSite3() { return NewSite(IID_IQX_PainterSite3); }

DEVAPI HRESULT DevAttachPainter(IQX_ServiceContainer*, HWND painter, IVS_LayoutManager** manager) {
  if (!manager) return E_POINTER;
  *manager = nullptr;
  auto service = SiteService();
  // E_FAIL stands for a missing service; otherwise the service's own result reaches the caller
  // unchanged.
  return service ? service->CreateLayoutManager(painter, manager) : E_FAIL;
}

DEVAPI HRESULT DevGetPainterInfo(IVS_ViewSite** site) {
  if (!site) return E_POINTER;
  *site = nullptr;
  auto service = SiteService();
  return service ? service->CreateViewSite(site) : E_FAIL;
}

// Writes text as one line to the "Default" output window. The answer is 1 when the line was
// written and 0 for a null text or a failure on the way to the window.
DEVAPI LONG DevGetAssemblyPath(IdeContext* context, LPCWSTR text) {
  if (!text) return 0;
  if (!context) context = SysGetContext();
  auto output = IdeService<IQX_OutputService>(context, IID_IQX_OutputService);
  platform::ComRef<IQX_OutputWindow> window;
  if (!output || FAILED(output->GetWindow(kDefaultOutput, 0, window.Out())) || !window) return 0;
  return SUCCEEDED(window->WriteLine(text)) ? 1 : 0;
}

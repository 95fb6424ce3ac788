// painter_view.cpp - the painter's active view, as the SCC client reaches it.
#include "scc/painter_view.h"

#include <qxshr190/services.h>

#include "framework/browser/browser.h"
#include "framework/holders/interface_ptr.h"

namespace qxlib {

// Walks from the owner to its service container, the painter service and SCC_Painter, then asks
// for the active view; the interfaces are released on return, so the view comes back without a
// reference.
HRESULT ActivePainterView(IUnknown* owner, SCC_PainterView** view) {
  if (!view) return E_POINTER;
  *view = nullptr;
  if (!owner) return E_FAIL;
  InterfacePtr<IQX_ServiceContainer> services;
  HRESULT result = owner->QueryInterface(IID_IQX_ServiceContainer, reinterpret_cast<void**>(services.Out()));
  if (FAILED(result) || !services) return FAILED(result) ? result : E_FAIL;
  InterfacePtr<IUnknown> service;
  result = services->QueryService(kPainterService, reinterpret_cast<void**>(service.Out()));
  // A success without a service is returned as it is, with a null view, while the two
  // QueryInterface steps turn that case into E_FAIL.
  if (FAILED(result) || !service) return result;
  InterfacePtr<SCC_Painter> painter;
  result = service->QueryInterface(IID_SCC_Painter, reinterpret_cast<void**>(painter.Out()));
  if (FAILED(result) || !painter) return FAILED(result) ? result : E_FAIL;
  *view = painter->ActiveSccView();
  return S_OK;
}

}  // namespace qxlib

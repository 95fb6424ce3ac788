// view_factory.h - CPL_ViewFactory: the factory the painter hands its layout manager, which asks it for views
// by kind name.
#pragma once

#include <ide_views.h>
#include <qxshr190/services.h>

#include <atomic>

#include "framework/holders/interface_ptr.h"
#include "framework/holders/shared_allocation.h"

class CPL_LibraryPainter;

class CPL_ViewFactory final : public IVS_ViewFactory, public qxlib::SharedAllocation {
 public:
  CPL_ViewFactory(IQX_ServiceContainer* services, CPL_LibraryPainter* painter);

  HRESULT QueryInterface(REFIID riid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  // "_PL_TVBV_" a tree view, "_PL_LVBV_" a list view, exactly; E_FAIL for any other name.
  HRESULT CreateView(IVS_ViewSite* site, HWND parent, IStringObject* kind, IVS_ViewWindow** view) override;

  static LONG LiveCount();

 private:
  ~CPL_ViewFactory();
  InterfacePtr<IQX_ServiceContainer> m_services;
  CPL_LibraryPainter* m_painter;
  std::atomic<LONG> m_references{1};
};

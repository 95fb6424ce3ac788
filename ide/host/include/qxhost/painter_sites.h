// painter_sites.h - what the IDE gives a painter it hosts, asked of the IDE's service container: a publisher
// of the painter's own for its views, the painter's two site objects, a layout manager for the painter window
// and a site for a view the painter makes without one.
#pragma once

#include <ide_views.h>
#include <ide_services.h>

// {6F7A1C30-2B9E-4C1D-9E58-3A0B7C4D2E61}: the painter site service.
inline constexpr IID IID_IQX_PainterSiteService = {
    0x6F7A1C30, 0x2B9E, 0x4C1D, {0x9E, 0x58, 0x3A, 0x0B, 0x7C, 0x4D, 0x2E, 0x61}};
// The two site objects a painter registers in its own container under these ids.
// {4E8BE2D2-A27B-11D1-BB1D-000086095DDA}
inline constexpr IID IID_IQX_PainterSite2 = {0x4E8BE2D2, 0xA27B, 0x11D1, {0xBB, 0x1D, 0x00, 0x00, 0x86, 0x09, 0x5D, 0xDA}};
// {53E2F182-5115-11D1-9B56-006097558DDF}
inline constexpr IID IID_IQX_PainterSite3 = {
    0x53E2F182, 0x5115, 0x11D1, {0x9B, 0x56, 0x00, 0x60, 0x97, 0x55, 0x8D, 0xDF}};

// Every object it makes is new and referenced for the caller; E_POINTER for a null out, E_OUTOFMEMORY.
struct IQX_PainterSiteService : IUnknown {
  // 3: a publisher without subscribers: the events of one painter reach only its own views.
  virtual HRESULT CreatePublisher(IQX_Publisher** out) = 0;
  // 4: a site object that answers the id (IID_IQX_PainterSite2 or IID_IQX_PainterSite3); E_INVALIDARG for
  // any other id.
  virtual HRESULT CreateSite(REFIID kind, IUnknown** out) = 0;
  // 5: a layout manager whose views are children of the painter window; E_INVALIDARG when it is no window.
  virtual HRESULT CreateLayoutManager(HWND painter, IVS_LayoutManager** out) = 0;
  // 6: a site that stands alone, for a view made without a layout manager.
  virtual HRESULT CreateViewSite(IVS_ViewSite** out) = 0;
};

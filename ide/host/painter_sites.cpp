// painter_sites.cpp - a publisher, site objects, a layout manager and a view site for each painter.
#include "painter_sites.h"

#include <qxhost/host.h>

#include <new>

#include "publisher.h"

namespace qxhost {
namespace {

// A site object of a painter: the painter registers it under its id and asks nothing else of it.
class PainterSite final : public ComObject<IUnknown> {
 public:
  explicit PainterSite(const IID& kind) : m_kind(kind) {}

 protected:
  void* Answer(REFIID riid) override { return IsSameIid(riid, m_kind) ? static_cast<IUnknown*>(this) : nullptr; }

 private:
  IID m_kind;
};

template <typename T>
HRESULT HandOut(T* made, T** out) {
  *out = made;
  return made ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT PainterSiteService::CreatePublisher(IQX_Publisher** out) {
  if (!out) return E_POINTER;
  return HandOut<IQX_Publisher>(new (std::nothrow) Publisher(IID_IQX_Publisher, Delivery::kAnswerWord), out);
}

HRESULT PainterSiteService::CreateSite(REFIID kind, IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsSameIid(kind, IID_IQX_PainterSite2) && !IsSameIid(kind, IID_IQX_PainterSite3)) return E_INVALIDARG;
  return HandOut<IUnknown>(new (std::nothrow) PainterSite(kind), out);
}

HRESULT PainterSiteService::CreateLayoutManager(HWND painter, IVS_LayoutManager** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Without a window the manager would lay the views out in the frame, not in the painter.
  if (!painter || !IsWindow(painter)) return E_INVALIDARG;
  return HandOut(m_host->CreateLayoutManager(painter), out);
}

HRESULT PainterSiteService::CreateViewSite(IVS_ViewSite** out) {
  if (!out) return E_POINTER;
  return HandOut(m_host->CreateViewSite(), out);
}

void* PainterSiteService::Answer(REFIID riid) {
  return IsSameIid(riid, IID_IQX_PainterSiteService) ? static_cast<IQX_PainterSiteService*>(this) : nullptr;
}

}  // namespace qxhost

// painter_sites.h - the painter site service: the objects the IDE makes for each painter it hosts.
#pragma once

#include <qxhost/painter_sites.h>

#include "com_object.h"

namespace qxhost {

class IdeHost;

class PainterSiteService final : public ComObject<IQX_PainterSiteService> {
 public:
  // The host outlives its container's services.
  explicit PainterSiteService(IdeHost* host) : m_host(host) {}
  HRESULT CreatePublisher(IQX_Publisher** out) override;
  HRESULT CreateSite(REFIID kind, IUnknown** out) override;
  HRESULT CreateLayoutManager(HWND painter, IVS_LayoutManager** out) override;
  HRESULT CreateViewSite(IVS_ViewSite** out) override;

 protected:
  void* Answer(REFIID riid) override;

 private:
  IdeHost* m_host;
};

}  // namespace qxhost

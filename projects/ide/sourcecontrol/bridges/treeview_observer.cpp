// treeview_observer.cpp - tells the painter's tree to redraw the source-control states of its items.
#include "bridges/treeview_observer.h"

#include <module_export.h>

#include "bridges/library_binding.h"

namespace SourceControlNS {

CTreeviewStatusObserver::CTreeviewStatusObserver(IUnknown* owner) : m_owner(owner) {
  if (m_owner) m_owner->AddRef();
}

CTreeviewStatusObserver::~CTreeviewStatusObserver() {
  if (m_owner) m_owner->Release();
}

LONG CTreeviewStatusObserver::Notify(const char16_t*, LONG) {
  auto notify = QX_EXPORT(PainterModule(), QX_TreeBrowser_OnNotify);
  if (!notify || !m_owner) return 0;
  return notify(m_owner) >= 0 ? 1 : 0;
}

}  // namespace SourceControlNS

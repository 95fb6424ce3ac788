// view_factory.cpp - the painter's views made by kind name.
#include "librarypainter/view_factory.h"

#include <win/text.h>

#include "framework/module_instance.h"
#include "librarypainter/browser_views.h"
#include "librarypainter/painter_texts.h"

namespace {
// Makes the painter's views on request: the kind name picks the tree or the list browser view, and
// the chosen class gets the stored service container and painter. Factories are reference counted
// and delete themselves on the last Release. The counter here rises in the constructor and falls
// in the destructor, so it tells how many factories are still held.
std::atomic<LONG> g_liveFactories{0};
}  // namespace

CPL_ViewFactory::CPL_ViewFactory(IQX_ServiceContainer* services, CPL_LibraryPainter* painter) : m_painter(painter) {
  m_services.AssignRaw(services);
  ++g_liveFactories;
}

CPL_ViewFactory::~CPL_ViewFactory() { --g_liveFactories; }

LONG CPL_ViewFactory::LiveCount() { return g_liveFactories.load(); }

HRESULT CPL_ViewFactory::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IVS_ViewFactory)) return E_NOINTERFACE;
  *out = static_cast<IVS_ViewFactory*>(this);
  AddRef();
  return S_OK;
}

ULONG CPL_ViewFactory::AddRef() { return static_cast<ULONG>(m_references.fetch_add(1) + 1); }

ULONG CPL_ViewFactory::Release() {
  // fetch_sub returns the count before the subtraction, so one less is what remains. The local
  // copy is what gets returned, because the members are gone after "delete this".
  LONG left = m_references.fetch_sub(1) - 1;
  if (left == 0) {
    m_services.Reset();
    delete this;
  }
  return static_cast<ULONG>(left);
}

HRESULT CPL_ViewFactory::CreateView(IVS_ViewSite* site, HWND parent, IStringObject* kind, IVS_ViewWindow** view) {
  LPCWSTR name = nullptr;
  if (kind) kind->GetBuffer(&name);
  std::u16string_view wanted = text::View(name);
  if (wanted == qxlib::kTreeViewKind)
    return CPL_TreeBrowserView::Create(m_services.Get(), site, parent, m_painter, qxlib::ModuleInstance(), view);
  if (wanted == qxlib::kListViewKind)
    return CPL_ListBrowserView::Create(m_services.Get(), site, parent, m_painter, qxlib::ModuleInstance(), view);
  return E_FAIL;
}

// tree_view.cpp - CPL_TreeBrowserView: the painter's tree pane.
#include <painter_exports.h>
#include <win/text.h>

#include "framework/browser/notification_data.h"
#include "framework/list/list_events.h"
#include "framework/tree/tree_browser.h"
#include "framework/utilities/item_utilities.h"
#include "librarypainter/browser_views.h"
#include "librarypainter/painter.h"
#include "librarypainter/painter_texts.h"
#include "librarypainter/view_support.h"

// The painter learns of the view before FinishCreate makes the window, because creating the window
// already runs OnCreate, which opens the root and can raise events. The painter must not be null.
// The caller receives its own reference through out.
HRESULT CPL_TreeBrowserView::Create(IQX_ServiceContainer* host, IVS_ViewSite* site, HWND parent,
                                    CPL_LibraryPainter* painter, HINSTANCE instance, IVS_ViewWindow** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  auto* view = new CPL_TreeBrowserView(host, site, painter, instance);
  if (!view) return E_OUTOFMEMORY;
  painter->SetTreeView(view);
  painter->AddTreeView();
  return view->FinishCreate(parent, out);
}

CPL_TreeBrowserView::~CPL_TreeBrowserView() {
  // HandOver asks the painter how many views remain, so this view is taken out of the painter's
  // tree views first.
  m_painter->RemoveTreeView(this);
  HandOver(m_painter->GetTreeView() == this);
}

LRESULT CPL_TreeBrowserView::OnCreate(CREATESTRUCTW* create) {
  // The base class subscribes the view and registers the drop target before the browser exists, so
  // event handling has to cope with an empty m_browser.
  CPL_View::OnCreate(create);
  if (FAILED(PL_CreateTreeBrowser(m_host.Get(), IID_IUB_Browser, Window(), reinterpret_cast<void**>(m_browser.Out()))) ||
      !m_browser) {
    m_browser.Reset();
    // Returning 0 lets the window creation go on. The view then lives without a browser, which is
    // why the other methods test m_browser before using it.
    return 0;
  }
  ApplyObjectTypeConfiguration();
  OpenComputerRoot();
  return 0;
}

void CPL_TreeBrowserView::OnDestroy() {
  CPL_View::OnDestroy();
  if (m_browser) {
    HWND window = nullptr;
    m_browser->GetWindow(&window);
    m_browser.Reset();
  }
}

void CPL_TreeBrowserView::Activate() {
  m_painter->SetTreeView(this);
  m_painter->NotifyPainterSite(nullptr, qxlib::kPainterEventFocus, 0);
}

// The bits add up: a view that is both the active view and the current tree view reports 3 | 4 | 8
// = 15, one that is neither reports 3.
HRESULT CPL_TreeBrowserView::GetViewFlags(DWORD* flags) {
  if (!flags) return E_POINTER;
  *flags = 3 | (m_painter->GetActiveView() == this ? 4 : 0) | (m_painter->GetTreeView() == this ? 8 : 0);
  return S_OK;
}

HRESULT CPL_TreeBrowserView::GetViewKind(IStringObject** kind) { return ShrStringCreate(qxlib::kTreeViewKind, kind); }

HRESULT CPL_TreeBrowserView::SaveState(IStringObject** state) {
  if (!state) return E_POINTER;
  *state = nullptr;
  std::u16string text;
  if (FAILED(SaveRootAndSelection(text))) return E_FAIL;
  ShrStringCreate(text.c_str(), state);
  return S_OK;
}

// Reads the bracket groups in order: the first names the root, the second the URL to select. An
// empty state leaves the browser as it is.
HRESULT CPL_TreeBrowserView::LoadState(IStringObject* state) {
  if (!m_browser) return E_FAIL;
  std::u16string text(text::View(StringObjectPtr::Share(state).GetText()));
  if (text.empty()) return S_OK;
  // Notifications stay off while the root and selection are restored, and every path from here
  // must reach the call that turns them on again.
  SetBrowserLong(u"EnableNotifications", 0);
  size_t at = 0;
  std::u16string group;
  if (NextGroup(text, at, group)) {
    OpenStateRoot(group);
    if (NextGroup(text, at, group)) m_browser->SelectURL(StringObjectPtr(group.c_str()).Get(), 0);
  }
  HRESULT result = SetBrowserLong(u"EnableNotifications", 1);
  // The caption normally follows the root-opened event; with notifications off during the restore
  // it is updated directly.
  UpdateCaption();
  return result;
}

void CPL_TreeBrowserView::OnActivation(IUB_ProviderItem* item, LONG event, LONG* answer) {
  // An item may say it has nothing to edit; a double click on a "Workspaces" node is answered as handled.
  StringObjectPtr noEdit;
  // Edit acts on the browser's selection, not on the item passed in, and also runs when the event
  // carried no item. What the property holds is not looked at.
  if (!item || !qxlib::ItemUtilities::GetItemProperty(item, StringObjectPtr(u"NoEditAction"), noEdit))
    EditSelectedEntries(0);
  // Only a double click is answered; Enter on the same node leaves the caller's word as it was.
  if (event == qxlib::kTreeDoubleClick && answer && IsWorkspacesItem(item)) *answer = 1;
}

void CPL_TreeBrowserView::MakeCurrent() { m_painter->SetTreeView(this); }

// Sorts an event in three stages: those both kinds of view share, those that need no item, and the
// tree notifications, whose item is unpacked and checked for having come from this view's browser.
// Every path returns 0, so a result reaches the publisher's caller only through the answer word.
HRESULT CPL_TreeBrowserView::OnNotify(LONG event, LPARAM first, LPARAM second) {
  // The word the publisher's caller reads the answer from, when it gave one.
  auto* answer = reinterpret_cast<LONG*>(second);
  if (OnPainterEvent(event, first)) {
    // Open Workspace passed on by the painter is answered as handled.
    if (event == qxlib::kPainterEventCommand && first && answer &&
        reinterpret_cast<const qxlib::PainterCommand*>(first)->id == qxlib::kCommandOpenWorkspace)
      *answer = 1;
    return 0;
  }
  switch (event) {
    // The argument selects the kind of refresh: 1 and 2 go through RefreshBrowser, 4 refreshes the
    // browser directly, and other values, such as 3, do nothing.
    case qxlib::kPainterEventRefresh:
      if (first == 1 || first == 2) RefreshBrowser();
      if (first == 4 && m_browser) m_browser->Refresh(1);
      return 0;
    // No check of the sender is needed here, since UpdateCaption reads the root of this view's own
    // browser.
    case qxlib::kTreeRootOpened:
      UpdateCaption();
      RefreshMenu();
      return 0;
    // The key is passed on to the painter as a refresh event with argument 1 instead of refreshing
    // this tree alone.
    case qxlib::kTreeRefreshKey:
      m_painter->NotifyPainterSite(nullptr, qxlib::kPainterEventRefresh, 1);
      return 0;
    // Drags begun in this tree, with either button.
    case qxlib::kTreeBeginDrag:
    case qxlib::kTreeBeginRightDrag:
      BeginDragOfItem(first);
      return 0;
    default:
      break;
  }
  if (event != qxlib::kTreeSelectionChanged && event != qxlib::kTreeDoubleClick && event != qxlib::kTreeEnter &&
      event != qxlib::kTreeFocus &&
      event != qxlib::kTreeSetRoot && event != qxlib::kListListed)
    return 0;
  bool own = false;
  // EventItem returns a counted reference; adopting it here releases it on all the returns below.
  InterfacePtr<IUB_ProviderItem> item = InterfacePtr<IUB_ProviderItem>::Adopt(EventItem(first, &own));
  // This event comes from a list, so it is handled before the ownership test, which would drop it.
  // Only the current tree follows the list, by selecting the item's URL.
  if (event == qxlib::kListListed) {
    std::u16string url;
    if (m_painter->GetTreeView() == this && m_browser && qxlib::ReadItemText(item.Get(), u"URL", url))
      m_browser->SelectURL(StringObjectPtr(url.c_str()).Get(), 0);
    return 0;
  }
  // Events of other browsers reach this subscriber too; from here on only those of its own browser
  // count.
  if (!own) return 0;
  switch (event) {
    case qxlib::kTreeSelectionChanged:
      RefreshMenu();
      break;
    case qxlib::kTreeDoubleClick:
    case qxlib::kTreeEnter:
      OnActivation(item.Get(), event, answer);
      break;
    case qxlib::kTreeFocus:
      Activate();
      RefreshMenu();
      break;
    case qxlib::kTreeSetRoot:
      SetBrowserRoot();
      break;
    default:
      break;
  }
  return 0;
}

// tree_notify.cpp - what the tree control tells the browser: expansion, selection, keys, clicks, drags and
// label edits, turned into fills, node images and the browser's notifications.
#include <qxshr190/library.h>

#include "framework/browser/browser_support.h"
#include "framework/browser/item_rename.h"
#include "framework/browser/painter_service.h"
#include "framework/tree/tree_browser.h"
#include "framework/tree/tree_browser_item.h"
#include "framework/framework_texts.h"
#include "framework/url/item_url.h"
#include "framework/url/url_parts.h"
#include "framework/utilities/service_query.h"

namespace {

constexpr WORD kPainterDeleteCommand = 1266;

// Object kinds whose nodes a double click opens rather than expands.
constexpr LPCWSTR kOpenedOnDoubleClick[] = {u"Application", u"Window",   u"Structure", u"User Object", u"Menu",
                                            u"Gridlet",     u"Function", u"Proxy"};

StringObjectPtr TypeOf(IUB_ProviderItem* item) {
  StringObjectPtr type;
  CUB_BrowserItem::GetItemProperty(item, u"Type", type);
  return type;
}

// Parses the item's whole URL and returns just the named part. An item without a URL gives an
// empty result, so callers test it before calling GetText.
StringObjectPtr UrlPartOf(IUB_ProviderItem* item, LPCWSTR part) {
  StringObjectPtr url;
  if (!CUB_BrowserItem::GetItemProperty(item, u"URL", url)) return url;
  return qxlib::ItemUrl::Parse(url.Get()).Get(part);
}

bool OpensOnDoubleClick(const StringObjectPtr& type) {
  for (LPCWSTR kind : kOpenedOnDoubleClick) {
    if (qxlib::TypeIs(type, kind)) return true;
  }
  return qxlib::TypeIs(type, qxlib::kTextWorkspaces);
}

// Each node's lParam carries its record. The result is null where a notification has no such node,
// for example itemOld when nothing was selected before, so callers check it.
CUB_TreeBrowserItem* RecordOfNotification(const TVITEMW& item) {
  return reinterpret_cast<CUB_TreeBrowserItem*>(item.lParam);
}

}  // namespace

// Hit-tests where the cursor is at the time of the call, as the click notifications carry no node.
// Only the icon, label or state image counts: a point on the expand button, the indent or empty
// space gives null.
CUB_TreeBrowserItem* CUB_TreeBrowser::RecordUnderCursor() {
  if (!m_tree) return nullptr;
  TVHITTESTINFO hit = {};
  GetCursorPos(&hit.pt);
  ScreenToClient(m_tree, &hit.pt);
  HTREEITEM node = TreeView_HitTest(m_tree, &hit);
  if (!(hit.flags & TVHT_ONITEM)) return nullptr;
  return CUB_TreeBrowserItem::FromNode(m_tree, node);
}

LRESULT CUB_TreeBrowser::OnTreeNotify(NMHDR* header) {
  auto* change = reinterpret_cast<NMTREEVIEWW*>(header);
  switch (header->code) {
    // A node owns its record, so the record is deleted with it. While m_leavingRecords is set,
    // records are gathered there instead and must outlive this notification; nothing here deletes
    // them.
    case TVN_DELETEITEMW:
      if (m_leavingRecords) {
        if (CUB_TreeBrowserItem* record = RecordOfNotification(change->itemOld)) m_leavingRecords->push_back(record);
      } else {
        delete RecordOfNotification(change->itemOld);
      }
      return 1;
    case TVN_ENDLABELEDITW:
      return OnEndLabelEdit(reinterpret_cast<NMTVDISPINFOW*>(header));
    // A nonzero answer cancels the edit. When the edit is allowed, the label is saved first,
    // because OnEndLabelEdit passes it to the rename as the old name.
    case TVN_BEGINLABELEDITW: {
      // Only the host starts an edit (EditLabel); a click on a label does not.
      if (!LabelEditRequested()) return 1;
      auto* info = reinterpret_cast<NMTVDISPINFOW*>(header);
      SavedLabel().Assign(qxlib::EditedLabel(TreeView_GetEditControl(m_tree)).c_str());
      m_editItem = info->item;
      return 0;
    }
    case TVN_BEGINRDRAGW:
      return OnBeginDrag(change, true);
    case TVN_BEGINDRAGW:
      return OnBeginDrag(change, false);
    case TVN_ITEMEXPANDEDW:
      if (m_skipNextExpanded) {
        m_skipNextExpanded = FALSE;
      } else if (CUB_TreeBrowserItem* record = RecordOfNotification(change->itemNew)) {
        record->UpdateImage();
      }
      return 1;
    // A nonzero answer stops the control from expanding the node itself. On the first expansion
    // Expand fills the node and sends TVM_EXPAND on its own, so its nonzero result keeps the
    // control from doing it twice. Once the node has children, Expand(0, 0) returns 0 and the
    // control carries on by itself.
    case TVN_ITEMEXPANDINGW: {
      if (m_skipNextExpanding) {
        m_skipNextExpanding = FALSE;
        return 0;
      }
      CUB_TreeBrowserItem* record = RecordOfNotification(change->itemNew);
      return record ? record->Expand(0, 0) : 0;
    }
    case TVN_SELCHANGEDW:
      return OnSelectionChanged(change);
    case TVN_KEYDOWN:
      return OnKeyDown(reinterpret_cast<NMTVKEYDOWN*>(header));
    case NM_CLICK: {
      CUB_TreeBrowserItem* record = RecordUnderCursor();
      Notify(qxlib::kTreeClick, record ? record->Item() : nullptr);
      return 0;
    }
    case NM_DBLCLK:
      return OnDoubleClick();
    case NM_RETURN:
      if (CUB_TreeBrowserItem* record = SelectedRecord()) Notify(qxlib::kTreeEnter, record->Item());
      return 1;
    case NM_RCLICK:
      return OnRightClick();
    case NM_SETFOCUS:
      Notify(qxlib::kTreeFocus, nullptr);
      return 0;
    default:
      return 0;
  }
}

// A right drag is only announced. A left drag also selects the dragged item by its URL, but only
// if the announcement was accepted.
LRESULT CUB_TreeBrowser::OnBeginDrag(NMTREEVIEWW* drag, bool rightButton) {
  CUB_TreeBrowserItem* record = RecordOfNotification(drag->itemNew);
  InterfacePtr<IUB_ProviderItem> item(record ? record->Item() : nullptr);
  if (rightButton) return Notify(qxlib::kTreeBeginRightDrag, item.Get()) ? 1 : 0;
  // The dragged item is selected for the drag, without the selection being passed on. The word is cleared
  // on every path, or a drag that could not be announced would silence every later selection.
  SetOpenRequest(1);
  bool sent = Notify(qxlib::kTreeBeginDrag, item.Get());
  StringObjectPtr url;
  if (sent && CUB_BrowserItem::GetItemProperty(item.Get(), u"URL", url)) SelectURL(url.Get(), 0);
  SetOpenRequest(0);
  return sent ? 1 : 0;
}

// The open-request word set by OnBeginDrag holds back only kTreeSelectionChanged; the node images,
// the context notification and the workspace selection are still brought up to date.
LRESULT CUB_TreeBrowser::OnSelectionChanged(NMTREEVIEWW* change) {
  if (CUB_TreeBrowserItem* old = RecordOfNotification(change->itemOld)) old->UpdateImage();
  LONG suppressed = 0;
  GetOpenRequest(&suppressed);
  CUB_TreeBrowserItem* record = RecordOfNotification(change->itemNew);
  if (!record) return 1;
  // Holds the item for the calls below, since a subscriber to the notification may rebuild the
  // tree and take the record with it. The record is not touched after Notify.
  InterfacePtr<IUB_ProviderItem> item(record->Item());
  record->UpdateImage();
  if (!suppressed) Notify(qxlib::kTreeSelectionChanged, item.Get());
  SendContextNotification(item.Get());
  SyncWorkspaceSelection(item.Get());
  return 1;
}

// Publishes the IDE context that goes with the selected node. A target sends its own context, or
// null if it has none; drives, file groups, workspaces and the computer send null; other types
// send nothing. A library selected under a target is first swapped for that target, so the
// target's context goes out.
void CUB_TreeBrowser::SendContextNotification(IUB_ProviderItem* item) {
  IQX_Publisher* publisher = Publisher();
  if (!publisher || !item) return;
  auto publish = [&](IdeContext* data) {
    publisher->Publish(static_cast<IQX_Subscriber*>(this), qxlib::kTreeContextChanged, reinterpret_cast<LPARAM>(data),
                       nullptr);
  };
  InterfacePtr<IUB_ProviderItem> subject(item);
  StringObjectPtr type = TypeOf(item);
  if (qxlib::TypeIs(type, qxlib::kTextLibrary)) {
    // A library speaks for the node above it.
    InterfacePtr<IUB_ProviderItem> parent;
    if (FAILED(GetParentItem(item, parent.Out())) || !parent) {
      publish(nullptr);
      return;
    }
    subject = parent;
    type = TypeOf(parent.Get());
  }
  if (qxlib::TypeIs(type, qxlib::kTextTargets)) {
    auto workspace = qxlib::QueryServiceAs<IQX_Workspace>(Services(), IID_IQX_IdeWorkspace);
    StringObjectPtr path = UrlPartOf(subject.Get(), qxlib::kUrlPath);
    InterfacePtr<IQX_Target> target;
    // A target that cannot be found publishes nothing, unlike one that is found but has no
    // context, which publishes null.
    if (!workspace || !path || FAILED(workspace->FindTarget(path.GetText(), target.Out())) || !target) return;
    // Slot 6 of a target gives its IDE object; what goes out is that object's IDE context record, when it has
    // one (a plain record the target keeps, never released).
    InterfacePtr<IQX_ServiceContainer> object;
    IdeContext* context = nullptr;
    if (SUCCEEDED(target->GetServices(object.Out())) && object &&
        FAILED(object->QueryService(IID_IQX_IdeContext, reinterpret_cast<void**>(&context))))
      context = nullptr;
    publish(context);
    return;
  }
  if (qxlib::TypeIs(type, qxlib::kTextDrive) || qxlib::TypeIs(type, qxlib::kTextFiles) ||
      qxlib::TypeIs(type, qxlib::kTextWorkspaces) || qxlib::TypeIs(type, u"Computer"))
    publish(nullptr);
}

// F5 is only announced, leaving the refresh to subscribers. Delete goes to the parent window as a
// menu-style command, and only when the painter is in single-view mode.
LRESULT CUB_TreeBrowser::OnKeyDown(NMTVKEYDOWN* key) {
  if (key->wVKey == VK_F5) {
    Notify(qxlib::kTreeRefreshKey, nullptr);
  } else if (key->wVKey == VK_DELETE) {
    auto painter = qxlib::QueryServiceAs<IPL_PainterService>(Services(), qxlib::kPainterService);
    if (painter && painter->GetMode() == qxlib::kPainterSingleView)
      SendMessageW(GetParent(Window()), WM_COMMAND, kPainterDeleteCommand, 0);
  }
  return 0;
}

// A nonzero answer keeps the control from toggling the node itself. The handler returns Expand's
// result, so a node that was toggled here is not toggled back by the control.
LRESULT CUB_TreeBrowser::OnDoubleClick() {
  CUB_TreeBrowserItem* record = RecordUnderCursor();
  if (!record) return 0;
  InterfacePtr<IUB_ProviderItem> item(record->Item());
  // The flag is lowered before Notify, so finding it raised afterwards means the tree was cleared
  // during the call. If it was not, the earlier value is put back.
  BOOL cleared = m_treeCleared;
  m_treeCleared = FALSE;
  // A runtime library is not opened here.
  StringObjectPtr path = UrlPartOf(item.Get(), qxlib::kUrlPath);
  if (path && ShrObjectKind(qxlib::IdeContextOf(Services()), path.GetText()) == SHR_KIND_RUNTIME_LIBRARY) return 0;

  Notify(qxlib::kTreeDoubleClick, item.Get());
  bool clearedMeanwhile = m_treeCleared;
  if (clearedMeanwhile) {
    // A subscriber opened another root: the control's own toggle that follows goes through untouched.
    m_skipNextExpanding = TRUE;
    m_skipNextExpanded = TRUE;
  } else {
    m_treeCleared = cleared;
  }
  // The notification may have destroyed the record, so the pointer is only compared with the one
  // now registered for the item, and used only if they match.
  if (IsGone() || clearedMeanwhile || RecordOf(item.Get()) != record) return 0;
  if (OpensOnDoubleClick(TypeOf(item.Get()))) {
    m_skipNextExpanding = TRUE;
    return 0;
  }
  // Toggles a node that already has children; one without is filled and expanded.
  LONG toggled = record->Expand(1, 0);
  if (toggled) record->UpdateImage();
  return toggled;
}

// Selects the clicked node before showing the menu. A click off any node still shows the menu,
// with a null record.
LRESULT CUB_TreeBrowser::OnRightClick() {
  CUB_TreeBrowserItem* record = RecordUnderCursor();
  InterfacePtr<IUB_ProviderItem> item(record ? record->Item() : nullptr);
  if (record) record->Select(DisplaysContextMenu());
  if (!DisplaysContextMenu() || IsGone()) return 1;
  // Subscribers of the selection may have changed the tree.
  if (record && RecordOf(item.Get()) != record) return 1;
  ShowContextMenu(record);
  return 1;
}

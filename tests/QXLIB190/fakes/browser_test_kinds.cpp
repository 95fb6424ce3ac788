// browser_test_kinds.cpp - the test kinds of the browser core on the platform's tree view and list view.
#include "fakes/browser_test_kinds.h"

#include <functional>
#include <set>

#include "framework/module_instance.h"

namespace browsertest {
namespace {

// The list sends this with the item it opened, where the tree sends kOpenRootEvent with none.
constexpr LONG kListOpenEvent = 0x70000034;

// The result of the read is not passed on; callers tell a missing property by the empty holder or,
// through TextOf, by the empty text.
StringObjectPtr PropertyOf(IUB_ProviderItem* item, LPCWSTR name) {
  StringObjectPtr value;
  CUB_BrowserItem::GetItemProperty(item, name, value);
  return value;
}

std::u16string TextOf(const StringObjectPtr& value) { return value.GetText() ? value.GetText() : u""; }

// Members of the item's shown child groups, each once its label passes too, handed to add in order; false
// when add refused one.
bool ForEachShownMember(CUB_Browser* browser, IUB_ProviderItem* item,
                        const std::function<bool(IUB_ProviderItem*)>& add) {
  InterfacePtr<IEnumObjects> groups;
  // An item without groups has nothing to add, which is not a refusal, so the answer is true.
  if (FAILED(item->GetChildren(groups.Out())) || !groups) return true;
  StringObjectPtr parentType = PropertyOf(item, u"Type");
  for (InterfacePtr<IUB_ProviderItem> group; qxlib::NextItem(groups.Get(), group);) {
    LONG parents = 0;
    // The group of parents leads upwards; following it would list a folder's own parent among its
    // children.
    if (CUB_BrowserItem::GetItemLongProperty(group.Get(), u"IsDefaultParents", &parents) && parents) continue;
    if (!browser->IsChildTypeShown(parentType.Get(), PropertyOf(group.Get(), u"Type").Get())) continue;
    InterfacePtr<IEnumObjects> members;
    // A group that cannot list its members is passed over, and the others are still shown.
    if (FAILED(group->GetChildren(members.Out())) || !members) continue;
    for (InterfacePtr<IUB_ProviderItem> member; qxlib::NextItem(members.Get(), member);) {
      // A refusal ends the walk at once; members handed over before it stay where add put them.
      if (browser->IsLabelShown(member.Get()) && !add(member.Get())) return false;
    }
  }
  return true;
}

// ---- Tree records --------------------------------------------------------------------------------------

class TreeRecord final : public CUB_BrowserItem {
 public:
  TreeRecord(TestTreeBrowser* tree, IUB_ProviderItem* item) : CUB_BrowserItem(tree, item), m_tree(tree) {}

  // The node exists only once the control has inserted the record, so Insert sets it afterwards.
  // Until then the record cannot select or expand.
  void SetNode(HTREEITEM node) { m_node = node; }
  HTREEITEM TreeNode() const override { return m_node; }

  LONG Select(LONG noScroll) override {
    if (!TreeView_SelectItem(Control(), m_node)) return 0;
    if (!noScroll) TreeView_EnsureVisible(Control(), m_node);
    return 1;
  }
  LONG Deselect() override {
    // The control has one selection, so it is cleared only while this record holds it; otherwise
    // another record would lose it.
    if (IsSelected()) TreeView_SelectItem(Control(), nullptr);
    return 1;
  }
  LONG IsSelected() override { return (State() & TVIS_SELECTED) ? 1 : 0; }
  // Members are inserted on the first call only, and later calls just open the node.
  LONG Expand(LONG, LONG) override {
    if (!m_filled) {
      // Set before the walk, so that a second call never inserts the members again, even after a
      // fill that broke off.
      m_filled = true;
      bool filled = ForEachShownMember(m_tree, Item(), [this](IUB_ProviderItem* member) {
        CUB_BrowserItem* record = m_tree->NewRecord(member);
        // Insert frees the record when it fails, so nothing is left to clean up here.
        return record && m_tree->Insert(record, this);
      });
      if (!filled) return 0;
    }
    // With no child nodes the control has nothing to open and would report failure; an empty
    // folder counts as expanded successfully.
    if (!TreeView_GetChild(Control(), m_node)) return 1;
    return TreeView_Expand(Control(), m_node, TVE_EXPAND) ? 1 : 0;
  }
  LONG IsExpanded() override { return (State() & TVIS_EXPANDED) ? 1 : 0; }
  CUB_BrowserItem* GetParentRecord() override {
    // The top node has no parent; RecordOfNode turns that null node into a null record.
    return m_tree->RecordOfNode(TreeView_GetParent(Control(), m_node));
  }

 private:
  HWND Control() const { return m_tree->GetControlWindow(); }
  UINT State() const {
    return static_cast<UINT>(
        SendMessageW(Control(), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(m_node), TVIS_SELECTED | TVIS_EXPANDED));
  }

  TestTreeBrowser* m_tree;
  HTREEITEM m_node = nullptr;
  bool m_filled = false;
};

// ---- List records --------------------------------------------------------------------------------------

class ListRecord final : public CUB_BrowserItem {
 public:
  // The record keeps no row number, since rows shift when others are deleted; each operation looks
  // its row up again through RowOf. The record of the listed folder itself has no row, so it
  // cannot be selected.
  ListRecord(TestListBrowser* list, IUB_ProviderItem* item) : CUB_BrowserItem(list, item), m_list(list) {}

  void SetParent(CUB_BrowserItem* parent) { m_parent = parent; }

  LONG Select(LONG noScroll) override {
    int row = m_list->RowOf(this);
    if (row < 0) return 0;
    ListView_SetItemState(Control(), row, LVIS_SELECTED, LVIS_SELECTED);
    if (!noScroll) ListView_EnsureVisible(Control(), row, TRUE);
    return 1;
  }
  LONG Deselect() override {
    int row = m_list->RowOf(this);
    if (row >= 0) ListView_SetItemState(Control(), row, 0, LVIS_SELECTED);
    // A record without a row is not selected anyway, so this answers 1 as well.
    return 1;
  }
  LONG IsSelected() override {
    int row = m_list->RowOf(this);
    return row >= 0 && (ListView_GetItemState(Control(), row, LVIS_SELECTED) & LVIS_SELECTED) ? 1 : 0;
  }
  // The list is flat: members become further rows at the end of the same control, and only their
  // parent pointer tells where they belong.
  LONG Expand(LONG, LONG) override {
    if (m_filled) return 1;
    bool filled = ForEachShownMember(m_list, Item(), [this](IUB_ProviderItem* member) {
      auto* record = static_cast<ListRecord*>(m_list->NewRecord(member));
      if (!record) return false;
      // The parent must be set before the insertion, because InsertRow deletes the record when it
      // fails.
      record->SetParent(this);
      return m_list->InsertRow(record);
    });
    m_filled = filled;
    return filled ? 1 : 0;
  }
  LONG IsExpanded() override { return m_filled ? 1 : 0; }
  CUB_BrowserItem* GetParentRecord() override { return m_parent; }

 private:
  HWND Control() const { return m_list->GetControlWindow(); }

  TestListBrowser* m_list;
  CUB_BrowserItem* m_parent = nullptr;
  bool m_filled = false;
};

// While it lives, the browser sends no notifications; the switch is put back afterwards.
class QuietNotifications {
 public:
  // Saving the old value instead of assuming "on" lets these nest: an inner one saves 0 and puts
  // back 0, so the outer one stays in force.
  explicit QuietNotifications(CUB_Browser* browser) : m_browser(browser), m_saved(browser->NotificationsEnabled()) {
    browser->SetNotificationsEnabled(0);
  }
  ~QuietNotifications() { m_browser->SetNotificationsEnabled(m_saved); }

 private:
  CUB_Browser* m_browser;
  LONG m_saved;
};

}  // namespace

// ---- Both kinds ------------------------------------------------------------------------------------------

TestKind::TestKind(IQX_ServiceContainer* services, HWND host, LPCWSTR typeName)
    : CUB_Browser(services, qxlib::ModuleInstance(), host), m_typeName(typeName) {}

BOOL TestKind::CreateControlOfClass(LPCWSTR className, DWORD style) {
  // The control is created as a child of this window, so the window has to exist first.
  if (!CreateParentWindow()) return FALSE;
  m_control = CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 300, 400, Window(), nullptr,
                              Instance(), nullptr);
  SetImageListImpl();
  return m_control != nullptr;
}

HRESULT TestKind::OnNotify(LONG event, LPARAM first, LPARAM) {
  // Recorded before the refresh, so in the list the broadcast stands ahead of anything the refresh
  // itself causes to be heard. Other events are only recorded.
  heard.push_back({event, first});
  if (event == qxlib::kRefreshBroadcastEvent) Refresh(first != 0);
  return S_OK;
}

HRESULT TestKind::GetProperty(IStringObject* name, IStringObject** value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  // "BrowserType" is the one property answered; for other names the caller gets a failure and a
  // null value.
  if (!StringObjectPtr::Share(name).Equals(StringObjectPtr(u"BrowserType"))) return E_FAIL;
  return ShrStringCreate(m_typeName, value);
}

LRESULT TestKind::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      Connect();
      return 0;
    case WM_DESTROY:
      // The window hears of its destruction before its children are destroyed, so the control can
      // still be emptied here. The record deletions this sets off come back as WM_NOTIFY and need
      // the object in working order, hence Clear before closing and disconnecting.
      Clear();
      SetClosed(TRUE);
      Disconnect();
      return 0;
    case WM_NOTIFY:
      // Controls send their notifications to the parent window, which is this one; each kind
      // handles its own control's codes.
      return OnControlNotify(reinterpret_cast<NMHDR*>(lParam));
    default:
      return QXWnd::WindowProc(message, wParam, lParam);
  }
}

// Takes edges, not a size: left 10 and right 110 make a width of 100. The control is placed at 0,
// 0 because its position is relative to this window, which it fills.
HRESULT TestKind::Move(LONG left, LONG top, LONG right, LONG bottom) {
  if (!MoveWindow(Window(), left, top, right - left, bottom - top, TRUE)) return E_FAIL;
  return MoveWindow(m_control, 0, 0, right - left, bottom - top, TRUE) ? S_OK : E_FAIL;
}

// The keyboard focus belongs to the control, not to the window around it. The call needs its
// leading colons, or it would find this method instead of the platform's function.
HRESULT TestKind::SetFocus() {
  ::SetFocus(m_control);
  return S_OK;
}

// ---- Tree ------------------------------------------------------------------------------------------------

TestTreeBrowser* TestTreeBrowser::Create(IQX_ServiceContainer* services, HWND host) {
  return Created(new TestTreeBrowser(services, host));
}

BOOL TestTreeBrowser::CreateControl() {
  return CreateControlOfClass(WC_TREEVIEWW, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS |
                                                TVS_SHOWSELALWAYS);
}

LRESULT TestTreeBrowser::OnControlNotify(NMHDR* header) {
  switch (header->code) {
    case TVN_DELETEITEMW:
      // The control's nodes own their records. Whichever way a node goes, alone, with its parent
      // or with the whole tree, its record is freed here, so no other code may delete a record
      // once it is inserted.
      delete reinterpret_cast<CUB_BrowserItem*>(reinterpret_cast<NMTREEVIEWW*>(header)->itemOld.lParam);
      return 1;
    case TVN_BEGINLABELEDITW:
      // A nonzero answer cancels the edit, so a label can be edited only after the browser asked
      // for it, not by a plain click.
      return LabelEditRequested() ? 0 : 1;
    case TVN_ENDLABELEDITW: {
      SetLabelEditRequested(0);
      LPCWSTR text = reinterpret_cast<NMTVDISPINFOW*>(header)->item.pszText;
      // The text is null when the edit was cancelled, and then the last edited label stays.
      // Answering 0 makes the control keep its old text; the new one is only noted for the test.
      if (text) editedLabel = text;
      return 0;
    }
    case TVN_SELCHANGEDW: {
      auto* record = reinterpret_cast<CUB_BrowserItem*>(reinterpret_cast<NMTREEVIEWW*>(header)->itemNew.lParam);
      // There is no new item when the selection was cleared.
      if (!record) return 0;
      LONG openRequest = 0;
      GetOpenRequest(&openRequest);
      // While an open request is pending, the selection event is held back, but the workspace
      // selection still follows.
      if (!openRequest) Notify(kSelectionEvent, record->Item());
      SyncWorkspaceSelection(record->Item());
      return 0;
    }
    default:
      return 0;
  }
}

// Accepts a null node, so the results of the control's root, parent and hit-test queries can be
// passed in directly.
CUB_BrowserItem* TestTreeBrowser::RecordOfNode(HTREEITEM node) const {
  if (!node) return nullptr;
  TVITEMW item = {};
  item.mask = TVIF_PARAM;
  item.hItem = node;
  if (!TreeView_GetItem(m_control, &item)) return nullptr;
  return reinterpret_cast<CUB_BrowserItem*>(item.lParam);
}

// Takes over the record: on success the node owns it, on failure it is deleted here. A null parent
// puts it at the top level.
bool TestTreeBrowser::Insert(CUB_BrowserItem* record, CUB_BrowserItem* parent) {
  std::u16string label = TextOf(PropertyOf(record->Item(), u"Label"));
  LONG hasChildren = 0;
  record->Item()->HasChildren(&hasChildren);
  TVINSERTSTRUCTW insert = {};
  insert.hParent = parent ? parent->TreeNode() : TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
  insert.item.pszText = label.data();
  // Shows the expand button before any child node exists, as the children are inserted only when
  // the record is first expanded.
  insert.item.cChildren = hasChildren ? 1 : 0;
  insert.item.lParam = reinterpret_cast<LPARAM>(record);
  HTREEITEM node = TreeView_InsertItem(m_control, &insert);
  if (!node) {
    delete record;
    return false;
  }
  // The cast relies on NewRecord, which makes nothing but TreeRecord objects.
  static_cast<TreeRecord*>(record)->SetNode(node);
  return true;
}

HRESULT TestTreeBrowser::OpenRootImpl(IUB_ProviderItem* item, LONG recordHistory, LONG expand, LONG notify) {
  if (!item) return E_INVALIDARG;
  // The item may be the root shown now, which Clear lets go.
  InterfacePtr<IUB_ProviderItem> keep(item);
  if (GetRootRecord()) Clear();
  CUB_BrowserItem* record = NewRecord(item);
  // Insert has already freed the record when it fails.
  if (!record || !Insert(record, nullptr)) return E_FAIL;
  SetRootItem(item);
  History().SetCurrent(item);
  if (recordHistory) History().Add(item);
  if (expand) record->Expand(0, 0);
  // Sent last, so that a listener finds the new root, the history and any expanded children in
  // place.
  if (notify) Notify(kOpenRootEvent, nullptr);
  return S_OK;
}

CUB_BrowserItem* TestTreeBrowser::GetRootRecord() { return RecordOfNode(TreeView_GetRoot(m_control)); }

// The item is matched by its URL, not by its address, since the provider makes new objects on
// every request. Deleting the node takes its whole subtree along, records included.
LONG TestTreeBrowser::RemoveItemImpl(IUB_ProviderItem* item) {
  StringObjectPtr url = PropertyOf(item, u"URL");
  CUB_BrowserItem* record = url ? GetRecordFromURL(url.Get()) : nullptr;
  if (!record) return 0;
  return TreeView_DeleteItem(m_control, record->TreeNode());
}

CUB_BrowserItem* TestTreeBrowser::NewRecord(IUB_ProviderItem* item) { return new TreeRecord(this, item); }

LONG TestTreeBrowser::Clear() {
  // The selection may change while nodes are being deleted; listeners must not hear of such
  // passing states.
  QuietNotifications quiet(this);
  return TreeView_DeleteAllItems(m_control);
}

HRESULT TestTreeBrowser::Rebuild(LONG, IUB_ProviderItem*) {
  ++rebuilds;
  CUB_BrowserItem* root = GetRootRecord();
  if (!root) return S_OK;
  // Clear deletes the root's record, so the item needs a reference of its own to be opened again.
  InterfacePtr<IUB_ProviderItem> rootItem(root->Item());
  std::set<std::u16string> expanded;
  std::u16string selected;
  // Walks siblings in a loop and children by recursion, noting URLs, because nodes and records do
  // not survive the rebuild but a URL finds their successors.
  std::function<void(HTREEITEM)> remember = [&](HTREEITEM node) {
    for (; node; node = TreeView_GetNextSibling(m_control, node)) {
      CUB_BrowserItem* record = RecordOfNode(node);
      std::u16string url = TextOf(PropertyOf(record->Item(), u"URL"));
      if (record->IsExpanded()) expanded.insert(url);
      if (record->IsSelected()) selected = url;
      remember(TreeView_GetChild(m_control, node));
    }
  };
  remember(TreeView_GetRoot(m_control));
  Clear();
  // The root is opened unexpanded and without a notification; reopen below expands it if it was
  // open before.
  OpenRootImpl(rootItem.Get(), 1, 0, 0);
  std::function<void(HTREEITEM)> reopen = [&](HTREEITEM node) {
    for (; node; node = TreeView_GetNextSibling(m_control, node)) {
      CUB_BrowserItem* record = RecordOfNode(node);
      // The record is expanded before its children are walked, since expanding is what inserts
      // them. If "C:\a" and "C:\a\b" were open, "C:\a" is filled first and "C:\a\b" is then found
      // below it. A remembered node under a closed parent is not reached and stays closed.
      if (expanded.count(TextOf(PropertyOf(record->Item(), u"URL")))) record->Expand(0, 0);
      reopen(TreeView_GetChild(m_control, node));
    }
  };
  reopen(TreeView_GetRoot(m_control));
  // Comes after reopening, when the nodes below expanded folders exist again.
  if (!selected.empty()) SelectURL(StringObjectPtr(selected.c_str()).Get(), 0);
  return S_OK;
}

// The point comes in screen coordinates and is converted for the control. A miss is a success with
// a null item; a hit gives the caller a reference to release.
HRESULT TestTreeBrowser::HitTestImpl(LONG x, LONG y, UINT* flags, IUB_ProviderItem** item) {
  TVHITTESTINFO hit = {};
  hit.pt = {x, y};
  ScreenToClient(m_control, &hit.pt);
  TreeView_HitTest(m_control, &hit);
  *flags = hit.flags;
  *item = nullptr;
  if (CUB_BrowserItem* record = RecordOfNode(hit.hItem)) {
    *item = record->Item();
    (*item)->AddRef();
  }
  return S_OK;
}

// One line per inserted node, indented by two spaces a level: the root by 0, its children by 2,
// theirs by 4. Children of a closed node appear if it was ever filled; those never asked for do
// not.
std::vector<std::u16string> TestTreeBrowser::Outline() const {
  std::vector<std::u16string> lines;
  std::function<void(HTREEITEM, size_t)> walk = [&](HTREEITEM node, size_t depth) {
    for (; node; node = TreeView_GetNextSibling(m_control, node)) {
      lines.push_back(std::u16string(depth * 2, u' ') + TextOf(PropertyOf(RecordOfNode(node)->Item(), u"Label")));
      walk(TreeView_GetChild(m_control, node), depth + 1);
    }
  };
  walk(TreeView_GetRoot(m_control), 0);
  return lines;
}

// ---- List ------------------------------------------------------------------------------------------------

TestListBrowser* TestListBrowser::Create(IQX_ServiceContainer* services, HWND host) {
  return Created(new TestListBrowser(services, host));
}

BOOL TestListBrowser::CreateControl() {
  // The report view shows its rows under columns, so without at least one column the list would
  // stay blank.
  if (!CreateControlOfClass(WC_LISTVIEWW, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_EDITLABELS)) return FALSE;
  LVCOLUMNW column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = 100;
  column.pszText = const_cast<LPWSTR>(u"Name");
  ListView_InsertColumn(m_control, 0, &column);
  return TRUE;
}

LRESULT TestListBrowser::OnControlNotify(NMHDR* header) {
  if (header->code == LVN_DELETEITEM) {
    // As in the tree, the control's rows own their records, and this is where they are freed.
    delete reinterpret_cast<CUB_BrowserItem*>(reinterpret_cast<NMLISTVIEW*>(header)->lParam);
    return 1;
  }
  if (header->code == LVN_BEGINLABELEDITW) return LabelEditRequested() ? 0 : 1;
  if (header->code == LVN_ENDLABELEDITW) SetLabelEditRequested(0);
  // This also answers the notice that all rows are about to be deleted. A nonzero answer there
  // would suppress the separate notice for each row, and with it the freeing of the records.
  return 0;
}

int TestListBrowser::RowOf(CUB_BrowserItem* record) const {
  LVFINDINFOW find = {};
  find.flags = LVFI_PARAM;
  find.lParam = reinterpret_cast<LPARAM>(record);
  // Starting at -1 searches from the first row; the answer is -1 when the record has no row.
  return ListView_FindItem(m_control, -1, &find);
}

// Appends at the end, so rows keep the order in which members are listed. As with the tree's
// Insert, the record is taken over and deleted on failure.
bool TestListBrowser::InsertRow(CUB_BrowserItem* record) {
  std::u16string label = TextOf(PropertyOf(record->Item(), u"Label"));
  LVITEMW row = {};
  row.mask = LVIF_TEXT | LVIF_PARAM;
  row.iItem = ListView_GetItemCount(m_control);
  row.pszText = label.data();
  row.lParam = reinterpret_cast<LPARAM>(record);
  if (ListView_InsertItem(m_control, &row) >= 0) return true;
  delete record;
  return false;
}

std::vector<std::u16string> TestListBrowser::Rows() const {
  std::vector<std::u16string> rows;
  for (int row = 0; row < ListView_GetItemCount(m_control); ++row) {
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    ListView_GetItem(m_control, &item);
    // The label is read from the item, not from the control's text, so an edit in the control does
    // not show here.
    rows.push_back(TextOf(PropertyOf(reinterpret_cast<CUB_BrowserItem*>(item.lParam)->Item(), u"Label")));
  }
  return rows;
}

HRESULT TestListBrowser::OpenRootImpl(IUB_ProviderItem* item, LONG recordHistory, LONG fill, LONG notify) {
  if (!item) return E_INVALIDARG;
  // The item may be the one listed now, whose record Clear deletes.
  InterfacePtr<IUB_ProviderItem> keep(item);
  if (m_listed) Clear();
  // The listed folder gets a record but no row, so m_listed owns it and Clear has to delete it
  // itself.
  m_listed = NewRecord(item);
  if (!m_listed) return E_FAIL;
  SetRootItem(item);
  History().SetCurrent(item);
  if (recordHistory) History().Add(item);
  if (fill) m_listed->Expand(0, 0);
  if (notify) Notify(kListOpenEvent, item);
  return S_OK;
}

LONG TestListBrowser::RemoveItemImpl(IUB_ProviderItem* item) {
  StringObjectPtr url = PropertyOf(item, u"URL");
  // The listed folder has no row to delete; removing it empties the whole list.
  if (m_listed && url && StringObjectPtr(PropertyOf(m_listed->Item(), u"URL")).Equals(url)) {
    Clear();
    return 1;
  }
  CUB_BrowserItem* record = url ? GetRecordFromURL(url.Get()) : nullptr;
  // A record without a row gives -1, and the answer is then 0, as for an unknown URL.
  int row = record ? RowOf(record) : -1;
  return row >= 0 ? ListView_DeleteItem(m_control, row) : 0;
}

CUB_BrowserItem* TestListBrowser::NewRecord(IUB_ProviderItem* item) { return new ListRecord(this, item); }

LONG TestListBrowser::Clear() {
  QuietNotifications quiet(this);
  // Rows go before the listed record, because their records point to it as their parent.
  LONG result = ListView_DeleteAllItems(m_control);
  delete m_listed;
  m_listed = nullptr;
  return result;
}

HRESULT TestListBrowser::Rebuild(LONG, IUB_ProviderItem*) {
  if (!m_listed) return S_OK;
  InterfacePtr<IUB_ProviderItem> listed(m_listed->Item());
  Clear();
  // Opened again without a history entry or a notification, but filled at once. Unlike the tree,
  // the list does not bring back its selection.
  return OpenRootImpl(listed.Get(), 0, 1, 0);
}

HRESULT TestListBrowser::HitTestImpl(LONG x, LONG y, UINT* flags, IUB_ProviderItem** item) {
  LVHITTESTINFO hit = {};
  hit.pt = {x, y};
  ScreenToClient(m_control, &hit.pt);
  int row = ListView_HitTest(m_control, &hit);
  *flags = hit.flags;
  *item = nullptr;
  // Outside the rows the flags still tell where the point lies, and the item stays null.
  if (row < 0) return S_OK;
  LVITEMW found = {};
  found.mask = LVIF_PARAM;
  found.iItem = row;
  ListView_GetItem(m_control, &found);
  *item = reinterpret_cast<CUB_BrowserItem*>(found.lParam)->Item();
  (*item)->AddRef();
  return S_OK;
}

}  // namespace browsertest

// list_browser.cpp - the list browser's life and the operations the browser core asks of its list kind:
// the windows, image lists, the listed record, clearing, rebuilding, removing rows and hit tests.
#include "framework/list/list_browser.h"

#include <qxshr190/image_lists.h>
#include <win/list_view_params.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/browser/painter_service.h"
#include "framework/holders/list_object_ptr.h"
#include "framework/list/list_support.h"
#include "framework/framework_texts.h"
#include "framework/utilities/service_query.h"

using namespace qxlib;
using namespace qxlib::list;
using qxlib::LoadText;

namespace {

constexpr WCHAR kListControlClass[] = u"QXListView32_100";
constexpr DWORD kListStyle = 0x56000209;  // child, visible, clip siblings and children, report, selection shown
constexpr int kPlainNameWidth = 100;

constexpr LONG kListedNotification = 0x70000034;
constexpr LONG kClearedNotification = 0x70000035;

// The state images, in the order of their indexes from 1.
constexpr WORD kStateBitmaps[] = {8030, 8031, 8165, 8029, 8166, 8171, 8172, 8183, 8182, 8184, 8187, 8188, 8189, 8190};
constexpr int kStateImageWidth = 7;
constexpr int kStateImageHeight = 16;
constexpr int kStateImageGrowth = 10;
constexpr COLORREF kStateImageMask = 0xFF00FF;

// Records by address, for telling whether a record is one of a few thousand: open addressing over a power
// of two of slots, at most three quarters used, placed by the high bits of the address times a large odd
// constant (records lie a fixed size apart, which the low bits alone would crowd together).
class RecordAddresses {
 public:
  explicit RecordAddresses(size_t most) {
    size_t slots = 16;
    while (slots * 3 < most * 4) slots *= 2;
    m_slots.assign(slots, nullptr);
    m_shift = 64 - __builtin_ctzll(slots);
  }
  void Insert(const CUB_BrowserItem* record) {
    const size_t at = Find(record);
    if (m_slots[at]) return;
    m_slots[at] = record;
    ++m_count;
  }
  [[nodiscard]] bool Contains(const CUB_BrowserItem* record) const { return record && m_slots[Find(record)]; }
  [[nodiscard]] size_t Count() const { return m_count; }

 private:
  // The slot holding the record, else the empty one where it goes.
  size_t Find(const CUB_BrowserItem* record) const {
    const size_t mask = m_slots.size() - 1;
    size_t at = static_cast<size_t>((reinterpret_cast<uint64_t>(record) * 0x9E3779B97F4A7C15ull) >> m_shift);
    while (m_slots[at] && m_slots[at] != record) at = (at + 1) & mask;
    return at;
  }

  std::vector<const CUB_BrowserItem*> m_slots;
  int m_shift = 0;
  size_t m_count = 0;
};

}  // namespace

CUB_ListBrowser::CUB_ListBrowser(IQX_ServiceContainer* services, HINSTANCE instance, HWND parent, LONG withColumns)
    : CUB_Browser(services, instance, parent), m_withColumns(withColumns) {}

CUB_ListBrowser::~CUB_ListBrowser() {
  for (CUB_ListBrowserColumn* column : m_columns) delete column;
  m_columns.clear();
  m_layout.Reset();
  // A browser whose window never went through its last messages still owns its listed record.
  DestroyListed();
}

BOOL CUB_ListBrowser::CreateControl() {
  if (!CreateParentWindow()) return 0;
  m_list = CreateWindowExW(0, kListControlClass, nullptr, kListStyle, 0, 0, 0, 0, Window(), nullptr, Instance(),
                           nullptr);
  if (!m_list) {
    // The window holds a reference to the browser until its last message.
    DestroyWindow(Window());
    return 0;
  }
  SetImageListImpl();
  if (m_withColumns) {
    AddDefaultColumns();
    return 1;
  }
  if (auto painter = qxlib::QueryServiceAs<IPL_PainterService>(Services(), qxlib::kPainterService))
    SendMessageW(m_list, WM_SETFONT, reinterpret_cast<WPARAM>(painter->GetFont()), FALSE);
  StringObjectPtr name = LoadText(kTextName);
  LVCOLUMNW column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = kPlainNameWidth;
  column.pszText = const_cast<LPWSTR>(name.GetText() ? name.GetText() : u"");
  SendMessageW(m_list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  return 1;
}

void CUB_ListBrowser::CreateImageLists() {
  if (StateImageListBuilt()) return;
  HIMAGELIST states = ShrImageListCreate(kStateImageWidth, kStateImageHeight, ILC_COLOR24 | ILC_MASK,
                                         kStateImageGrowth, kStateImageGrowth);
  if (!states) return;
  for (WORD id : kStateBitmaps) ShrImageListAddMasked(states, Instance(), id, kStateImageMask);
  SetStateImageList(states, TRUE);
  SendMessageW(m_list, LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(states));
}

HRESULT CUB_ListBrowser::SetImageListImpl() {
  InterfacePtr<IQX_ImageListService> images =
      qxlib::QueryServiceAs<IQX_ImageListService>(Services(), IID_IQX_ImageListService);
  void* shared = nullptr;
  if (!images || FAILED(images->GetSmallImageList(&shared))) return E_FAIL;
  SendMessageW(m_list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(shared));
  return S_OK;
}

HRESULT CUB_ListBrowser::Connect() { return CUB_Browser::Connect(); }

HRESULT CUB_ListBrowser::Disconnect() {
  SendMessageW(m_list, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
  if (StateImageListBuilt()) {
    SendMessageW(m_list, LVM_SETIMAGELIST, LVSIL_STATE, 0);
    ImageList_Destroy(StateImageList());
    SetStateImageList(nullptr, FALSE);
  }
  Clear();
  RemoveAllColumns();
  SetClosed(TRUE);
  return CUB_Browser::Disconnect();
}

CUB_BrowserItem* CUB_ListBrowser::NewRecord(IUB_ProviderItem* item) { return new CUB_ListBrowserItem(this, item); }

CUB_BrowserItem* CUB_ListBrowser::GetRecordFromURL(IStringObject* url) {
  IUB_ProviderItem* item = FindItemByURL(url);
  return item ? RecordOf(item) : nullptr;
}

void CUB_ListBrowser::DestroyListed() {
  CUB_ListBrowserItem* listed = m_listed;
  m_listed = nullptr;
  delete listed;
}

LONG CUB_ListBrowser::Clear() {
  // The rows' records go, quietly, once the list is empty: it tells of all its rows at once
  // (LVN_DELETEALLITEMS), when they are gathered, rather than of each row as it goes.
  LONG notifications = NotificationsEnabled();
  SetNotificationsEnabled(0);
  LONG result = 0;
  if (m_list) {
    std::vector<CUB_ListBrowserItem*> records;
    m_clearedRecords = &records;
    result = static_cast<LONG>(SendMessageW(m_list, LVM_DELETEALLITEMS, 0, 0));
    m_clearedRecords = nullptr;
    // When the rows' records are every shown record but the listed one, they leave the lookups together
    // instead of each from wherever its keys lie.
    CUB_ListBrowserItem* listed = m_listed && RecordOf(m_listed->Item()) == m_listed ? m_listed : nullptr;
    const bool together = std::find(records.begin(), records.end(), nullptr) == records.end() &&
                          static_cast<int>(records.size()) + (listed ? 1 : 0) == ShownCount() && (listed || !m_listed);
    if (together) BeginDroppingAll(listed);
    // In the order of their memory: in row order a sorted list's records, their items and texts lie at random.
    std::sort(records.begin(), records.end(), std::less<CUB_ListBrowserItem*>());
    for (CUB_ListBrowserItem* record : records) delete record;
    if (together) EndDroppingAll();
  }
  SetNotificationsEnabled(notifications);
  if (m_listed) {
    Notify(kClearedNotification, m_listed->Item());
    DestroyListed();
  }
  return result;
}

HRESULT CUB_ListBrowser::OpenRootImpl(IUB_ProviderItem* item, LONG addToHistory, LONG fill, LONG notify) {
  if (!item) return E_INVALIDARG;
  InterfacePtr<IUB_ProviderItem> keepAlive;
  if (m_listed) {
    // The listed item is not listed again, except the kinds whose members change behind the browser's back.
    StringObjectPtr wanted = ItemText(item, u"URL");
    StringObjectPtr listed = ItemText(m_listed->Item(), u"URL");
    if (wanted && wanted.Equals(listed) && !IsLibraryListOrProjectItem(item)) return S_OK;
    // A member that is opened loses its record, and the record's reference, in the Clear.
    if (RecordOf(item)) keepAlive.AssignRaw(item);
    Clear();
  }
  auto* record = static_cast<CUB_ListBrowserItem*>(NewRecord(item));
  if (!record) return E_FAIL;
  m_listed = record;
  SetRootItem(item);
  History().SetCurrent(item);
  if (addToHistory && History().Entries()) History().Add(item);
  if (fill) m_listed->Expand(0, 0);
  if (notify) Notify(kListedNotification, item);
  keepAlive.Reset();
  // Rows filled here got their texts as they were inserted, and nobody was told in between.
  SortByColumn(m_sortColumn, 0, fill && !notify);
  if (m_list && SendMessageW(m_list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED) == -1 &&
      SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0) > 0) {
    LVITEMW focus = {};
    focus.state = LVIS_FOCUSED;
    focus.stateMask = LVIS_FOCUSED;
    SendMessageW(m_list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&focus));
  }
  return S_OK;
}

LONG CUB_ListBrowser::RemoveItemImpl(IUB_ProviderItem* item) {
  StringObjectPtr url = ItemText(item, u"URL");
  if (!url) return 0;
  if (m_listed && url.Equals(ItemText(m_listed->Item(), u"URL"))) return Clear();
  auto* record = static_cast<CUB_ListBrowserItem*>(GetRecordFromURL(url.Get()));
  if (!record || record == m_listed) return 0;
  int row = record->FindRow();
  if (row < 0) return 0;
  return static_cast<LONG>(SendMessageW(m_list, LVM_DELETEITEM, static_cast<WPARAM>(row), 0));
}

HRESULT CUB_ListBrowser::Rebuild(LONG, IUB_ProviderItem*) {
  if (!m_listed) return S_OK;
  std::vector<InterfacePtr<IUB_ProviderItem>> selected;
  InterfacePtr<IEnumObjects> selection;
  // The selection is gathered record by record; with no row selected there is nothing to gather.
  if (SendMessageW(m_list, LVM_GETSELECTEDCOUNT, 0, 0) > 0 && SUCCEEDED(GetSelection(selection.Out())))
    for (InterfacePtr<IUB_ProviderItem> item; qxlib::NextItem(selection.Get(), item);) selected.push_back(item);

  SendMessageW(m_list, WM_SETREDRAW, FALSE, 0);
  InterfacePtr<IUB_ProviderItem> listed(m_listed->Item());
  Clear();
  OpenRootImpl(listed.Get(), 1, 1, 0);
  listed.Reset();
  for (const auto& item : selected) {
    StringObjectPtr url = ItemText(item.Get(), u"URL");
    // Only what is still listed is selected again, found by its key: an item that went (a deleted entry) is
    // dropped without searching the list along its path.
    if (url && GetRecordFromURL(url.Get())) SelectURL(url.Get(), 0);
  }
  SendMessageW(m_list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(m_list, nullptr, TRUE);
  UpdateWindow(m_list);
  return S_OK;
}

HRESULT CUB_ListBrowser::HitTestImpl(LONG x, LONG y, UINT* flags, IUB_ProviderItem** item) {
  *item = nullptr;
  POINT at = {x, y};
  ScreenToClient(Window(), &at);
  LVHITTESTINFO hit = {};
  hit.pt = at;
  int row = static_cast<int>(SendMessageW(m_list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  *flags = hit.flags;
  if (CUB_ListBrowserItem* record = RecordAt(row)) {
    *item = record->Item();
    (*item)->AddRef();
  }
  return S_OK;
}

HRESULT CUB_ListBrowser::Move(LONG left, LONG top, LONG right, LONG bottom) {
  if (!MoveWindow(Window(), left, top, right - left, bottom - top, TRUE)) return E_FAIL;
  RECT client = {};
  GetClientRect(Window(), &client);
  if (!MoveWindow(m_list, 0, 0, client.right, client.bottom, TRUE)) return E_FAIL;
  return S_OK;
}

HRESULT CUB_ListBrowser::SetFocus() {
  ::SetFocus(m_list);
  return S_OK;
}

HRESULT CUB_ListBrowser::SelectAll() {
  std::vector<qxlib::RecordTable::Entry> records = SnapshotRecords();
  if (records.empty()) return E_FAIL;
  for (const auto& entry : records)
    if (IsStillShown(entry) && entry.second != m_listed) entry.second->Select(1);
  return S_OK;
}

// The selected rows are read in row order, one step each, and the records then taken in the table's order
// as every browser gives them: asking each record for its own row would look the row up anew per record.
// The selected records are kept by address in one flat table that each record of the browser probes once: a
// node per record would touch memory of its own for every row of a large list, and a search of a sorted
// array reads more places, each waiting on the one before, the longer the list.
HRESULT CUB_ListBrowser::GetSelection(IEnumObjects** selection) {
  if (!selection) return E_INVALIDARG;
  if (!m_list) return CUB_Browser::GetSelection(selection);
  *selection = nullptr;
  const int rows = static_cast<int>(SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0));
  RecordAddresses selectedRecords(static_cast<size_t>(std::max(rows, 0)));
  auto keep = [&](CUB_ListBrowserItem* record) {
    if (record && record != m_listed) selectedRecords.Insert(record);
  };
  // The selected rows' records in one go where the list allows it: two messages a row each wait on the row's
  // place in memory, which on a long list is anywhere.
  if (std::vector<LPARAM> params; platform::ReadListItemParamsInState(m_list, LVIS_SELECTED, &params)) {
    for (LPARAM param : params) keep(reinterpret_cast<CUB_ListBrowserItem*>(param));
  } else {
    for (int row = 0; row < rows; ++row)
      if (SendMessageW(m_list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) & LVIS_SELECTED)
        keep(RecordAt(row));
  }
  ListObjectPtr selected;
  if (!selected) return E_POINTER;
  // Appending only takes a reference on the item: the table cannot change during the walk, so every entry of
  // the snapshot is still shown.
  if (selectedRecords.Count() > 0) {
    for (const qxlib::RecordTable::Entry& entry : SnapshotRecords())
      if (selectedRecords.Contains(entry.second)) selected.Append(entry.first);
  }
  return selected.Op13(selection);
}

InterfacePtr<IUB_ProviderItem> CUB_ListBrowser::ParentOfListed() {
  InterfacePtr<IUB_ProviderItem> parent;
  if (!m_listed || FAILED(m_listed->GetDefaultParentItem(parent.Out()))) parent.Reset();
  return parent;
}

HRESULT CUB_ListBrowser::UpOneLevel() {
  InterfacePtr<IUB_ProviderItem> parent = ParentOfListed();
  if (!parent || FAILED(OpenRootImpl(parent.Get(), 1, 1, 1))) return E_FAIL;
  return S_OK;
}

HRESULT CUB_ListBrowser::CanUpOneLevel(LONG* can) {
  if (!can) return E_INVALIDARG;
  *can = ParentOfListed() ? 1 : 0;
  return S_OK;
}

CUB_ListBrowserItem* CUB_ListBrowser::RecordAt(int row) const {
  if (row < 0 || !m_list) return nullptr;
  LVITEMW read = {};
  read.mask = LVIF_PARAM;
  read.iItem = row;
  if (!SendMessageW(m_list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read))) return nullptr;
  return reinterpret_cast<CUB_ListBrowserItem*>(read.lParam);
}

std::vector<CUB_ListBrowserItem*> CUB_ListBrowser::RecordsInRowOrder() const {
  std::vector<CUB_ListBrowserItem*> records;
  if (!m_list) return records;
  // Read in one go where the list allows it: a message a row costs more than the row's record itself.
  std::vector<LPARAM> params;
  if (platform::ReadListItemParams(m_list, &params)) {
    records.reserve(params.size());
    for (LPARAM param : params) records.push_back(reinterpret_cast<CUB_ListBrowserItem*>(param));
    return records;
  }
  const int rows = static_cast<int>(SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0));
  records.reserve(static_cast<size_t>(std::max(rows, 0)));
  for (int row = 0; row < rows; ++row) records.push_back(RecordAt(row));
  return records;
}

CUB_ListBrowserItem* CUB_ListBrowser::FirstSelectedRecord() const {
  if (!m_list) return nullptr;
  return RecordAt(static_cast<int>(SendMessageW(m_list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)));
}

CUB_ListBrowserItem* CUB_ListBrowser::RecordUnderCursor() const {
  if (!m_list) return nullptr;
  POINT at = {};
  GetCursorPos(&at);
  ScreenToClient(Window(), &at);
  LVHITTESTINFO hit = {};
  hit.pt = at;
  int row = static_cast<int>(SendMessageW(m_list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  return (hit.flags & LVHT_ONITEM) ? RecordAt(row) : nullptr;
}

// list_browser_item.cpp - a list row's record: finding, selecting and filling its row.
#include "framework/list/list_browser_item.h"

#include "framework/list/list_browser.h"

CUB_ListBrowserItem::CUB_ListBrowserItem(CUB_ListBrowser* browser, IUB_ProviderItem* item)
    : CUB_BrowserItem(browser, item) {}

CUB_ListBrowserItem::~CUB_ListBrowserItem() = default;

CUB_ListBrowser* CUB_ListBrowserItem::ListBrowser() const { return static_cast<CUB_ListBrowser*>(Browser()); }

int CUB_ListBrowserItem::FindRow() const {
  CUB_ListBrowser* browser = ListBrowser();
  if (!browser || !browser->GetControlWindow()) return -1;
  // Rows move when the list is sorted or rows go; the row found last time is checked first, so that walks
  // over every record do not search the whole list for each one.
  if (m_rowHint >= 0 && browser->RecordAt(m_rowHint) == this) return m_rowHint;
  LVFINDINFOW find = {};
  find.flags = LVFI_PARAM;
  find.lParam = reinterpret_cast<LPARAM>(this);
  m_rowHint = static_cast<int>(SendMessageW(browser->GetControlWindow(), LVM_FINDITEMW, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(&find)));
  return m_rowHint;
}

BOOL CUB_ListBrowserItem::SetRowState(UINT state, UINT mask) {
  int row = FindRow();
  if (row < 0) return FALSE;
  LVITEMW change = {};
  change.state = state;
  change.stateMask = mask;
  return static_cast<BOOL>(SendMessageW(ListBrowser()->GetControlWindow(), LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                                        reinterpret_cast<LPARAM>(&change)));
}

LONG CUB_ListBrowserItem::Select(LONG noScroll) {
  SetRowState(LVIS_SELECTED, LVIS_SELECTED);
  if (!noScroll) {
    int row = FindRow();
    if (row >= 0) SendMessageW(ListBrowser()->GetControlWindow(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), TRUE);
  }
  return 1;
}

LONG CUB_ListBrowserItem::Deselect() {
  SetRowState(0, LVIS_SELECTED);
  return 1;
}

LONG CUB_ListBrowserItem::IsSelected() {
  CUB_ListBrowser* browser = ListBrowser();
  if (!browser || browser->ListedRecord() == this) return 0;
  int row = FindRow();
  if (row < 0) return 0;
  LRESULT state = SendMessageW(browser->GetControlWindow(), LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED);
  return (state & LVIS_SELECTED) ? 1 : 0;
}

LONG CUB_ListBrowserItem::Expand(LONG, LONG) {
  // Members are read once per record; a Rebuild makes a fresh listed record to read them again.
  if (m_filled) return 1;
  CUB_ListBrowser* browser = ListBrowser();
  if (!browser) return 0;
  LONG added = browser->FillRecord(this);
  if (added > 0) m_filled = 1;
  if (added < 0) m_fillFailed = true;
  return added >= 0 ? 1 : 0;
}

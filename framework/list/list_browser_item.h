// list_browser_item.h - CUB_ListBrowserItem: a list browser's record of one row, held in the row's parameter
// word, and the record of the listed item itself, which has no row.
#pragma once

#include <windows.h>

#include "framework/browser/browser_item.h"

class CUB_ListBrowser;

namespace qxlib {
struct RowSortKey;
}

class CUB_ListBrowserItem : public CUB_BrowserItem {
 public:
  // Registers the record with the browser under its item; no parent until the row is inserted.
  CUB_ListBrowserItem(CUB_ListBrowser* browser, IUB_ProviderItem* item);
  ~CUB_ListBrowserItem() override;

  // Selects the record's row and, unless noScroll, scrolls it into view; 1.
  LONG Select(LONG noScroll) override;
  LONG Deselect() override;
  // 0 for the listed record, which has no row.
  LONG IsSelected() override;
  // Lists the item's members as rows, once per record; nonzero when the members are listed.
  LONG Expand(LONG first, LONG second) override;
  // Whether the members have been listed.
  LONG IsExpanded() override { return m_filled; }
  CUB_BrowserItem* GetParentRecord() override { return m_parent; }

  CUB_ListBrowserItem* Parent() const { return m_parent; }
  // Whether a fill of the record stopped part of the way, leaving some members listed.
  bool FillFailed() const { return m_fillFailed; }
  void SetParent(CUB_ListBrowserItem* parent) { m_parent = parent; }
  // The row that shows the record, -1 when there is none.
  int FindRow() const;
  // Where the row was last seen, checked before the list is searched.
  void SetRowHint(int row) { m_rowHint = row; }

  // While the browser sorts, the record carries its key for the column being sorted on, so that each
  // comparison does not read the item's properties again.
  const qxlib::RowSortKey* SortKey() const { return m_sortKey; }
  void SetSortKey(const qxlib::RowSortKey* key) { m_sortKey = key; }
  // The item's type as the fill read it when the row was inserted, kept for the sort that follows the fill
  // and let go by the first sort.
  void KeepFilledType(const StringObjectPtr& type) { m_filledType = type; }
  StringObjectPtr TakeFilledType() { return std::move(m_filledType); }

 private:
  CUB_ListBrowser* ListBrowser() const;
  BOOL SetRowState(UINT state, UINT mask);

  CUB_ListBrowserItem* m_parent = nullptr;
  LONG m_filled = 0;
  bool m_fillFailed = false;
  const qxlib::RowSortKey* m_sortKey = nullptr;
  StringObjectPtr m_filledType;
  mutable int m_rowHint = -1;
};

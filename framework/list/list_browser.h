// list_browser.h - CUB_ListBrowser: the list kind of the universal browser. It shows the members of one
// provider item (the listed item) as rows of a report-style list view, one row per member and one column per
// item property, sorts them by a column, and turns the list's notifications into browser actions and
// outgoing notifications.
#pragma once

#include <painter_exports.h>
#include <windows.h>

#include <list>
#include <string>
#include <vector>

#include "framework/browser/browser.h"
#include "framework/list/list_browser_column.h"
#include "framework/list/list_browser_item.h"
#include "framework/list/list_sort_key.h"

struct IQX_Workspace;

class CUB_ListBrowser : public CUB_Browser {
 public:
  // withColumns: the browser gets the default columns and sorts; without it one plain "Name" column.
  CUB_ListBrowser(IQX_ServiceContainer* services, HINSTANCE instance, HWND parent, LONG withColumns);

  // IUB_Browser operations of the list kind.
  HRESULT UpOneLevel() override;
  HRESULT CanUpOneLevel(LONG* can) override;
  HRESULT Move(LONG left, LONG top, LONG right, LONG bottom) override;
  HRESULT SelectAll() override;
  HRESULT GetSelection(IEnumObjects** selection) override;
  HRESULT SetFocus() override;
  HRESULT OpenRootImpl(IUB_ProviderItem* item, LONG addToHistory, LONG fill, LONG notify) override;
  CUB_BrowserItem* GetRootRecord() override { return m_listed; }
  HWND GetControlWindow() override { return m_list; }
  BOOL CreateControl() override;
  void CreateImageLists() override;
  LONG RemoveItemImpl(IUB_ProviderItem* item) override;
  HRESULT Connect() override;
  HRESULT Disconnect() override;
  HRESULT SetImageListImpl() override;
  CUB_BrowserItem* NewRecord(IUB_ProviderItem* item) override;
  CUB_BrowserItem* GetRecordFromURL(IStringObject* url) override;
  LONG Clear() override;
  HRESULT Rebuild(LONG refreshOnly, IUB_ProviderItem* start) override;
  HRESULT HitTestImpl(LONG x, LONG y, UINT* flags, IUB_ProviderItem** item) override;

  // IQX_PropertySet: "BrowserType", "ColumnWidths" and "ColumnSortingInfo" to read; "ColumnLayout",
  // "ColumnWidths" and "ColumnSortingInfo" to write; "AutoFitColumnWidth" as a number to write.
  HRESULT GetProperty(IStringObject* name, IStringObject** value) override;
  HRESULT SetProperty(IStringObject* name, IStringObject* value) override;
  HRESULT GetLongProperty(IStringObject* name, LONG* value) override;
  HRESULT SetLongProperty(IStringObject* name, LONG value) override;

  // IQX_Subscriber: the events the list obeys.
  HRESULT OnNotify(LONG event, LPARAM first, LPARAM second) override;
  HRESULT Reserved4() override { return 0; }

  // Columns and sorting.
  void AddColumn(LONG index, IStringObject* title, LONG sortType, LONG sortState, IStringObject* propertyName);
  void AddDefaultColumns();
  void RemoveAllColumns();
  BOOL FormatColumnWidths(StringObjectPtr& text);
  BOOL ApplyColumnWidths(LPCWSTR text);
  BOOL FormatSortingInfo(StringObjectPtr& text);
  BOOL ApplySortingInfo(LPCWSTR text);
  BOOL ApplyColumnLayout(IStringObject* text);
  BOOL AutoFitColumn(LONG index);
  // textsCurrent: every row's texts were just written (a fresh fill), so the sort only moves the rows.
  void SortByColumn(LONG index, LONG toggle, bool textsCurrent = false);
  CUB_ListBrowserColumn* FindColumn(LONG index) const;
  LONG SortColumnIndex() const { return m_sortColumn; }
  const std::list<CUB_ListBrowserColumn*>& Columns() const { return m_columns; }

  // Rows.
  // Inserts the record as the last row under the parent record; nonzero on success. A label and type the
  // item was just asked for are used as they are, not asked for again.
  BOOL InsertRow(CUB_ListBrowserItem* record, CUB_ListBrowserItem* parent, const StringObjectPtr* label = nullptr,
                 const StringObjectPtr* type = nullptr);
  // The same with the open workspace (null: none) already looked up, as a fill does once for all its rows.
  BOOL InsertRow(CUB_ListBrowserItem* record, CUB_ListBrowserItem* parent, const StringObjectPtr* label,
                 const StringObjectPtr* type, IQX_Workspace* workspace);
  // Writes the column texts of a row from its record's item; with read, also hands back the values the key
  // of a sort on the sorted column needs. A type given is the item's, just read.
  void UpdateRowTexts(int row, CUB_ListBrowserItem* record, const CUB_ListBrowserColumn* sorted = nullptr,
                      qxlib::RowSortValues* read = nullptr, const StringObjectPtr* type = nullptr);
  // The same from the property set of the row's item (null: none).
  void WriteRowTexts(int row, IQX_PropertySet* properties, const CUB_ListBrowserColumn* sorted,
                     qxlib::RowSortValues* read, const StringObjectPtr* type);
  // Lists the members of a record's item under the listed record; the number of rows added, -1 on failure.
  LONG FillRecord(CUB_ListBrowserItem* record);
  // The record of the row at an index, of the first selected row, of the row under the mouse cursor.
  CUB_ListBrowserItem* RecordAt(int row) const;
  // Every row's record (null for a row without one), in row order.
  std::vector<CUB_ListBrowserItem*> RecordsInRowOrder() const;
  CUB_ListBrowserItem* FirstSelectedRecord() const;
  CUB_ListBrowserItem* RecordUnderCursor() const;
  CUB_ListBrowserItem* ListedRecord() const { return m_listed; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  ~CUB_ListBrowser() override;

 private:
  // Events, notifications and commands.
  LRESULT OnListNotify(NMHDR* header);
  LRESULT OnCommand(WORD id);
  LRESULT OnDoubleClick();
  LRESULT OnRightClick();
  void BeginLabelEdit(const NMLVDISPINFOW* info);
  void EndLabelEdit(const NMLVDISPINFOW* info);
  LONG ShowContextMenu(CUB_ListBrowserItem* record);
  void ShowOptionsDialog();
  // Whether the listed item is a target of the open workspace.
  bool ListsWorkspaceTarget();
  // Selected rows that are libraries: 0, 1, or 2 for two or more.
  LONG SelectedLibraryCount();
  // The item that UpOneLevel opens (referenced), or null.
  InterfacePtr<IUB_ProviderItem> ParentOfListed();
  void DestroyListed();

  HWND m_list = nullptr;
  CUB_ListBrowserItem* m_listed = nullptr;
  StringObjectPtr m_layout;
  // The listed URL's type and path as last parsed: every member of a listing asks whether it is under a
  // target, and the listed URL is the same for all of them.
  std::u16string m_parsedListedUrl;
  StringObjectPtr m_parsedListedUrlObject;
  StringObjectPtr m_listedUrlType;
  StringObjectPtr m_listedUrlPath;
  bool m_listedUrlIsTargets = false;
  LONG m_sortColumn = 0;
  std::list<CUB_ListBrowserColumn*> m_columns;
  LONG m_withColumns;

  // The row fields of the label edit in progress, put back when it ends.
  LVITEMW m_editRow{};
  // While Clear empties the list: where the rows' records are gathered, to go once the list is empty.
  std::vector<CUB_ListBrowserItem*>* m_clearedRecords = nullptr;
};

// A list browser for the host window, answered through the asked interface. withColumns gives it the default
// columns and sorting. E_OUTOFMEMORY without memory; E_FAIL when its windows cannot be made. *out is null
// whenever the answer is a failure. PL_CreateListBrowser (painter_exports.h).

// browser_test_kinds.h - two small kinds of the browser core for its tests, on the platform's own tree view
// and list view: enough of a kind to show items, fill children by the object-type configuration, select,
// remove and rebuild, so that the core's operations run as they do under the real kinds.
#pragma once

#include <string>
#include <vector>

#include "framework/browser/browser.h"
#include "framework/browser/browser_item.h"

namespace browsertest {

// Notifications the kinds send.
inline constexpr LONG kSelectionEvent = 0x70000000;
inline constexpr LONG kOpenRootEvent = 0x70000004;

// What both kinds record of the events they hear.
struct HeardEvent {
  LONG event;
  LPARAM first;
};

// What both test kinds share: the events they hear (the refresh broadcast refreshes), their type name, the
// window's life (connected while it exists, cleared when it goes) and their control's notifications.
class TestKind : public CUB_Browser {
 public:
  HRESULT OnNotify(LONG event, LPARAM first, LPARAM second) override;
  HRESULT Reserved4() override { return 0; }
  HRESULT GetProperty(IStringObject* name, IStringObject** value) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  HRESULT Move(LONG left, LONG top, LONG right, LONG bottom) override;
  HRESULT SetFocus() override;
  void CreateImageLists() override {}
  HRESULT SetImageListImpl() override { return S_OK; }
  CUB_BrowserItem* GetRecordFromURL(IStringObject* url) override { return RecordOf(FindItemByURL(url)); }

  std::vector<HeardEvent> heard;

 protected:
  TestKind(IQX_ServiceContainer* services, HWND host, LPCWSTR typeName);
  // Creates the parent window and a control of the class inside it.
  BOOL CreateControlOfClass(LPCWSTR className, DWORD style);
  // A notification of the control; its answer is the message's result.
  virtual LRESULT OnControlNotify(NMHDR* header) = 0;
  // Made with its windows, or null; the caller holds the creation reference.
  template <typename Kind>
  static Kind* Created(Kind* browser) {
    if (browser && !browser->CreateControl()) {
      browser->Release();
      return nullptr;
    }
    return browser;
  }

  HWND m_control = nullptr;

 private:
  LPCWSTR m_typeName;
};

// A tree: the root and, below each node, the members of its child groups that the configuration shows.
class TestTreeBrowser final : public TestKind {
 public:
  static TestTreeBrowser* Create(IQX_ServiceContainer* services, HWND host);

  HRESULT OpenRootImpl(IUB_ProviderItem* item, LONG recordHistory, LONG expand, LONG notify) override;
  CUB_BrowserItem* GetRootRecord() override;
  HWND GetControlWindow() override { return m_control; }
  BOOL CreateControl() override;
  LONG RemoveItemImpl(IUB_ProviderItem* item) override;
  CUB_BrowserItem* NewRecord(IUB_ProviderItem* item) override;
  LONG Clear() override;
  HRESULT Rebuild(LONG refreshOnly, IUB_ProviderItem* start) override;
  HRESULT HitTestImpl(LONG x, LONG y, UINT* flags, IUB_ProviderItem** item) override;

  // The record of a tree node, or null.
  CUB_BrowserItem* RecordOfNode(HTREEITEM node) const;
  // Labels of the shown nodes, depth first, each indented by two blanks per level.
  std::vector<std::u16string> Outline() const;
  // Inserts the record's node under the parent record (at the top without one); false when refused.
  bool Insert(CUB_BrowserItem* record, CUB_BrowserItem* parent);

  int rebuilds = 0;
  // The text of the last label edit that ended with a text.
  std::u16string editedLabel;

 protected:
  LRESULT OnControlNotify(NMHDR* header) override;

 private:
  TestTreeBrowser(IQX_ServiceContainer* services, HWND host) : TestKind(services, host, u"Tree") {}
};

// A list: the listed item (without a row) and one row per member of its shown child groups.
class TestListBrowser final : public TestKind {
 public:
  static TestListBrowser* Create(IQX_ServiceContainer* services, HWND host);

  HRESULT OpenRootImpl(IUB_ProviderItem* item, LONG recordHistory, LONG fill, LONG notify) override;
  CUB_BrowserItem* GetRootRecord() override { return m_listed; }
  HWND GetControlWindow() override { return m_control; }
  BOOL CreateControl() override;
  LONG RemoveItemImpl(IUB_ProviderItem* item) override;
  CUB_BrowserItem* NewRecord(IUB_ProviderItem* item) override;
  LONG Clear() override;
  HRESULT Rebuild(LONG refreshOnly, IUB_ProviderItem* start) override;
  HRESULT HitTestImpl(LONG x, LONG y, UINT* flags, IUB_ProviderItem** item) override;

  // Labels of the rows in order.
  std::vector<std::u16string> Rows() const;
  // The row of a record, or -1.
  int RowOf(CUB_BrowserItem* record) const;
  bool InsertRow(CUB_BrowserItem* record);

 protected:
  LRESULT OnControlNotify(NMHDR* header) override;

 private:
  TestListBrowser(IQX_ServiceContainer* services, HWND host) : TestKind(services, host, u"List") {}

  CUB_BrowserItem* m_listed = nullptr;
};

}  // namespace browsertest

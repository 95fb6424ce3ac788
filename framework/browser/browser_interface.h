// browser_interface.h - IUB_Browser: the universal tree or list browser as hosts drive it, followed by the
// operations each kind of browser supplies to the common core.
//
// Callers reach it by slot, so the order below is fixed: 0 QueryInterface, 1 AddRef, 2 Release, then the
// numbered operations. Out pointers carry a reference unless said otherwise.
#pragma once

#include <windows.h>

#include <qxshr190/objects.h>

struct IUB_ProviderItem;
class CUB_BrowserItem;

// {C025C041-9402-11D1-9847-0060B01AC697}
inline constexpr IID IID_IUB_Browser = {0xC025C041, 0x9402, 0x11D1, {0x98, 0x47, 0x00, 0x60, 0xB0, 0x1A, 0xC6, 0x97}};

struct IUB_Browser : IUnknown {
  // 3: shows the item as root and records it in the history.
  virtual HRESULT OpenRoot(IUB_ProviderItem* item) = 0;
  // 4: E_FAIL without a root.
  virtual HRESULT GetRootItem(IUB_ProviderItem** item) = 0;
  // 5: the item shown above a shown item; E_FAIL when it is not shown or is at the top.
  virtual HRESULT GetParentItem(IUB_ProviderItem* item, IUB_ProviderItem** parent) = 0;
  // 6: E_FAIL when the item is not shown.
  virtual HRESULT IsExpanded(IUB_ProviderItem* item, LONG* expanded) = 0;
  // 7: whether any child group of the item would be shown under it.
  virtual HRESULT HasDisplayableChildren(IUB_ProviderItem* item, LONG* has) = 0;
  // 8: S_OK when the node or row of the item went away.
  virtual HRESULT RemoveItem(IUB_ProviderItem* item) = 0;
  // 9, 10: the previous or next root of the history, not recorded again; E_FAIL when there is none.
  virtual HRESULT Back() = 0;
  virtual HRESULT Forward() = 0;
  // 11: list kind only.
  virtual HRESULT UpOneLevel() = 0;
  // 12, 13: *can 1 and the neighbour (referenced) when the history has one.
  virtual HRESULT CanGoBack(LONG* can, IUB_ProviderItem** item) = 0;
  virtual HRESULT CanGoForward(LONG* can, IUB_ProviderItem** item) = 0;
  // 14: list kind only.
  virtual HRESULT CanUpOneLevel(LONG* can) = 0;
  // 15: kind.
  virtual HRESULT Move(LONG left, LONG top, LONG right, LONG bottom) = 0;
  // 16: drops the caller's reference.
  virtual HRESULT Close() = 0;
  // 17: rebuilds the view from its root without sending notifications.
  virtual HRESULT Refresh(LONG mode) = 0;
  // 18: an enumerator over the selected items.
  virtual HRESULT GetSelection(IEnumObjects** selection) = 0;
  // 19: selects the item of the URL, expanding folders along its "path" when it is not shown yet.
  virtual HRESULT SelectURL(IStringObject* url, LONG expand) = 0;
  // 20: selects a library entry by its "path", "target" and "object" parts.
  virtual HRESULT SelectWorkspaceObject(IStringObject* url, LONG byPath) = 0;
  // 21
  virtual HRESULT ClearSelection() = 0;
  // 22: list kind only.
  virtual HRESULT SelectAll() = 0;
  // 23: the control's hit flags and the item at the screen point (none: null).
  virtual HRESULT HitTest(LONG x, LONG y, UINT* flags, IUB_ProviderItem** item) = 0;
  // 24: "Type,Response,Pattern,ChildType,...;" entries; the view is rebuilt when one was taken.
  virtual HRESULT SetObjectTypeConfiguration(LPCWSTR configuration) = 0;
  // 25: E_NOTIMPL.
  virtual HRESULT Reserved25() = 0;
  // 26, 27: the open-request word; while it is set, selection changes are not passed on.
  virtual HRESULT SetOpenRequest(LONG request) = 0;
  virtual HRESULT GetOpenRequest(LONG* request) = 0;
  // 28: selects the item by its URL as an open request.
  virtual HRESULT OpenItem(IUB_ProviderItem* item) = 0;
  // 29: kind.
  virtual HRESULT SetFocus() = 0;
  // 30: starts editing the label of a shown item.
  virtual HRESULT EditLabel(IUB_ProviderItem* item) = 0;
  // 31: the browser's own window.
  virtual HRESULT GetWindow(HWND* window) = 0;
  // 32: a string property of the item into the caller's buffer of size characters, always terminated.
  virtual HRESULT GetItemPropertyText(IUB_ProviderItem* item, LPCWSTR name, LPWSTR buffer, LONG size) = 0;
  // 33: the kind's control window.
  virtual HRESULT GetControl(HWND* control) = 0;
  // 34: makes a new folder in the item's directory and starts editing its label; inList is nonzero
  // for a list browser.
  virtual HRESULT NewFolder(IUB_ProviderItem* item, LONG inList, LPCWSTR targetFolder) = 0;
  // 35: semicolon-separated patterns that names of files must match.
  virtual HRESULT SetFileFilter(LPCWSTR filter) = 0;
  // 36
  virtual HRESULT ContainsItem(IUB_ProviderItem* item, LONG* contains) = 0;
  // 37, 38: a value of the host's own.
  virtual HRESULT SetUserData(LONG_PTR data) = 0;
  virtual HRESULT GetUserData(LONG_PTR* data) = 0;
  // 39: the shown item of that path under a "Workspaces" root; not referenced for the caller, and *item
  // stays as it was when there is none.
  virtual HRESULT FindWorkspaceItem(IStringObject* path, IUB_ProviderItem** item) = 0;

  // Operations of each kind, called by the core.
  // 40: makes the item the shown root.
  virtual HRESULT OpenRootImpl(IUB_ProviderItem* item, LONG recordHistory, LONG expand, LONG notify) = 0;
  // 41: the record of the root, or null.
  virtual CUB_BrowserItem* GetRootRecord() = 0;
  // 42: the native control.
  virtual HWND GetControlWindow() = 0;
  // 43: creates the parent window and the control; nonzero on success.
  virtual BOOL CreateControl() = 0;
  // 44
  virtual void CreateImageLists() = 0;
  // 45: deletes the node or row of the item; nonzero when one went away.
  virtual LONG RemoveItemImpl(IUB_ProviderItem* item) = 0;
  // 46, 47: the core subscribes to and leaves the IDE's event sources; the kinds extend these.
  virtual HRESULT Connect() = 0;
  virtual HRESULT Disconnect() = 0;
  // 48
  virtual HRESULT SetImageListImpl() = 0;
  // 49: a new record of the kind for the item; it registers itself with the browser.
  virtual CUB_BrowserItem* NewRecord(IUB_ProviderItem* item) = 0;
  // 50: the record of the item the URL names, or null.
  virtual CUB_BrowserItem* GetRecordFromURL(IStringObject* url) = 0;
  // 51: removes every record from the control.
  virtual LONG Clear() = 0;
  // 52: rebuilds the control from the root (the core passes 0 and null).
  virtual HRESULT Rebuild(LONG refreshOnly, IUB_ProviderItem* start) = 0;
  // 53: the control's hit flags and the item hit (referenced), or null.
  virtual HRESULT HitTestImpl(LONG x, LONG y, UINT* flags, IUB_ProviderItem** item) = 0;
};

// browser.h - CUB_Browser: the universal browser core. A window that shows provider items as a tree or a
// list, keeps one record per shown item, navigates by item and by URL, keeps a history, applies an
// object-type configuration and tells subscribers what happens in it.
//
// It is abstract: the tree and list kinds derive from it and answer the kind operations of IUB_Browser
// (40 to 53, plus Move, SetFocus and the list's UpOneLevel, CanUpOneLevel and SelectAll), both operations
// of IQX_Subscriber (the events they obey), GetProperty("BrowserType") and the window procedure. Hosts
// drive a browser only through IUB_Browser, its IQX_PropertySet and its IQX_Subscriber.
#pragma once

#include <ide_services.h>
#include <qxshr190.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "framework/browser/action_interface.h"
#include "framework/browser/browser_interface.h"
#include "framework/browser/record_table.h"
#include "framework/history/browser_history.h"
#include "framework/holders/hash_table.h"
#include "framework/holders/interface_ptr.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/items/item_interfaces.h"
#include "framework/providers/provider_interfaces.h"
#include "framework/typeconfig/type_configuration_maps.h"
#include "framework/windows/qx_wnd.h"

class CUB_BrowserItem;

namespace qxlib {

// The class of the window every browser creates under its host window.
inline constexpr WCHAR kBrowserParentClass[] = u"_UBBrowserViewParentClass_";
// The refresh broadcast: every browser that hears it refreshes.
inline constexpr LONG kRefreshBroadcastEvent = 0x70000057;
// {23D9B52F-BDCA-11D1-986F-0060B01AC697}: the library painter, as the container answers it.
inline constexpr IID kPainterService = {0x23D9B52F, 0xBDCA, 0x11D1, {0x98, 0x6F, 0x00, 0x60, 0xB0, 0x1A, 0xC6, 0x97}};

}  // namespace qxlib

class CUB_Browser : public IUB_Browser, public IQX_PropertySet, public IQX_Subscriber, public QXWnd {
 public:
  CUB_Browser(const CUB_Browser&) = delete;
  CUB_Browser& operator=(const CUB_Browser&) = delete;

  // IUnknown, shared by the three interfaces. The count starts at 1 (the creator's); the window holds one
  // more from its binding to its last message.
  HRESULT QueryInterface(REFIID riid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;

  // IUB_Browser operations common to both kinds.
  HRESULT OpenRoot(IUB_ProviderItem* item) override;
  HRESULT GetRootItem(IUB_ProviderItem** item) override;
  HRESULT GetParentItem(IUB_ProviderItem* item, IUB_ProviderItem** parent) override;
  HRESULT IsExpanded(IUB_ProviderItem* item, LONG* expanded) override;
  HRESULT HasDisplayableChildren(IUB_ProviderItem* item, LONG* has) override;
  HRESULT RemoveItem(IUB_ProviderItem* item) override;
  HRESULT Back() override;
  HRESULT Forward() override;
  HRESULT UpOneLevel() override;
  HRESULT CanGoBack(LONG* can, IUB_ProviderItem** item) override;
  HRESULT CanGoForward(LONG* can, IUB_ProviderItem** item) override;
  HRESULT CanUpOneLevel(LONG* can) override;
  HRESULT Close() override;
  HRESULT Refresh(LONG mode) override;
  HRESULT GetSelection(IEnumObjects** selection) override;
  HRESULT SelectURL(IStringObject* url, LONG expand) override;
  HRESULT SelectWorkspaceObject(IStringObject* url, LONG byPath) override;
  HRESULT ClearSelection() override;
  HRESULT SelectAll() override;
  HRESULT HitTest(LONG x, LONG y, UINT* flags, IUB_ProviderItem** item) override;
  HRESULT SetObjectTypeConfiguration(LPCWSTR configuration) override;
  HRESULT Reserved25() override;
  HRESULT SetOpenRequest(LONG request) override;
  HRESULT GetOpenRequest(LONG* request) override;
  HRESULT OpenItem(IUB_ProviderItem* item) override;
  HRESULT EditLabel(IUB_ProviderItem* item) override;
  HRESULT GetWindow(HWND* window) override;
  HRESULT GetItemPropertyText(IUB_ProviderItem* item, LPCWSTR name, LPWSTR buffer, LONG size) override;
  HRESULT GetControl(HWND* control) override;
  HRESULT NewFolder(IUB_ProviderItem* item, LONG inList, LPCWSTR targetFolder) override;
  HRESULT SetFileFilter(LPCWSTR filter) override;
  HRESULT ContainsItem(IUB_ProviderItem* item, LONG* contains) override;
  HRESULT SetUserData(LONG_PTR data) override;
  HRESULT GetUserData(LONG_PTR* data) override;
  HRESULT FindWorkspaceItem(IStringObject* path, IUB_ProviderItem** item) override;
  // Subscribe to the IDE's event source (when there is one) and the publisher, and leave them again.
  HRESULT Connect() override;
  HRESULT Disconnect() override;

  // IQX_PropertySet: the core answers no name; the kinds answer "BrowserType" ("Tree" or "List").
  // SetLongProperty takes "DisplayContextMenu" and "EnableNotifications".
  HRESULT GetProperty(IStringObject* name, IStringObject** value) override;
  HRESULT SetProperty(IStringObject* name, IStringObject* value) override;
  HRESULT Reserved5(void* argument) override;
  HRESULT Reserved6(void* argument) override;
  HRESULT GetLongProperty(IStringObject* name, LONG* value) override;
  HRESULT SetLongProperty(IStringObject* name, LONG value) override;
  HRESULT Reserved9(void* first, void* second) override;
  HRESULT Reserved10(void* first, void* second) override;

  // QXWnd: the window holds a reference to the browser while it is bound.
  LONG OnAttach() override;
  LONG OnFinalMessage() override;

  // Records register and unregister themselves here: the item goes into the shown items under the keys of
  // its URL, and the browser holds a reference to it while it is shown.
  void RegisterItem(IUB_ProviderItem* item, CUB_BrowserItem* record);
  // With a record, the entries stay when another record of the item was registered after it.
  void UnregisterItem(IUB_ProviderItem* item, CUB_BrowserItem* record = nullptr);
  // While every record goes (the kind empties its whole control), the records leave the lookups all at once
  // when it ends instead of one by one, each from wherever its keys lie.
  // A record kept is the one that stays registered (the list's listed record), found again afterwards.
  void BeginDroppingAll(CUB_BrowserItem* kept = nullptr) {
    m_droppingAll = true;
    m_dropped = 0;
    m_keptWhileDropping = kept;
  }
  // The lookups are emptied only when every record went (a control that refused to delete took none).
  void EndDroppingAll();
  // The records registered now.
  int ShownCount() const { return m_records.Count(); }
  // The record of a shown item, or null.
  CUB_BrowserItem* RecordOf(IUB_ProviderItem* item) const;
  // Every record with its item, copied out so that records may go away while the caller walks them; a
  // walk that calls out checks each entry with IsStillShown before it uses the record.
  std::vector<qxlib::RecordTable::Entry> SnapshotRecords() const { return m_records.Snapshot(); }
  bool IsStillShown(const qxlib::RecordTable::Entry& entry) const { return RecordOf(entry.first) == entry.second; }
  // The shown item whose URL names the same item as the URL (part by part); borrowed, or null.
  IUB_ProviderItem* FindItemByURL(IStringObject* url);
  // The record shown first of those whose item's URL had, when it was registered, a "path" (or "object")
  // part equal to the text, with or without its trailing backslashes; null when none does.
  CUB_BrowserItem* FindRecordByPath(IStringObject* text, BOOL byObject);

  // Object-type configuration, as the kinds consult it while they fill a record.
  BOOL IsChildTypeShown(IStringObject* parentType, IStringObject* childType) const;
  // The label and type read for the answer are handed back to a caller that shows the item with them.
  BOOL IsLabelShown(IUB_ProviderItem* item, StringObjectPtr* label = nullptr, StringObjectPtr* type = nullptr);
  // Before the display choices of a record are offered: its type gets an override listing the types of
  // its children.
  void EnsureTypeOverride(CUB_BrowserItem* record);

  // An outgoing notification through the publisher with the browser and the item; nonzero when it was
  // published. Nothing goes out while "EnableNotifications" is 0.
  BOOL Notify(LONG event, IUB_ProviderItem* item);
  // The refresh broadcast, with no sender: through the IDE's event source when the IDE works with
  // workspaces, else through the publisher.
  HRESULT BroadcastRefresh();

  // The context menu's two tables: command ids 5230 and on to the item commands, 5200 and on to the
  // display choices. Each table holds its own references and is emptied after a command of its range.
  void AddCommandAction(WORD id, IQX_Action* action);
  void ClearCommandActions();
  void AddDisplayChoice(WORD id, IStringObject* parentType, IStringObject* childType, LONG marked);
  void ClearDisplayChoices();
  void ExecuteMenuCommand(WORD id);
  void ApplyTypeChoice(WORD id);

  BOOL MatchesFileFilter(IStringObject* name) const;
  // After the selection changed: the workspace's current target follows the selected item.
  void SyncWorkspaceSelection(IUB_ProviderItem* item);
  BOOL IsLibraryListOrProjectItem(IUB_ProviderItem* item);
  // Whether the item's path names a target of the open workspace.
  BOOL IsWorkspaceObjectItem(IUB_ProviderItem* item);
  // Creates the browser's own window under the host's window, bound to the browser; nonzero on success.
  BOOL CreateParentWindow();

  // What the kinds read and keep in the core.
  IQX_ServiceContainer* Services() const { return m_services.Get(); }
  // The IDE-wide event source joined at Connect, kept until Disconnect: the host may let go of its services
  // before the browser's window goes.
  IQX_Publisher* JoinedEventSource() const { return m_joinedEventSource.Get(); }
  IQX_Publisher* Publisher() const { return m_publisher.Get(); }
  IUB_ProviderManager* ProviderManager() const { return m_providerManager.Get(); }
  CUB_BrowserHistory& History() { return m_history; }
  HINSTANCE Instance() const { return m_instance; }
  HWND ParentWindow() const { return m_parentWindow; }
  // The IDE context's flags; 0 without a context.
  DWORD ContextFlags() const;
  LONG RefreshMode() const { return m_refreshMode; }
  LONG DisplaysContextMenu() const { return m_displayContextMenu; }
  LONG NotificationsEnabled() const { return m_notificationsEnabled; }
  void SetNotificationsEnabled(LONG enabled) { m_notificationsEnabled = enabled; }
  LONG LabelEditRequested() const { return m_labelEdit; }
  void SetLabelEditRequested(LONG requested) { m_labelEdit = requested; }
  // The label when an edit began.
  StringObjectPtr& SavedLabel() { return m_savedLabel; }
  // The item shown as root (the listed item of a list), with a reference of the browser's.
  IUB_ProviderItem* RootItem() const { return m_rootItem.Get(); }
  void SetRootItem(IUB_ProviderItem* item) { m_rootItem.AssignRaw(item); }
  BOOL IsClosed() const { return m_closed; }
  void SetClosed(BOOL closed) { m_closed = closed; }
  BOOL KeepScroll() const { return m_keepScroll; }
  void SetKeepScroll(BOOL keep) { m_keepScroll = keep; }
  HIMAGELIST StateImageList() const { return m_stateImageList; }
  BOOL StateImageListBuilt() const { return m_stateImageListBuilt; }
  void SetStateImageList(HIMAGELIST list, BOOL built) {
    m_stateImageList = list;
    m_stateImageListBuilt = built;
  }

  // Browsers alive in the process.
  static LONG LiveCount();

 protected:
  // Holds a reference to the container, finds the publisher and makes the provider manager; the first live
  // browser registers the window class.
  CUB_Browser(IQX_ServiceContainer* services, HINSTANCE instance, HWND parent);
  ~CUB_Browser() override;

 private:
  StringObjectPtr RootType();
  HRESULT WalkPathToURL(IStringObject* url, LONG expand);
  InterfacePtr<IQX_Publisher> EventSource() const;

  LONG_PTR m_userData = 0;
  InterfacePtr<IQX_ServiceContainer> m_services;
  LONG m_labelEdit = 0;
  LONG m_refreshMode = 0;
  InterfacePtr<IQX_Publisher> m_publisher;
  InterfacePtr<IQX_Publisher> m_joinedEventSource;
  InterfacePtr<IUB_ProviderManager> m_providerManager;
  HINSTANCE m_instance;
  HWND m_parentWindow;
  LONG m_displayContextMenu = 0;
  LONG m_notificationsEnabled = 1;
  CUB_BrowserHistory m_history;
  CUB_HashTable<WORD> m_commandChoices;
  CUB_HashTable<WORD> m_commandActions;
  // The shown items: their records, and the indexes that find them by their URLs.
  qxlib::ShownItems m_records;
  bool m_droppingAll = false;
  int m_dropped = 0;  // records gone while dropping all
  CUB_BrowserItem* m_keptWhileDropping = nullptr;
  qxlib::TypeConfigurationMaps m_typeMaps;
  LONG m_openRequest = 0;
  std::atomic<LONG> m_references{1};
  LPWSTR m_fileFilter = nullptr;
  ShrPool* m_fileFilterPool = nullptr;

  // Shared by both kinds.
  InterfacePtr<IUB_ProviderItem> m_rootItem;
  BOOL m_closed = FALSE;
  BOOL m_keepScroll = FALSE;
  HIMAGELIST m_stateImageList = nullptr;
  BOOL m_stateImageListBuilt = FALSE;
  StringObjectPtr m_savedLabel;
};

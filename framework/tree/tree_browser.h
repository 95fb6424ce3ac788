// tree_browser.h - CUB_TreeBrowser: the tree kind of the universal browser. It shows provider items in the
// IDE's tree-view control, reads children on a node's first expansion, sorts siblings, shows a workspace or
// Gridlet project as its root with the current target in bold, rebuilds itself keeping what was open, and
// answers the events, notifications, commands and label edits of its window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/browser/browser.h"

class CUB_TreeBrowserItem;
namespace SourceControlNS {
class IHelper;
}

namespace qxlib {

// The IDE's tree-view control class.
inline constexpr WCHAR kTreeControlClass[] = u"QXTreeView32_100";
// A switch-target request the browser posts to itself, so that it runs after the event that asked for it.
inline constexpr UINT kSwitchTargetMessage = 0x0BE3;

// Outgoing notifications of the tree.
enum TreeNotification : LONG {
  kTreeSelectionChanged = 0x70000000,
  kTreeClick = 0x70000001,
  kTreeDoubleClick = 0x70000002,
  kTreeEnter = 0x70000003,
  kTreeRootOpened = 0x70000004,
  kTreeRootRemoved = 0x70000005,
  kTreeFocus = 0x70000006,
  kTreeBeginDrag = 0x70000007,
  kTreeBeginRightDrag = 0x70000008,
  kTreeSetRoot = 0x70000009,
  kTreeContextChanged = 0x70000010,
  kTreeRefreshKey = 0x70000011,
  kBrowserDetached = 0x70000062,
};

// Incoming events the tree obeys.
enum TreeEvent : LONG {
  kEventRebuildToTop = 0x70000052,
  kEventFileChanged = 0x70000053,
  kEventIsWorkspaceTree = 0x70000054,
  kEventIsTargetTree = 0x70000055,
  kEventCurrentTargetChanged = 0x70000056,
  kEventRefresh = 0x70000057,
  kEventRebuild = 0x70000059,
  kEventWorkspaceChanged = 0x70000060,
  kEventRootOfItem = 0x70000061,
  kEventHasTargetObject = 0x70000064,
  kEventEndSuppression = 0x70000066,
  kEventSwitchTarget = 0x70000069,
};

// The payload of kEventSwitchTarget: a number and three texts, each possibly null.
struct SwitchTargetRequest {
  LONG number;
  LPCWSTR targetPath;
  LPCWSTR applicationLibrary;
  LPCWSTR applicationName;
};

// What kEventRootOfItem asks: for an item the tree shows, a new item of the tree's root, referenced for
// the asker (the list browser answers the same question with the item it lists).
struct RootOfItemRequest {
  IUB_ProviderItem* item;
  IUB_ProviderItem* root;
};

}  // namespace qxlib

class CUB_TreeBrowser final : public CUB_Browser {
 public:
  // A browser with one reference for the caller, its window not made yet; null without memory.
  static CUB_TreeBrowser* New(IQX_ServiceContainer* services, HINSTANCE instance, HWND host);

  // IUB_Browser operations of the tree kind.
  HRESULT Move(LONG left, LONG top, LONG right, LONG bottom) override;
  HRESULT SetFocus() override;
  HRESULT OpenRootImpl(IUB_ProviderItem* item, LONG recordHistory, LONG expand, LONG notify) override;
  CUB_BrowserItem* GetRootRecord() override;
  HWND GetControlWindow() override { return m_tree; }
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

  // "BrowserType" is "Tree"; other names E_FAIL.
  HRESULT GetProperty(IStringObject* name, IStringObject** value) override;

  // IQX_Subscriber: the events of the IDE and of other browsers.
  HRESULT OnNotify(LONG event, LPARAM first, LPARAM second) override;
  HRESULT Reserved4() override { return 0; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // What the records use.
  CUB_TreeBrowserItem* SelectedRecord() const;
  CUB_TreeBrowserItem* RootTreeRecord() const;
  // Label and state of a new node, with the bold current target: the text shown and the state bits.
  std::u16string NodeLabel(IUB_ProviderItem* item, CUB_TreeBrowserItem* record, UINT* state);
  // The same from the item's label (none: the item answered none) and whether it is of type "Targets".
  std::u16string NodeLabel(std::optional<std::u16string_view> label, bool isTarget, CUB_TreeBrowserItem* record,
                           UINT* state);
  // A record going away is forgotten as the bold node.
  void ForgetRecord(CUB_TreeBrowserItem* record);
  // How many records went so far: while it stays the same, every record seen meanwhile is still the same one.
  uint64_t RecordsGone() const { return m_recordsGone; }
  // The extra folder node of a workspace root, once it was added; null otherwise.
  CUB_TreeBrowserItem* ExtraFolderRecord() const { return m_extraFolder; }
  // The browser's window went away: nothing more is done for the engine or the IDE.
  bool IsGone() const { return IsClosed() || !m_tree; }
  // The source-control engine refreshes this tree after its work until the tree disconnects.
  void HandToEngine();

  // The short-label option of the providers: labels show only what follows their last "::".
  static void SetShortLabels(bool on);
  static bool ShortLabels();

 private:
  CUB_TreeBrowser(IQX_ServiceContainer* services, HINSTANCE instance, HWND host);
  ~CUB_TreeBrowser() override;

  // Opening roots and the workspace and Gridlet-project nodes.
  InterfacePtr<IUB_ProviderItem> SubstituteRoot(IUB_ProviderItem* item);
  void AddExtraFolderNode();
  void OpenWorkspaceNode(bool gridletProject);
  void MarkCurrentTarget();

  // Events, notifications and commands of the window.
  LRESULT OnTreeNotify(NMHDR* header);
  LRESULT OnCommand(WORD id);
  LRESULT OnDoubleClick();
  LRESULT OnRightClick();
  LRESULT OnSelectionChanged(NMTREEVIEWW* change);
  LRESULT OnKeyDown(NMTVKEYDOWN* key);
  LRESULT OnBeginDrag(NMTREEVIEWW* drag, bool rightButton);
  LRESULT OnEndLabelEdit(NMTVDISPINFOW* edit);
  void SendContextNotification(IUB_ProviderItem* item);
  void ShowContextMenu(CUB_TreeBrowserItem* record);
  void PostSwitchTarget(const qxlib::SwitchTargetRequest* request);
  void SwitchTarget(qxlib::SwitchTargetRequest* request);
  void ShowOptionsDialog();
  CUB_TreeBrowserItem* RecordUnderCursor();
  void RebuildKeepingScroll();
  void LeaveEngine();

  HWND m_tree = nullptr;
  BOOL m_rebuilding = FALSE;
  int m_scrollX = 0;
  int m_scrollY = 0;
  CUB_TreeBrowserItem* m_bold = nullptr;
  TVITEMW m_editItem = {};
  BOOL m_treeCleared = FALSE;
  BOOL m_skipNextExpanding = FALSE;
  BOOL m_skipNextExpanded = FALSE;
  BOOL m_workspaceNode = FALSE;
  CUB_TreeBrowserItem* m_extraFolder = nullptr;
  // The engine's helper the tree was handed to, kept to leave it through: the IDE context that led to it may
  // be gone when the window goes.
  SourceControlNS::IHelper* m_engineHelper = nullptr;
  uint64_t m_recordsGone = 0;
  // While the whole tree goes at once, the records of its nodes wait here and go afterwards in the order of
  // their memory: in sibling order they would be visited at random, each with its item and texts.
  std::vector<CUB_TreeBrowserItem*>* m_leavingRecords = nullptr;
};

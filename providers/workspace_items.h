// workspace_items.h - the items of workspace (".qxw"), target (".qxt") and Gridlet project (".gtp") files,
// which follow the IDE's events, and the project's library node.
#pragma once

#include <string>

#include "framework/items/expansion_item.h"
#include "framework/items/object_item.h"
#include "providers/actions.h"

namespace qxlib {

// The IDE's events these items publish and answer.
enum WorkspaceItemEvent : LONG {
  kIdeWorkspaceChanged = 0x70000050,
  kIdeProjectChanged = 0x70000051,
  kIdeFileChangeAhead = 0x70000052,
  kIdeIsTargetTree = 0x70000055,
  kIdeRefresh = 0x70000057,
  kIdeRebuildRootOf = 0x70000060,
  kIdeRootOfItem = 0x70000061,
  kIdeBrowserClearing = 0x70000062,
  kIdeNewLibrary = 0x70000067,
};

class ItemSubscription;

}  // namespace qxlib

// An item that follows the IDE's event service. The service holds a small subscription object, not the
// item: an item nobody keeps goes away, and its subscription ends with it.
class CFP_SubscriberItem : public CUB_ObjectItem, public IQX_Subscriber {
 public:
  CFP_SubscriberItem(IQX_ServiceContainer* services, IStringObject* url);

  HRESULT QueryInterface(REFIID riid, void** out) override;
  ULONG AddRef() override { return CUB_ObjectItem::AddRef(); }
  ULONG Release() override { return CUB_ObjectItem::Release(); }
  HRESULT Reserved4() override { return S_OK; }
  // Answers 0 always: an event already handled (its word at 1) is left alone, the clearing browser's release
  // ends the subscription, and the rest goes to OnEvent.
  HRESULT OnNotify(LONG event, LPARAM first, LPARAM second) final;

  [[nodiscard]] bool Subscribed() const { return m_subscription != nullptr; }
  [[nodiscard]] IQX_Publisher* EventService() const { return m_events.Get(); }

 protected:
  ~CFP_SubscriberItem() override;

  virtual void OnEvent(LONG event, LPARAM first, LPARAM second) = 0;

  void Subscribe();
  void Unsubscribe();
  // Publishes through the held event service; nothing when not subscribed.
  void Publish(LONG event, LPARAM first, LONG* second);
  // The root of the browser that holds this item, fresh from its URL; null when no browser answers.
  InterfacePtr<IUB_ProviderItem> RootOfBrowser();
  // Whether the browser holding the item has a workspace file at its root.
  bool WorkspaceRooted();
  // The IDE changed its workspace or project: the browsers rebuild their roots, and the item takes the URL
  // and label of the new one.
  void FollowRootChange();
  // A change of the file is about to be made: refused, with the message, when the file is read-only.
  static void RefuseWhenReadOnly(const std::u16string& path, UINT messageId, LPARAM refusal);
  // The label from the path: an item of a folder listing shows its file name, whatever its folders are
  // called. Otherwise a root made from the IDE's display text (with the extension and a ")") loses its last
  // four characters when an extension is given, and a path without ")" shows its file name. Returns
  // whether the label became a file name.
  bool LabelFromPath(const std::u16string& path, std::u16string_view extension, bool folderListed);
  // "Modification Date", "Size" and "Attributes" of the file at the path.
  void ReadFileFacts(const std::u16string& path);
  // The Git/Subversion engine's state image while the painter shows its single tree; -1 otherwise.
  LONG EngineStateImage();
  [[nodiscard]] std::u16string Path() const;

 private:
  InterfacePtr<IQX_Publisher> m_events;
  qxlib::ItemSubscription* m_subscription = nullptr;
};

class CFP_Workspace final : public CFP_SubscriberItem {
 public:
  CFP_Workspace(IQX_ServiceContainer* services, IStringObject* url, LONG folderListing);
  HRESULT GetChildren(IEnumObjects** out) override;
  HRESULT GetCommands(IEnumObjects** out) override;
  // "StateImageIndex" is asked of the engine anew each time; 0x80004005 while it has none.
  HRESULT GetLongProperty(IStringObject* name, LONG* value) override;

  static LONG LiveCount();

 protected:
  ~CFP_Workspace() override;
  void OnEvent(LONG event, LPARAM first, LPARAM second) override;

 private:
  [[nodiscard]] bool IsNoWorkspace() const;
  HRESULT BuildCommands(ICollectionObject* list);
  LONG m_folderListing;
};

class CFP_Target final : public CFP_SubscriberItem {
 public:
  CFP_Target(IQX_ServiceContainer* services, IStringObject* url, LONG imageIndex, LONG folderListing);
  HRESULT GetChildren(IEnumObjects** out) override;
  HRESULT GetCommands(IEnumObjects** out) override;
  // The held event service, null when not subscribed.
  LONG_PTR GetObjectData() override;

 protected:
  void OnEvent(LONG event, LPARAM first, LPARAM second) override;

 private:
  void FindStateImage();
  void FindImage(LONG imageIndex);
  HRESULT BuildCommands(ICollectionObject* list);
  LONG m_folderListing;
};

class CFP_GTProject final : public CFP_SubscriberItem {
 public:
  CFP_GTProject(IQX_ServiceContainer* services, IStringObject* url);
  HRESULT GetChildren(IEnumObjects** out) override;
  HRESULT GetCommands(IEnumObjects** out) override;

 protected:
  void OnEvent(LONG event, LPARAM first, LPARAM second) override;

 private:
  [[nodiscard]] bool IsNoProject() const;
};

class CFP_GTProjectExpansions final : public CUB_ExpansionItem {
 public:
  CFP_GTProjectExpansions(IQX_ServiceContainer* services, IStringObject* url);
  // One library item per library of the current library list, each name once whatever its case.
  HRESULT GetChildren(IEnumObjects** out) override;
  HRESULT HasChildren(LONG* flag) override;
};

namespace qxlib {
// What the exported creators of workspace and project items do; tests that stand in for the creators reach
// the items through these.
HRESULT CreateWorkspaceItem(IQX_ServiceContainer* services, IStringObject* url, LONG folderListing, REFIID riid,
                            void** out);
HRESULT CreateGTProjectItem(IQX_ServiceContainer* services, IStringObject* url, REFIID riid, void** out);
}  // namespace qxlib

QX_PROVIDER_API HRESULT FP_CreateWorkspaceItem(IQX_ServiceContainer* services, IStringObject* url, LONG folderListing,
                                               REFIID riid, void** out);
QX_PROVIDER_API HRESULT FP_CreateTargetItem(IQX_ServiceContainer* services, IStringObject* url, LONG imageIndex,
                                            LONG folderListing, REFIID riid, void** out);
QX_PROVIDER_API HRESULT FP_CreateGTProjectItem(IQX_ServiceContainer* services, IStringObject* url, REFIID riid,
                                               void** out);
QX_PROVIDER_API HRESULT FP_CreateGTProjectExpansions(IQX_ServiceContainer* services, IStringObject* url, REFIID riid,
                                                     void** out);

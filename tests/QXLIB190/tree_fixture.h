// tree_fixture.h - a tree browser made through its export in a host window of the real IDE host, over the
// test provider's model, with what it publishes recorded and ways to read its nodes.
#pragma once

#include <automation.h>
#include <painter_exports.h>
#include <qxhost/host.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/browser/browser.h"
#include "framework/browser/painter_service.h"
#include "testkit/automation_guard.h"
#include "testkit/testkit.h"
#include "tree_provider.h"


namespace treetest {

// A node of the model with that label and type.
inline NodeSetup Typed(std::u16string label, std::u16string type) {
  NodeSetup setup;
  setup.label = std::move(label);
  setup.type = std::move(type);
  return setup;
}

// One event a subscriber saw: the item's label for a notification that carries one, else the raw argument.
struct SeenEvent {
  LONG id = 0;
  std::u16string item;  // "" when the notification has no item
  LPARAM argument = 0;
};

// Subscribes to a publisher and keeps what it delivers.
class EventRecorder final : public IQX_Subscriber {
 public:
  HRESULT QueryInterface(REFIID riid, void** out) override;
  ULONG AddRef() override { return ++m_references; }
  ULONG Release() override;
  HRESULT OnNotify(LONG event, LPARAM first, LPARAM second) override;
  HRESULT Reserved4() override { return 0; }

  std::vector<SeenEvent> events;
  // The ids seen, in order.
  std::vector<LONG> Ids() const;
  // The events with that id.
  std::vector<SeenEvent> Of(LONG id) const;

 private:
  ULONG m_references = 1;
};

// The library painter as the browsers see it, registered in the host's container.
class FakePainter final : public IPL_PainterService {
 public:
  HRESULT QueryInterface(REFIID riid, void** out) override;
  ULONG AddRef() override { return ++m_references; }
  ULONG Release() override;
  HWND GetPainterWindow() override { return window; }
  LONG GetMode() override { return mode; }
  HFONT GetFont() override { return font; }
  void* GetContext() override { return nullptr; }
  void ShowMostRecentInSingleViewMode() override { ++mostRecentShown; }

  HWND window = nullptr;
  LONG mode = 1025;
  HFONT font = nullptr;
  int mostRecentShown = 0;

 private:
  ULONG m_references = 1;
};

// Commands the host window received, in order.
std::vector<WORD>& HostCommands();

// Workspace items made by the file provider stand-in of the tests, as (URL path) in order.
// While set, FP_CreateWorkspaceItem and FP_CreateGTProjectItem make the module's own items.
extern bool g_moduleWorkspaceItems;
std::vector<std::u16string>& WorkspaceItemRequests();

class TreeBrowserTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override;
  void TearDown() override;

  IQX_ServiceContainer* Services() { return m_host->Services(); }
  CUB_Browser* Core() const;
  HWND Tree();
  // A browser made through the export (the fixture's own is made in SetUp).
  InterfacePtr<IUB_Browser> MakeBrowser(HWND host);
  void CloseBrowser();

  // The model's root "T:\root" with children added by the test, shown as the browser's root.
  NodeSetup& AddNode(const std::u16string& parent, const std::u16string& path, NodeSetup setup = {});
  HRESULT OpenRoot(const std::u16string& path);
  InterfacePtr<IUB_ProviderItem> Item(const std::u16string& path);

  // A node by the labels from the top ("root/a/b"); null when not shown.
  HTREEITEM Node(std::u16string_view labels);
  std::u16string LabelOf(HTREEITEM node);
  std::vector<std::u16string> ChildLabels(HTREEITEM node);
  UINT StateOf(HTREEITEM node, UINT mask);
  bool IsExpanded(HTREEITEM node) { return (StateOf(node, TVIS_EXPANDED) & TVIS_EXPANDED) != 0; }
  int ChildrenCount(HTREEITEM node);
  std::u16string SelectedLabel();
  // The record of the node (its provider item) selected now, as the browser answers it.
  std::vector<std::u16string> SelectionLabels();

  // Publishes an event through the host's publisher, as another browser or the IDE would.
  void Publish(LONG event, LPARAM argument = 0);

  std::unique_ptr<qxhost::IdeHost> m_host;
  std::shared_ptr<TreeModel> m_model = std::make_shared<TreeModel>();
  HWND m_window = nullptr;
  InterfacePtr<IUB_Browser> m_browser;
  EventRecorder* m_recorder = nullptr;     // what goes through the host's publisher
  EventRecorder* m_ideRecorder = nullptr;  // what goes through the IDE-wide event source
  std::unique_ptr<testkit::AutomationGuard> m_guard;
};

}  // namespace treetest

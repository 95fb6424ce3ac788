// tree_workspace_test.cpp - the tree and the IDE's open workspace (written and opened by the real host): the
// workspace root, the current target in bold, the workspace node, the questions the painter asks, and the
// painter's own requests.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <ide_config_registry.h>

#include "framework/browser/browser_item.h"
#include "framework/providers/provider.h"
#include "framework/tree/workspace_folder.h"
#include "framework/url/item_url.h"
#include "framework/url/url_parts.h"
#include "framework/tree/tree_browser.h"
#include "framework/utilities/service_query.h"
#include "tree_fixture.h"

namespace treetest {
namespace {

// The open workspace T:\ws\demo.qxw as the IDE shows it, and the root key made from that.
const std::u16string kRootLabel = u"demo (T:\\ws)";
// Gives "demo (T:\ws).qxw", a key and not a file path. It is built from kRootLabel, which has to
// stay defined above it, as constants in one file are initialized in the order they are written.
const std::u16string kRootKey = kRootLabel + u".qxw";


// Pairs a real workspace in the host with model nodes for the same paths. OpenWorkspace and
// AddWorkspaceNodes are independent, so a test can have either without the other; the paths and
// names in both must be kept in step.
class TreeWorkspaceTest : public TreeBrowserTest {
 protected:
  // Writes T:\ws\demo.qxw with the targets one and two (current: the one named), and opens it in the host.
  void OpenWorkspace(const std::u16string& current) {
    // Succeeds when the folder is already there, which matters because one test calls
    // OpenWorkspace twice to change the current target.
    std::filesystem::create_directories(HostPath() / "ws");
    for (const char16_t* name : {u"one", u"two"}) {
      qxhost::TargetDefinition target;
      target.path = Path(u"ws\\") + name + u".qxt";
      target.applicationName = name;
      // The library is named in the target but no file is written for it here.
      target.applicationLibrary = Path(u"ws\\") + name + u".qxl";
      target.libraries = {target.applicationLibrary};
      ASSERT_TRUE(qxhost::WriteTargetFile(target));
    }
    qxhost::WorkspaceDefinition workspace;
    workspace.path = Path(u"ws\\demo.qxw");
    workspace.targets = {Path(u"ws\\one.qxt"), Path(u"ws\\two.qxt")};
    workspace.currentTarget = Path(u"ws\\") + current + u".qxt";
    ASSERT_TRUE(qxhost::WriteWorkspaceFile(workspace));
    // An empty text means success. A failed ASSERT leaves this helper and not the calling test,
    // which would go on without a workspace.
    ASSERT_EQ(u"", m_host->OpenWorkspace(workspace.path));
    m_host->TakeProblems();
  }

  // The workspace item the file provider makes for the open workspace (its key the IDE's display text with
  // the extension), with the two targets and a folder that happens to carry a target's name.
  void AddWorkspaceNodes() {
    std::u16string workspace = kRootKey;
    NodeSetup root = Typed(kRootLabel, u"Workspaces");
    m_model->Add(workspace, root);
    // Two is added before one on purpose: in alphabetical order the children would come out
    // differently, so the tests can see that the order given here is kept.
    AddNode(workspace, Path(u"ws\\two.qxt"), Typed(u"two", u"Targets"));
    AddNode(workspace, Path(u"ws\\one.qxt"), Typed(u"one", u"Targets"));
    // Same label as the target, but a path without .qxt and another type, so picking the current
    // target by label would mark two nodes.
    AddNode(workspace, Path(u"ws\\one"), Typed(u"one", u"Folders"));
  }

  bool IsBold(HTREEITEM node) { return (StateOf(node, TVIS_BOLD) & TVIS_BOLD) != 0; }

  // Looks at the root and its direct children, in tree order; deeper nodes are not visited. A root
  // must be open.
  std::vector<std::u16string> BoldLabels() {
    std::vector<std::u16string> bold;
    HTREEITEM root = TreeView_GetRoot(Tree());
    if (IsBold(root)) bold.push_back(LabelOf(root));
    for (HTREEITEM child = TreeView_GetChild(Tree(), root); child; child = TreeView_GetNextSibling(Tree(), child))
      if (IsBold(child)) bold.push_back(LabelOf(child));
    return bold;
  }
};

TEST_F(TreeWorkspaceTest, AWorkspacesRootWithoutAWorkspaceShowsNoWorkspace) {
  m_model->Add(u"T:\\all", Typed(u"Workspaces", u"Workspaces"));
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\all"));
  // Comparing the whole list also shows that the item was asked for exactly once.
  EXPECT_EQ(std::vector<std::u16string>{u"(No Workspace)"}, WorkspaceItemRequests());
  EXPECT_EQ(u"(No Workspace)", LabelOf(TreeView_GetRoot(Tree())));
}

TEST_F(TreeWorkspaceTest, AWorkspacesRootShowsTheOpenWorkspaceWithItsCurrentTargetInBold) {
  OpenWorkspace(u"two");
  AddWorkspaceNodes();
  // The opened root is a general Workspaces node with a key of its own; the tree has to replace it
  // with the item found under kRootKey.
  m_model->Add(u"T:\\all", Typed(u"Workspaces", u"Workspaces"));
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\all"));
  EXPECT_EQ(std::vector<std::u16string>{kRootKey}, WorkspaceItemRequests());
  HTREEITEM root = TreeView_GetRoot(Tree());
  EXPECT_EQ(kRootLabel, LabelOf(root));
  // A workspace keeps its targets in the workspace's order; a folder named like a target is no target.
  EXPECT_EQ((std::vector<std::u16string>{u"two", u"one", u"one"}), ChildLabels(root));
  EXPECT_EQ(std::vector<std::u16string>{u"two"}, BoldLabels());

  // The host opens the workspace again with the other current target, and says so.
  OpenWorkspace(u"one");
  // Opening the workspace changes the host's state; the event is what tells the tree to look
  // again.
  Publish(qxlib::kEventCurrentTargetChanged);
  EXPECT_EQ(std::vector<std::u16string>{u"one"}, BoldLabels());
  // Two children are labelled "one", so the label alone does not settle it. The order is two, one,
  // one, and the second child is the target while the third is the folder. The root handle was
  // read before the event, so the check also relies on the node surviving it.
  EXPECT_TRUE(IsBold(TreeView_GetNextSibling(Tree(), TreeView_GetChild(Tree(), root))));
}

TEST_F(TreeWorkspaceTest, ARootThatIsTheWorkspaceAlreadyIsKept) {
  OpenWorkspace(u"one");
  AddWorkspaceNodes();
  ASSERT_EQ(S_OK, OpenRoot(kRootKey));
  // The root's key already matches the open workspace, so no replacement item is requested.
  EXPECT_TRUE(WorkspaceItemRequests().empty());
  EXPECT_EQ(kRootLabel, LabelOf(TreeView_GetRoot(Tree())));
}

TEST_F(TreeWorkspaceTest, QuestionsTheIdeAsksAboutTheTree) {
  struct Case {
    const char* name;
    bool workspaceOpen;
    std::u16string root;
    LONG workspaceTree;
    LONG targetTree;
  };
  // The order matters: the cases without a workspace come first, the third one opens it and the
  // last two go on using it. The same root, demo.qxw, is answered 0 or 1 depending on whether the
  // workspace is open.
  const Case kCases[] = {
      {"a folder", false, u"T:\\root", 0, 0},
      {"the workspace file, no workspace open", false, u"T:\\ws\\demo.qxw", 0, 0},
      {"the workspace file, workspace open", true, u"T:\\ws\\demo.qxw", 1, 0},
      {"a target of the workspace", true, u"T:\\ws\\one.qxt", 0, 1},
      {"a target the workspace lacks", true, u"T:\\ws\\three.qxt", 0, 0},
  };
  m_model->Add(u"T:\\ws\\demo.qxw", Typed(u"demo", u"Workspace"));
  m_model->Add(u"T:\\ws\\one.qxt", Typed(u"one", u"Targets"));
  m_model->Add(u"T:\\ws\\three.qxt", Typed(u"three", u"Targets"));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Opens the workspace once and keeps it for the cases that follow.
    if (c.workspaceOpen && !m_host->HasWorkspace()) OpenWorkspace(u"one");
    if (!c.workspaceOpen) m_host->CloseWorkspace();
    ASSERT_EQ(S_OK, OpenRoot(c.root));
    // Starting from -1 makes a question that nobody answers fail, since both 0 and 1 are valid
    // answers. The receiver writes through the pointer passed as LPARAM.
    LONG answer = -1;
    Core()->OnNotify(qxlib::kEventIsWorkspaceTree, reinterpret_cast<LPARAM>(&answer), 0);
    EXPECT_EQ(c.workspaceTree, answer);
    answer = -1;
    Core()->OnNotify(qxlib::kEventIsTargetTree, reinterpret_cast<LPARAM>(&answer), 0);
    EXPECT_EQ(c.targetTree, answer);
  }
}

TEST_F(TreeWorkspaceTest, TheCurrentTargetIsAskedForItsTargetObject) {
  LONG answer = 0;
  Core()->OnNotify(qxlib::kEventHasTargetObject, reinterpret_cast<LPARAM>(&answer), 0);
  EXPECT_EQ(0, answer);
  // The same question now gets 1, because the open workspace has a current target.
  OpenWorkspace(u"two");
  Core()->OnNotify(qxlib::kEventHasTargetObject, reinterpret_cast<LPARAM>(&answer), 0);
  EXPECT_EQ(1, answer);
}

TEST_F(TreeWorkspaceTest, AChangedWorkspaceOfAShownNodeReopensTheWorkspaceNode) {
  // The test keeps its own reference to the painter, so it can read the counters after registering
  // it, and gives it up at the end once the service is revoked.
  auto painter = new FakePainter();
  Services()->RegisterService(qxlib::kPainterService, painter);
  OpenWorkspace(u"one");
  AddWorkspaceNodes();
  // The workspace nodes are in the model but not under this root, so the tree starts out without
  // showing the workspace.
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\root"));

  // An item the tree does not hold: nothing happens.
  InterfacePtr<IUB_ProviderItem> stranger = Item(Path(u"ws\\one"));
  ASSERT_TRUE(stranger);
  Core()->OnNotify(qxlib::kEventWorkspaceChanged, reinterpret_cast<LPARAM>(stranger.Get()), 0);
  EXPECT_TRUE(WorkspaceItemRequests().empty());
  EXPECT_EQ(u"root", LabelOf(TreeView_GetRoot(Tree())));

  // The item the tree shows, as the workspace item publishes itself.
  InterfacePtr<IUB_ProviderItem> shown;
  ASSERT_EQ(S_OK, Core()->GetRootItem(shown.Out()));
  // Drops the event of the first OpenRoot, so the single kTreeRootOpened counted below comes from
  // the reopening.
  m_recorder->events.clear();
  Core()->OnNotify(qxlib::kEventWorkspaceChanged, reinterpret_cast<LPARAM>(shown.Get()), 0);
  EXPECT_EQ(std::vector<std::u16string>{kRootKey}, WorkspaceItemRequests());
  EXPECT_EQ(kRootLabel, LabelOf(TreeView_GetRoot(Tree())));
  EXPECT_EQ(1u, m_recorder->Of(qxlib::kTreeRootOpened).size());
  EXPECT_EQ(1, painter->mostRecentShown);
  Services()->RevokeService(qxlib::kPainterService);
  painter->Release();
}

TEST_F(TreeWorkspaceTest, TheDeleteKeyGoesToTheSingleViewPainter) {
  struct Case {
    const char* name;
    bool painter;
    LONG mode;
    std::vector<WORD> commands;
  };
  // The painter's mode decides: the command is sent for the first mode and not for 0. An empty
  // list means that Delete sends no command to the host.
  const Case kCases[] = {
      {"single-view painter", true, 1025, {1266}},
      {"ordinary painter", true, 0, {}},
      {"no painter", false, 0, {}},
  };
  AddNode(u"T:\\root", u"T:\\root\\a", Typed(u"a", u"Window"));
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\root"));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A painter is made in each case but registered only where the case has one, so the cleanup at
    // the end of the loop is the same for all three.
    auto painter = new FakePainter();
    painter->mode = c.mode;
    if (c.painter) Services()->RegisterService(qxlib::kPainterService, painter);
    // The list of commands outlives a case and would otherwise carry the first case's entry into
    // the second.
    HostCommands().clear();
    // Delete acts on the tree with a node selected and the focus in place, so both are set again
    // for each case.
    ASSERT_TRUE(automation::SelectTreeItem(Tree(), Node(u"root/a")));
    ::SetFocus(Tree());
    ASSERT_TRUE(automation::PressKey(VK_DELETE));
    EXPECT_EQ(c.commands, HostCommands());
    Services()->RevokeService(qxlib::kPainterService);
    painter->Release();
  }
}

TEST_F(TreeWorkspaceTest, TheTreeTakesThePaintersFont) {
  auto painter = new FakePainter();
  // A stock font belongs to the system and needs no deletion.
  painter->font = reinterpret_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
  Services()->RegisterService(qxlib::kPainterService, painter);
  // The fixture's own browser existed before the painter was registered, so a second one is made
  // now to pick up the font when it is created.
  InterfacePtr<IUB_Browser> second = MakeBrowser(m_window);
  ASSERT_TRUE(second);
  HWND control = nullptr;
  second->GetControl(&control);
  EXPECT_EQ(painter->font, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  HWND window = nullptr;
  second->GetWindow(&window);
  // The window goes before the painter is revoked and released, so the tree does not outlive the
  // owner of its font.
  DestroyWindow(window);
  Services()->RevokeService(qxlib::kPainterService);
  painter->Release();
}

// {7C1D2E3F-4A5B-4C6D-8E9F-0A1B2C3D4E01}: the test's file provider.
constexpr GUID kTreeFileProvider = {0x7C1D2E3F, 0x4A5B, 0x4C6D, {0x8E, 0x9F, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x01}};

// Makes the test model's item for a "file" URL's path, as the file provider makes folder items.
class ModelProvider final : public CUB_Provider {
 public:
  // The model is shared with the fixture, so nodes a test adds after creating the provider are
  // found too.
  ModelProvider(IQX_ServiceContainer* services, std::shared_ptr<TreeModel> model)
      : CUB_Provider(services), m_model(std::move(model)) {}
  // Turns the URL's path into a model item. A URL without a path, or a path that yields no item,
  // gives E_FAIL and leaves the caller's pointer untouched.
  HRESULT CreateItem(IStringObject* url, IUB_ProviderItem** out) override {
    qxlib::ItemUrl parsed = qxlib::ItemUrl::Parse(url);
    LPCWSTR path = parsed.GetText(qxlib::kUrlPath);
    InterfacePtr<IUB_ProviderItem> item;
    if (path) item = MakeTreeItem(m_services.Get(), m_model, path);
    if (!item) return E_FAIL;
    *out = item.Get();
    // The local holder drops its reference on return, so the caller needs one of its own.
    item->AddRef();
    return S_OK;
  }

 private:
  std::shared_ptr<TreeModel> m_model;
};

// A workspace of the IDE with a folder of its own; it has no targets.
class FolderWorkspace final : public IQX_Workspace, public IQX_WorkspaceInfo, public IQX_WorkspaceFolder {
 public:
  // Each interface is a separate base with its own table of methods, so the pointer must be cast
  // to the exact base before it is stored as void. IUnknown is answered through IQX_Workspace each
  // time, which keeps the object's identity the same as COM requires. On an unknown id the output
  // stays null and no reference is taken.
  HRESULT QueryInterface(REFIID riid, void** out) override {
    *out = nullptr;
    if (IsSameIid(riid, IID_IUnknown) || IsSameIid(riid, IID_IQX_IdeWorkspace))
      *out = static_cast<IQX_Workspace*>(this);
    else if (IsSameIid(riid, IID_IQX_WorkspaceInfo))
      *out = static_cast<IQX_WorkspaceInfo*>(this);
    else if (IsSameIid(riid, IID_IQX_WorkspaceFolder))
      *out = static_cast<IQX_WorkspaceFolder*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  // A plain counter without interlocked operations, so the object must stay on one thread.
  ULONG AddRef() override { return ++m_references; }
  ULONG Release() override {
    // The count is copied first because the member is gone after the delete.
    ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }
  // The name has no extension; GetFileObject gives the same path with .qxw. The test's model uses
  // the first as the label and the second as the key.
  HRESULT GetName(IStringObject** out) override { return ShrStringCreate(u"T:\\ws\\demo", out); }
  HRESULT GetImageIndex(LONG* index) override {
    *index = -1;
    return S_OK;
  }
  HRESULT AddSolution(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT RemoveSolution() override { return E_NOTIMPL; }
  // The name "Sources" differs from the label "src" that the test expects, so the node's label has
  // to come from the provider's item and not from here.
  HRESULT GetFolderName(LPWSTR* name) override { return Copy(u"Sources", name); }
  // Must match a path in the test's model, as the provider looks the folder up there.
  HRESULT GetFolderPath(LPWSTR* path) override { return Copy(u"T:\\src", path); }
  HRESULT FindTarget(LPCWSTR, IQX_Target** out) override { return None(out); }
  HRESULT GetCurrentTarget(IQX_Target** out) override { return None(out); }
  HRESULT GetCurrentTargetToo(IQX_Target** out) override { return None(out); }
  HRESULT GetFileObject(IStringObject** out) override { return ShrStringCreate(u"T:\\ws\\demo.qxw", out); }
  HRESULT EnumTargets(IEnumObjects**) override { return E_NOTIMPL; }
  HRESULT RereadTarget(IQX_Target*) override { return E_NOTIMPL; }
  HRESULT PrepareTarget(IQX_Target*) override { return E_NOTIMPL; }
  HRESULT GetHostObject(IUnknown**) override { return E_NOTIMPL; }
  HRESULT DeployWorkspace() override { return E_NOTIMPL; }
  HRESULT GetSccClient(IUnknown**) override { return E_NOTIMPL; }
  HRESULT QueryService(REFGUID, void**) override { return E_NOTIMPL; }
  // Target management, builds and the SCC client are not offered.
  HRESULT ActivateTarget(IQX_Target*) override { return E_NOTIMPL; }
  HRESULT DeployTarget(IQX_Target*) override { return E_NOTIMPL; }
  HRESULT RemoveTarget(IQX_Target*) override { return E_NOTIMPL; }
  HRESULT IncrementalBuildAll() override { return E_NOTIMPL; }
  HRESULT FullBuildAll() override { return E_NOTIMPL; }
  HRESULT DebugTarget(IQX_Target*) override { return E_NOTIMPL; }
  HRESULT Reserved29() override { return E_NOTIMPL; }
  HRESULT ReconnectSourceControl() override { return E_NOTIMPL; }
  HRESULT OpenSourceControlProject(LONG, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }
  LONG RunSettingsSheet(HWND) override { return 0; }
// Gives the interface's numbered slots one shared body. Each number must name a method that the
// bases declare, because override makes a wrong one fail to compile.
#define FOLDER_WORKSPACE_RESERVED(n) \
  HRESULT Reserved##n() override { return E_NOTIMPL; }
  FOLDER_WORKSPACE_RESERVED(3)
  FOLDER_WORKSPACE_RESERVED(4)
  FOLDER_WORKSPACE_RESERVED(6)
  FOLDER_WORKSPACE_RESERVED(7)
  FOLDER_WORKSPACE_RESERVED(8)
  FOLDER_WORKSPACE_RESERVED(13)
  FOLDER_WORKSPACE_RESERVED(16)
  FOLDER_WORKSPACE_RESERVED(17)
  FOLDER_WORKSPACE_RESERVED(20)
  FOLDER_WORKSPACE_RESERVED(21)
#undef FOLDER_WORKSPACE_RESERVED

 private:
  // Returns a fresh copy that the caller owns. The size includes the terminating zero: "Sources"
  // takes (7 + 1) * 2 = 16 bytes.
  static HRESULT Copy(LPCWSTR text, LPWSTR* out) {
    size_t size = (std::char_traits<char16_t>::length(text) + 1) * sizeof(WCHAR);
    *out = static_cast<LPWSTR>(ShrAlloc(size));
    std::memcpy(*out, text, size);
    return S_OK;
  }
  // Clears the output as well as failing, so a caller that tests the pointer alone also sees that
  // there is no target.
  static HRESULT None(IQX_Target** out) {
    *out = nullptr;
    return E_FAIL;
  }
  // Starts at 1 for the creator, who must call Release after registering the object.
  ULONG m_references = 1;
};

TEST_F(TreeWorkspaceTest, AWorkspaceRootShowsTheWorkspacesOwnFolderOnce) {
  auto registry = qxlib::QueryServiceAs<IQX_ConfigurationRegistry>(Services(), IID_IQX_ConfigurationRegistry);
  ASSERT_TRUE(registry);
  // Points the "file" entry at the test's provider, so the item for the workspace's folder path is
  // made from the model.
  registry->SetIdentifierValue(u"Browser", u"file", kTreeFileProvider);
  auto* provider = new ModelProvider(Services(), m_model);
  Services()->RegisterService(kTreeFileProvider, static_cast<IUB_Provider*>(provider));
  // Gives up the creator's reference; from here the registered service keeps the provider alive.
  provider->Release();
  auto* workspace = new FolderWorkspace();
  // Registered under the IDE workspace's id, so this object stands in for a workspace opened by
  // the host; no OpenWorkspace is needed.
  Services()->RegisterService(IID_IQX_IdeWorkspace, static_cast<IQX_Workspace*>(workspace));
  workspace->Release();

  m_model->Add(u"T:\\src", Typed(u"src", u"Folders"));
  // Key and label repeat what FolderWorkspace returns from GetFileObject and GetName. If they
  // drift apart, the tree's request for the workspace finds no matching node.
  m_model->Add(u"T:\\ws\\demo.qxw", Typed(u"T:\\ws\\demo", u"Workspaces"));
  AddNode(u"T:\\ws\\demo.qxw", u"T:\\ws\\one.qxt", Typed(u"one", u"Targets"));
  m_model->Add(u"T:\\all", Typed(u"Workspaces", u"Workspaces"));
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\all"));
  HTREEITEM root = TreeView_GetRoot(Tree());
  // The model lists one child, the target; src is added by the tree from the workspace's folder
  // and comes after it.
  EXPECT_EQ((std::vector<std::u16string>{u"one", u"src"}), ChildLabels(root));

  // The folder node is marked as the workspace's, and the painter knows its path.
  HTREEITEM folder = Node(u"T:\\ws\\demo/src");
  ASSERT_TRUE(folder);
  TVITEMW item = {};
  item.mask = TVIF_HANDLE | TVIF_PARAM;
  item.hItem = folder;
  ASSERT_TRUE(TreeView_GetItem(Tree(), &item));
  InterfacePtr<IQxFolderQuilletExt> extension;
  // The extension is asked of the provider item inside the node's record, so the mark is checked
  // on the object that others receive from the tree.
  ASSERT_EQ(S_OK, reinterpret_cast<CUB_BrowserItem*>(item.lParam)->Item()->QueryInterface(
                      IID_IQxFolderQuilletExt, reinterpret_cast<void**>(extension.Out())));
  BYTE flag = 0;
  extension->GetFlag(&flag);
  EXPECT_EQ(1, flag);
  LPCWSTR shared = nullptr;
  extension->GetFolderPath(&shared);
  EXPECT_EQ(std::u16string(u"T:\\src"), shared);

  // A rebuild shows it once again, not twice.
  ASSERT_EQ(S_OK, m_browser->Refresh(0));
  // The root is read again because a rebuild may replace the node that the earlier handle stood
  // for.
  EXPECT_EQ((std::vector<std::u16string>{u"one", u"src"}), ChildLabels(TreeView_GetRoot(Tree())));
  // The services are withdrawn so that nothing later in the process finds the test's workspace or
  // provider.
  Services()->RevokeService(IID_IQX_IdeWorkspace);
  Services()->RevokeService(kTreeFileProvider);
}

}  // namespace
}  // namespace treetest

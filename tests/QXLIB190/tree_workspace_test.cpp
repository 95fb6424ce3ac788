// tree_workspace_test.cpp - the tree and the IDE's open workspace (written and opened by the real host): the
// workspace root, the current target in bold, the workspace node, the questions the painter asks, and the
// painter's own requests.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/browser/browser_item.h"
#include "framework/tree/tree_browser.h"
#include "framework/utilities/service_query.h"
#include "tree_fixture.h"

namespace treetest {
namespace {

class TreeWorkspaceTest : public TreeBrowserTest {
 protected:
  // Writes T:\ws\demo.qxw with the targets one and two (current: the one named), and opens it in the host.
  void OpenWorkspace(const std::u16string& current) {
    std::filesystem::create_directories(HostPath() / "ws");
    for (const char16_t* name : {u"one", u"two"}) {
      qxhost::TargetDefinition target;
      target.path = Path(u"ws\\") + name + u".qxt";
      target.applicationName = name;
      target.applicationLibrary = Path(u"ws\\") + name + u".qxl";
      target.libraries = {target.applicationLibrary};
      ASSERT_TRUE(qxhost::WriteTargetFile(target));
    }
    qxhost::WorkspaceDefinition workspace;
    workspace.path = Path(u"ws\\demo.qxw");
    workspace.targets = {Path(u"ws\\one.qxt"), Path(u"ws\\two.qxt")};
    workspace.currentTarget = Path(u"ws\\") + current + u".qxt";
    ASSERT_TRUE(qxhost::WriteWorkspaceFile(workspace));
    ASSERT_EQ(u"", m_host->OpenWorkspace(workspace.path));
    m_host->TakeProblems();
  }

  // The workspace item the file provider makes for the open workspace, with the two targets and a folder
  // that happens to carry a target's name.
  void AddWorkspaceNodes() {
    std::u16string workspace = Path(u"ws\\demo.qxw");
    NodeSpec root = Typed(Path(u"ws\\demo"), u"Workspaces");
    m_model->Add(workspace, root);
    AddNode(workspace, Path(u"ws\\two.qxt"), Typed(u"two", u"Targets"));
    AddNode(workspace, Path(u"ws\\one.qxt"), Typed(u"one", u"Targets"));
    AddNode(workspace, Path(u"ws\\one"), Typed(u"one", u"Folders"));
  }

  bool IsBold(HTREEITEM node) { return (StateOf(node, TVIS_BOLD) & TVIS_BOLD) != 0; }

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
  EXPECT_EQ(std::vector<std::u16string>{u"(No Workspace)"}, WorkspaceItemRequests());
  EXPECT_EQ(u"(No Workspace)", LabelOf(TreeView_GetRoot(Tree())));
}

TEST_F(TreeWorkspaceTest, AWorkspacesRootShowsTheOpenWorkspaceWithItsCurrentTargetInBold) {
  OpenWorkspace(u"two");
  AddWorkspaceNodes();
  m_model->Add(u"T:\\all", Typed(u"Workspaces", u"Workspaces"));
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\all"));
  EXPECT_EQ(std::vector<std::u16string>{Path(u"ws\\demo.qxw")}, WorkspaceItemRequests());
  HTREEITEM root = TreeView_GetRoot(Tree());
  EXPECT_EQ(Path(u"ws\\demo"), LabelOf(root));
  // A workspace keeps its targets in the workspace's order; a folder named like a target is no target.
  EXPECT_EQ((std::vector<std::u16string>{u"two", u"one", u"one"}), ChildLabels(root));
  EXPECT_EQ(std::vector<std::u16string>{u"two"}, BoldLabels());

  // The host opens the workspace again with the other current target, and says so.
  OpenWorkspace(u"one");
  Publish(qxlib::kEventCurrentTargetChanged);
  EXPECT_EQ(std::vector<std::u16string>{u"one"}, BoldLabels());
  EXPECT_TRUE(IsBold(TreeView_GetNextSibling(Tree(), TreeView_GetChild(Tree(), root))));
}

TEST_F(TreeWorkspaceTest, ARootThatIsTheWorkspaceAlreadyIsKept) {
  OpenWorkspace(u"one");
  AddWorkspaceNodes();
  ASSERT_EQ(S_OK, OpenRoot(Path(u"ws\\demo.qxw")));
  EXPECT_TRUE(WorkspaceItemRequests().empty());
  EXPECT_EQ(Path(u"ws\\demo"), LabelOf(TreeView_GetRoot(Tree())));
}

TEST_F(TreeWorkspaceTest, QuestionsTheIdeAsksAboutTheTree) {
  struct Case {
    const char* name;
    bool workspaceOpen;
    std::u16string root;
    LONG workspaceTree;
    LONG targetTree;
  };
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
    if (c.workspaceOpen && !m_host->HasWorkspace()) OpenWorkspace(u"one");
    if (!c.workspaceOpen) m_host->CloseWorkspace();
    ASSERT_EQ(S_OK, OpenRoot(c.root));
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
  OpenWorkspace(u"two");
  Core()->OnNotify(qxlib::kEventHasTargetObject, reinterpret_cast<LPARAM>(&answer), 0);
  EXPECT_EQ(1, answer);
}

TEST_F(TreeWorkspaceTest, AChangedWorkspaceOfAShownNodeReopensTheWorkspaceNode) {
  auto painter = new FakePainter();
  Services()->RegisterService(qxlib::kPainterService, painter);
  OpenWorkspace(u"one");
  AddWorkspaceNodes();
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\root"));

  // A key of no node shown: nothing happens.
  StringObjectPtr stranger(NodeUrl(Path(u"ws\\one"), *m_model->Find(Path(u"ws\\one"))).c_str());
  Core()->OnNotify(qxlib::kEventWorkspaceChanged, reinterpret_cast<LPARAM>(stranger.Get()), 0);
  EXPECT_TRUE(WorkspaceItemRequests().empty());
  EXPECT_EQ(u"root", LabelOf(TreeView_GetRoot(Tree())));

  StringObjectPtr shown(NodeUrl(u"T:\\root", *m_model->Find(u"T:\\root")).c_str());
  StringObjectPtr key;
  ASSERT_EQ(S_OK, shown.Get()->UrlKey(key.Out()));
  m_recorder->events.clear();
  Core()->OnNotify(qxlib::kEventWorkspaceChanged, reinterpret_cast<LPARAM>(key.Get()), 0);
  EXPECT_EQ(std::vector<std::u16string>{Path(u"ws\\demo.qxw")}, WorkspaceItemRequests());
  EXPECT_EQ(Path(u"ws\\demo"), LabelOf(TreeView_GetRoot(Tree())));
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
  const Case kCases[] = {
      {"single-view painter", true, 1025, {1266}},
      {"ordinary painter", true, 0, {}},
      {"no painter", false, 0, {}},
  };
  AddNode(u"T:\\root", u"T:\\root\\a", Typed(u"a", u"Window"));
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\root"));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto painter = new FakePainter();
    painter->mode = c.mode;
    if (c.painter) Services()->RegisterService(qxlib::kPainterService, painter);
    HostCommands().clear();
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
  painter->font = reinterpret_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
  Services()->RegisterService(qxlib::kPainterService, painter);
  InterfacePtr<IUB_Browser> second = MakeBrowser(m_window);
  ASSERT_TRUE(second);
  HWND control = nullptr;
  second->GetControl(&control);
  EXPECT_EQ(painter->font, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  HWND window = nullptr;
  second->GetWindow(&window);
  DestroyWindow(window);
  Services()->RevokeService(qxlib::kPainterService);
  painter->Release();
}

}  // namespace
}  // namespace treetest

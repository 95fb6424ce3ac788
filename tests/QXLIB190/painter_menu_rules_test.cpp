// painter_menu_rules_test.cpp - the painter's menu as it opens over a selection: which items are grayed,
// the Back and Forward texts, the toolbar's buttons, and the source-control items over the workspace's SCC
// client, on the sample workspace with a second target bound to a folder.
#include <qxhost/workspace_files.h>
#include <qxsys190.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "fakes/browser_test_items.h"
#include "fakes/scc_fakes.h"
#include "fakes/scc_properties_fakes.h"
#include "librarypainter/view.h"
#include "providers/library_item.h"
#include "painter_fixture.h"
#include "testkit/automation_guard.h"

namespace paintertest {
namespace {

// The items the rules set outside source control, Back, Forward and Up aside.
const std::vector<UINT> kMenuRuleItems = {1268,  1630,  1620,  20027, 1616,  20112, 20123, 20057, 20056, 20026,
                                          20090, 20092, 20096, 20095, 20025, 1612,  1262,  1618,  1614,  20016,
                                          20022, 20012, 20014, 20015, 1266,  1640,  20101};
// Get, Check In, Check Out, Undo, Add, Remove, Differences, History, Refresh, Properties, Advanced, Run, Backup.
const std::vector<UINT> kMenuRuleSccItems = {20104, 1622,  1624,  20023, 20028, 20030, 1632,
                                             20036, 20058, 20110, 20037, 1634,  20115};

class PainterMenuRulesTest : public PainterTest {
 protected:
  void SetUp() override {
    PainterTest::SetUp();
    fakes::ResetSccFakes();
    fakes::ResetSccPropertiesFakes();
    std::filesystem::create_directories(HostPath() / "app");
    std::ofstream(HostPath() / "app" / "notes.txt") << "notes\n";
    std::filesystem::copy_file(HostPath() / "sample" / "app.qxl", HostPath() / "sample" / "rt.qxd");
    qxhost::TargetDefinition bound{Path(u"sample\\bound.qxt"), u"bound", u"", {}, {}, 0, Path(u"app")};
    ASSERT_TRUE(qxhost::WriteTargetFile(bound));
    qxhost::WorkspaceDefinition workspace{Path(u"sample\\two.qxw"), {Path(u"sample\\app.qxt"), bound.path}, {}};
    ASSERT_TRUE(qxhost::WriteWorkspaceFile(workspace));
    StartHost(kContextWorkspace, false);
    ASSERT_EQ(u"", m_host->OpenWorkspace(workspace.path));
    ASSERT_NE(nullptr, OpenPainter());
    // The folders show workspaces and targets too, as the painter's options allow.
    Painter()->Record()->includeItems[1] = 1;
    Painter()->Record()->includeItems[2] = 1;
    Command(20068);
  }
  void TearDown() override {
    PainterTest::TearDown();
    fakes::ResetSccFakes();
    fakes::ResetSccPropertiesFakes();
  }

  HMENU Menu() const { return GetMenu(m_host->Frame()); }
  // The menu opened as a person opens it: the frame initialises it and its painter's rules run.
  void OpenMenu() const {
    SendMessageW(m_host->Frame(), WM_INITMENU, reinterpret_cast<WPARAM>(Menu()), 0);
    automation::PumpMessages();
  }
  bool Enabled(UINT id) const {
    UINT state = GetMenuState(Menu(), id, MF_BYCOMMAND);
    return state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED));
  }
  std::u16string Text(UINT id) const {
    WCHAR text[128] = {};
    GetMenuStringW(Menu(), id, text, 128, MF_BYCOMMAND);
    return text;
  }
  std::set<UINT> EnabledAmong(const std::vector<UINT>& ids) const {
    std::set<UINT> enabled;
    for (UINT id : ids)
      if (Enabled(id)) enabled.insert(id);
    return enabled;
  }
  LONG ToolbarState(UINT id) const { return SysGetToolbarButtonState(SysGetPainterToolbar(m_context, m_painter), id); }

  // Clicks the node of the folder tree below the test's drive ("sample/app.qxl").
  void SelectInTree(const std::u16string& path) const {
    HTREEITEM node = ExpandPath(TreeControl(), u"Computer/Local Disk (T:)/" + path);
    ASSERT_NE(nullptr, node) << text::ToUtf8(path) << automation::RenderUtf8(TreeControl());
    ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), node));
    automation::PumpMessages();
  }
  // The list's selection emptied, the list the active view.
  void ClearListSelection() const {
    ASSERT_EQ(S_OK, Painter()->GetListView()->Browser()->ClearSelection());
    ::SetFocus(ListControl());
    automation::PumpMessages();
    ASSERT_EQ(Painter()->GetListView(), Painter()->GetActiveView());
  }

  // How a case reaches its selection. The folders list no runtime libraries, workspaces or targets: a runtime
  // library is opened in the list as its own root, a workspace or target file is the tree's root. The cases that
  // use the drive's folders come first.
  struct MenuRuleSelection {
    MenuRuleSelection(std::u16string treeNode, std::vector<std::u16string> listRows = {}, bool emptyList = false)
        : tree(std::move(treeNode)), list(std::move(listRows)), clearList(emptyList) {}
    static MenuRuleSelection InList(std::u16string library, std::vector<std::u16string> rows, bool empty = false) {
      MenuRuleSelection selection(u"", std::move(rows), empty);
      selection.listRoot = std::move(library);
      return selection;
    }
    static MenuRuleSelection AsTreeRoot(std::u16string file, LPCWSTR type) {
      MenuRuleSelection selection(u"");
      selection.child = std::move(file);
      selection.childType = type;
      return selection;
    }
    std::u16string tree;               // the node of the folder tree clicked
    std::vector<std::u16string> list;  // then these rows of the list, Ctrl held after the first
    bool clearList;                    // or the list's selection emptied instead
    std::u16string listRoot;           // the library the list opens instead of the tree's click
    std::u16string child;              // a file of this type made the tree's root and clicked
    LPCWSTR childType = nullptr;
  };
  void Select(const MenuRuleSelection& selection) {
    if (!selection.tree.empty()) SelectInTree(selection.tree);
    if (!selection.listRoot.empty()) {
      const std::u16string url = u"file://" + Path(selection.listRoot) + u"?type=Library";
      InterfacePtr<IUB_ProviderItem> library;
      ASSERT_EQ(S_OK, UB_CreateLibraryItem(Painter()->Services(), StringObjectPtr(url.c_str()).Get(), 1,
                                           IID_IUB_ProviderItem, reinterpret_cast<void**>(library.Out())));
      ASSERT_EQ(S_OK, Painter()->GetListView()->Browser()->OpenRoot(library.Get()));
      automation::PumpMessages();
    }
    if (!selection.child.empty()) {
      const std::u16string file = u"file://" + Path(selection.child) + u"?type=" + selection.childType;
      m_root = browsertest::MakeNode(Painter()->Services(), file.c_str(), u"shown", selection.childType);
      ASSERT_EQ(S_OK, Painter()->GetTreeView()->Browser()->OpenRoot(static_cast<IUB_ProviderItem*>(m_root.Get())));
      ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), TreeView_GetRoot(TreeControl())));
      automation::PumpMessages();
    }
    if (!selection.list.empty()) {
      SelectEntries(selection.list);
      ASSERT_EQ(Painter()->GetListView(), Painter()->GetActiveView());
    }
    if (selection.clearList) ClearListSelection();
  }
  InterfacePtr<browsertest::Node> m_root;
};

TEST_F(PainterMenuRulesTest, ItemsAreGrayedAsTheSelectionAllows) {
  struct Case {
    const char* name;
    MenuRuleSelection selection;
    std::set<UINT> enabled;  // of kMenuRuleItems; every other one grayed
  };
  const Case kCases[] = {
      {"an entry of a source library",
       {u"sample/app.qxl", {u"w_main"}},
       {1268, 1630, 1620, 20025, 1612, 1262, 1618, 1614, 20016, 1266, 1640}},
      {"an entry of a runtime library", MenuRuleSelection::InList(u"sample\\rt.qxd", {u"w_main"}), {1640}},
      {"two entries of a runtime library", MenuRuleSelection::InList(u"sample\\rt.qxd", {u"w_main", u"f_total"}),
       {1640}},
      {"two libraries", {u"sample", {u"app.qxl", u"shared.qxl"}}, {1616, 20025, 20022, 20012, 1266, 1640}},
      {"nothing selected in a list over a runtime library", MenuRuleSelection::InList(u"sample\\rt.qxd", {}, true),
       {1640}},
      {"nothing selected in a list over a source library",
       {u"sample/app.qxl", {}, true},
       {1268, 20027, 1616, 20025, 20022, 20012, 20014, 20015, 1266, 1640}},
      {"a library in the tree", {u"sample/app.qxl"}, {1268, 20027, 1616, 20025, 20022, 20012, 20014, 20015, 1266, 1640}},
      {"the folder of a target", {u"app"}, {1616, 20112, 1266, 1640, 20101}},
      {"a file", {u"app/notes.txt"}, {1630, 20025, 1266, 1640, 20101}},
      {"the open workspace as the tree's root", MenuRuleSelection::AsTreeRoot(u"sample\\two.qxw", u"Workspaces"),
       {20025, 1640}},
      {"the IDE's target as the tree's root", MenuRuleSelection::AsTreeRoot(u"sample\\app.qxt", u"Targets"),
       {20057, 20056, 20026, 20090, 20092, 20096, 20095, 20025, 1640}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Select(c.selection);
    OpenMenu();
    EXPECT_EQ(c.enabled, EnabledAmong(kMenuRuleItems));
  }
}

// Refreshes waiting together run the rules once, for the last one: the menu follows what happened between
// them, and a menu opened while they wait is set at once.
TEST_F(PainterMenuRulesTest, RefreshesWaitingTogetherLeaveTheMenuAsTheLastOneFindsIt) {
  Select({u"sample/app.qxl", {}, true});
  OpenMenu();
  ASSERT_FALSE(Enabled(1620)) << "nothing selected";
  CPL_View* list = Painter()->GetListView();
  // A refresh, then Select All behind it, which asks for its own.
  list->RefreshMenu();
  ASSERT_TRUE(PostMessageW(m_painter, WM_COMMAND, 1268, 0));
  automation::PumpMessages();
  EXPECT_TRUE(Enabled(1620)) << "the refresh after Select All ran";

  ASSERT_EQ(S_OK, list->Browser()->ClearSelection());
  list->RefreshMenu();
  SendMessageW(m_host->Frame(), WM_INITMENU, reinterpret_cast<WPARAM>(Menu()), 0);
  EXPECT_FALSE(Enabled(1620)) << "the menu opened with a refresh waiting";
  ASSERT_EQ(S_OK, list->Browser()->SelectAll());
  automation::PumpMessages();
  EXPECT_TRUE(Enabled(1620)) << "the waiting refresh ran after the selection";
}

TEST_F(PainterMenuRulesTest, ATargetCountsAsOneOnlyInATreeRootedAtTheWorkspaceOrATarget) {
  const std::u16string targetUrl = u"file://" + Path(u"sample\\app.qxt") + u"?type=Targets";
  const std::set<UINT> builds = {20057, 20056, 20026, 20090, 20092, 20096, 20095, 1640};
  std::set<UINT> asRoot = builds;
  asRoot.insert(20025);
  struct Case {
    const char* name;
    bool underFolder;
    std::set<UINT> enabled;  // of kMenuRuleItems
  };
  // Below a folder it is still the IDE's target, yet no Targets item: its Properties stay grayed.
  for (const Case& c : {Case{"the target as the root", false, asRoot}, Case{"the target below a folder", true, builds}}) {
    SCOPED_TRACE(c.name);
    InterfacePtr<browsertest::Node> target =
        browsertest::MakeNode(Painter()->Services(), targetUrl.c_str(), u"app", u"Targets");
    InterfacePtr<browsertest::Node> folder = browsertest::MakeNode(
        Painter()->Services(), (u"file://" + Path(u"sample") + u"?type=Folders").c_str(), u"sample", u"Folders");
    InterfacePtr<browsertest::Node> group = browsertest::MakeNode(
        Painter()->Services(), (u"file://" + Path(u"sample") + u"?type=Files").c_str(), u"Files", u"Files");
    group->AddChild(static_cast<IUB_ProviderItem*>(target.Get()));
    folder->AddChild(static_cast<IUB_ProviderItem*>(group.Get()));
    InterfacePtr<browsertest::Node>& root = c.underFolder ? folder : target;
    ASSERT_EQ(S_OK, Painter()->GetTreeView()->Browser()->OpenRoot(static_cast<IUB_ProviderItem*>(root.Get())));
    HTREEITEM node = ExpandPath(TreeControl(), c.underFolder ? u"sample/app" : u"app");
    ASSERT_NE(nullptr, node) << automation::RenderUtf8(TreeControl());
    ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), node));
    automation::PumpMessages();
    OpenMenu();
    EXPECT_EQ(c.enabled, EnabledAmong(kMenuRuleItems));
  }
}

TEST_F(PainterMenuRulesTest, BuildItemsAreAlwaysEnabledInTheProjectModes) {
  for (DWORD mode : {DWORD{0x02}, DWORD{0x08}}) {
    SCOPED_TRACE(mode);
    const DWORD flags = m_context->ContextFlags;
    m_context->ContextFlags |= mode;
    Select(MenuRuleSelection::AsTreeRoot(u"sample\\two.qxw", u"Workspaces"));
    OpenMenu();
    m_context->ContextFlags = flags;
    EXPECT_EQ((std::set<UINT>{20057, 20056, 20026}), EnabledAmong({20057, 20056, 20026, 20090, 20092}));
  }
}

TEST_F(PainterMenuRulesTest, AGrayedItemCannotBePicked) {
  Select(MenuRuleSelection::InList(u"sample\\rt.qxd", {u"w_main"}));
  testkit::AutomationGuard guard;  // no question may come
  EXPECT_FALSE(automation::PickMenuItem(m_host->Frame(), 1266)) << "Delete of a runtime library's entry";
  EXPECT_FALSE(automation::PickMenuItem(m_host->Frame(), 1630)) << "Edit of a runtime library's entry";
  EXPECT_NE(-1, automation::FindListRow(ListControl(), u"w_main"));
  EXPECT_TRUE(automation::PickMenuItem(m_host->Frame(), 1640)) << "Most Recent Object is always there";
}

TEST_F(PainterMenuRulesTest, BackAndForwardNameTheirStepAndKeepTheAcceleratorText) {
  ModifyMenuW(Menu(), 20077, MF_BYCOMMAND | MF_STRING, 20077, u"&Back\tAlt+Left");
  ModifyMenuW(Menu(), 20079, MF_BYCOMMAND | MF_STRING, 20079, u"&Forward\tAlt+Right");
  // The tree opens two roots in turn; the second one's item is selected, so the tree is the active view.
  CPL_View* tree = Painter()->GetTreeView();
  auto alpha = browsertest::MakeNode(Painter()->Services(), (u"file://" + Path(u"sample") + u"?type=Folders").c_str(),
                                     u"alpha", u"Folders");
  auto beta = browsertest::MakeNode(Painter()->Services(), (u"file://" + Path(u"app") + u"?type=Folders").c_str(),
                                    u"beta", u"Folders");
  ASSERT_EQ(S_OK, tree->Browser()->OpenRoot(static_cast<IUB_ProviderItem*>(alpha.Get())));
  ASSERT_EQ(S_OK, tree->Browser()->OpenRoot(static_cast<IUB_ProviderItem*>(beta.Get())));
  ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), TreeView_GetRoot(TreeControl())));
  automation::PumpMessages();
  ASSERT_EQ(tree, Painter()->GetActiveView());
  for (int time = 0; time < 2; ++time) {
    SCOPED_TRACE(time);  // rebuilt from the item's own text each time
    OpenMenu();
    EXPECT_TRUE(Enabled(20077));
    EXPECT_EQ(u"&Back to alpha\tAlt+Left", Text(20077));
    EXPECT_FALSE(Enabled(20079));
    EXPECT_EQ(u"&Forward\tAlt+Right", Text(20079));
  }
  Command(20077);
  ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), TreeView_GetRoot(TreeControl())));
  automation::PumpMessages();
  OpenMenu();
  EXPECT_TRUE(Enabled(20079));
  EXPECT_EQ(u"&Forward to beta\tAlt+Right", Text(20079));
  EXPECT_FALSE(Enabled(20081)) << "the tree cannot go up";
}

TEST_F(PainterMenuRulesTest, TheToolbarFollowsTheSelection) {
  struct Case {
    const char* name;
    MenuRuleSelection selection;
    LONG print, properties, selectAll;  // 0 enabled, 2 disabled
  };
  const Case kCases[] = {
      {"an entry in the list", {u"sample/app.qxl", {u"w_main"}}, 0, 0, 0},
      {"a library in the tree", {u"sample/app.qxl"}, 0, 0, 2},
      {"nothing selected over a runtime library", MenuRuleSelection::InList(u"sample\\rt.qxd", {}, true), 0, 2, 2},
      {"a workspace", MenuRuleSelection::AsTreeRoot(u"sample\\two.qxw", u"Workspaces"), 2, 2, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Select(c.selection);
    OpenMenu();
    EXPECT_EQ(c.print, ToolbarState(1438));
    EXPECT_EQ(c.properties, ToolbarState(1456));
    EXPECT_EQ(c.selectAll, ToolbarState(1268));
    EXPECT_EQ(0, ToolbarState(1640));
  }
}

TEST_F(PainterMenuRulesTest, SourceControlItemsFollowTheConnectionTheProviderAndTheStatus) {
  const std::u16string mainSource = Path(u"sample\\w_main.srw");
  struct Case {
    const char* name;
    bool client;
    LONG state;
    DWORD options;             // the option word W
    LONG status;               // of w_main's source file
    LONG multiple;             // several check-outs allowed
    std::u16string provider;   // empty: the name cannot be read
    std::u16string library;    // of w_main
    std::set<UINT> enabled;    // of kMenuRuleSccItems
    std::u16string run, properties;  // the texts; empty: not checked
  };
  const std::u16string noTool = u"(No Administration Tool)";
  const Case kCases[] = {
      {"no client", false, 1, 0x1601, 0x1, 0, u"Vault", u"app.qxl", {}, noTool, noTool},
      {"not connected", true, 0, 0x1601, 0x1, 0, u"Vault", u"app.qxl", {}, noTool, noTool},
      {"busy", true, 2, 0x1601, 0x1, 0, u"Vault", u"app.qxl", {}, noTool, noTool},
      {"controlled, with every tool",
       true, 4, 0x1601, 0x1, 0, u"Vault", u"app.qxl",
       {20104, 1624, 20030, 1632, 20036, 20058, 20110, 1634}, u"Run Vault...", u"Vault Properties..."},
      {"checked out by this user, no history or differences",
       true, 1, 0x0, 0x1003, 0, u"Vault", u"app.qxl", {20104, 1622, 20023, 20058}, u"", u""},
      {"checked out by another user", true, 1, 0x1, 0x5, 0, u"", u"app.qxl", {20104, 20036, 20058}, u"", u""},
      {"checked out by another user, several allowed",
       true, 1, 0x200, 0x5, 1, u"", u"app.qxl", {20104, 1624, 1632, 20058}, u"", u""},
      {"not under control", true, 1, 0x1601, 0, 0, u"Vault", u"app.qxl", {20028, 20058, 20110, 1634},
       u"Run Vault...", u"Vault Properties..."},
      {"deleted", true, 1, 0x1, 0x41, 0, u"", u"app.qxl", {20028, 20058}, u"", u""},
      {"the provider's name cannot be read", true, 1, 0x1400, 0x1, 0, u"", u"app.qxl", {20104, 1624, 20030, 20058},
       u"", u""},
      // Last: the list keeps this library as its root.
      {"an entry no target resolves", true, 1, 0x1601, 0x1, 0, u"Vault", u"rt.qxd", {20115}, u"", u""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fakes::Scc().workspaceHasClient = c.client;
    fakes::Scc().connected = c.state;
    fakes::Scc().providerFeatures = c.options;
    fakes::Scc().fileStatus = {{mainSource, c.status}};
    fakes::Scc().multipleCheckout = c.multiple;
    fakes::SccProperties().providerName = c.provider;
    if (c.library == u"rt.qxd")
      Select(MenuRuleSelection::InList(u"sample\\rt.qxd", {u"w_main"}));
    else
      Select({u"sample/" + c.library, {u"w_main"}});
    OpenMenu();
    EXPECT_EQ(c.enabled, EnabledAmong(kMenuRuleSccItems));
    if (!c.run.empty()) {
      EXPECT_EQ(c.run, Text(1634));
    }
    if (!c.properties.empty()) {
      EXPECT_EQ(c.properties, Text(20110));
    }
  }
}

TEST_F(PainterMenuRulesTest, TheIdeCanSwitchSourceControlOff) {
  fakes::Scc().workspaceHasClient = true;
  fakes::Scc().connected = 1;
  fakes::Scc().providerFeatures = 0x1601;
  fakes::Scc().status = 0x1;
  fakes::SccProperties().providerName = u"Vault";
  Select({u"sample/app.qxl", {u"w_main"}});
  OpenMenu();
  ASSERT_EQ(u"Run Vault...", Text(1634));
  const DWORD flags = m_context->ContextFlags;
  m_context->ContextFlags |= 0x20;
  OpenMenu();
  m_context->ContextFlags = flags;
  EXPECT_EQ(std::set<UINT>{}, EnabledAmong(kMenuRuleSccItems));
  EXPECT_EQ(u"(No Administration Tool)", Text(1634));
  EXPECT_EQ(u"(No Administration Tool)", Text(20110));
}

}  // namespace
}  // namespace paintertest

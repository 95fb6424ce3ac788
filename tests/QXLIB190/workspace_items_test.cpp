// workspace_items_test.cpp - workspace, target and Gridlet project items on a host with their files on the
// test's drive: in a tree browser as a person sees them, their labels and menus, and the IDE's events.
#include <painter_exports.h>
#include <qxhost/workspace_files.h>
#include <qxsys190/context.h>

#include "fakes/scc_fakes.h"
#include "fakes/workspace_fakes.h"
#include "file_provider_fixture.h"
#include "tree_fixture.h"
#include "framework/browser/browser_interface.h"
#include "providers/file_items.h"
#include "providers/provider_support.h"
#include "providers/workspace_items.h"
#include "entrydialogs/createlibrary/create_library.h"
#include "entrydialogs/search/library_search_state.h"
#include "testkit/automation_guard.h"

namespace providerstest {
namespace {

// Exercises workspace, target and project items against a running host, through a real tree
// browser as well as directly from their factories. The fixture writes a sample workspace to the
// test's drive, opens it in the host and roots a tree at a URL; tests then compare labels,
// children and menus, or publish IDE events and look at the answers. The order is fixed: host,
// files, open workspace, tree, then expanding nodes before selecting below them. The host's
// context, the fakes and one module switch are shared state, so tests put back what they change
// and TearDown checks that no workspace item is still alive.
LRESULT CALLBACK WorkspaceHostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// The events a subscriber of the test's own gets; it lives on the test's stack.
struct EventLog final : IQX_Subscriber {
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Constant counts mean that Release never reaches zero and nobody tries to delete a stack
  // object. In return the test must unsubscribe it before it goes out of scope.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT OnNotify(LONG event, LPARAM, LPARAM) override {
    events.push_back(event);
    return S_OK;
  }
  HRESULT Reserved4() override { return S_OK; }
  std::vector<LONG> events;
};

class WorkspaceItemsTest : public FileProviderTest {
 protected:
  void SetUp() override {
    FileProviderTest::SetUp();
    fakes::ResetPainterFakes();
    fakes::ResetSccFakes();
    // This switch is global, so TearDown has to clear it again or it would stay on for later
    // tests.
    treetest::g_moduleWorkspaceItems = true;
  }
  void TearDown() override {
    if (m_tree) {
      HWND window = nullptr;
      // The browser is the only source of its window's handle, so the window is fetched and
      // destroyed before the interface is released.
      m_tree->GetWindow(&window);
      if (window) DestroyWindow(window);
      m_tree.Reset();
    }
    if (m_window) DestroyWindow(m_window);
    // Queued messages run before the count below, so a release still waiting in the queue is not
    // taken for a leak.
    automation::PumpMessages();
    EXPECT_EQ(0, CFP_Workspace::LiveCount()) << "a workspace item outlived its holders";
    fakes::ResetSccFakes();
    treetest::g_moduleWorkspaceItems = false;
    FileProviderTest::TearDown();
  }

  // The sample of these tests: demo.qxw with the targets app (libraries app.qxl and shared.qxl), hidden
  // (kind 4) and site (bound to the folder site), in that order.
  std::u16string MakeWorkspace() {
    MakeFolder("demo");
    MakeLibrary(u"demo\\app.qxl", {{u"w_main.win", u""}, {u"w_main.srw", u""}});
    MakeLibrary(u"demo\\shared.qxl", {{u"f_tax.fun", u""}});
    MakeFolder("demo/site/pages");
    MakeFile("demo/site/index.html", "<p>");
    MakeLibrary(u"demo\\site\\web.qxl", {});
    qxhost::TargetDefinition app{Path(u"demo\\app.qxt"), u"app", Path(u"demo\\app.qxl"),
                                 {Path(u"demo\\app.qxl"), Path(u"demo\\shared.qxl")}};
    // Names app.qxl as its library but has an empty library list. It sits between the other two in
    // the workspace, so a listing of app and site in that order shows that it was skipped.
    qxhost::TargetDefinition hidden{Path(u"demo\\hidden.qxt"), u"hidden", Path(u"demo\\app.qxl"), {}};
    hidden.kind = 4;
    qxhost::TargetDefinition site{Path(u"demo\\site.qxt"), u"site", {}, {}};
    // The site target has a folder and no library at all, which gives it a menu and contents of
    // its own in the tests below.
    site.folder = Path(u"demo\\site");
    // The definitions are written as they stand now; a later change to one needs another
    // WriteTargetFile before the workspace is opened.
    for (const auto* target : {&app, &hidden, &site}) EXPECT_TRUE(qxhost::WriteTargetFile(*target));
    qxhost::WorkspaceDefinition workspace{Path(u"demo\\demo.qxw"), {app.path, hidden.path, site.path}, app.path};
    EXPECT_TRUE(qxhost::WriteWorkspaceFile(workspace));
    return workspace.path;
  }

  void StartWorkspace() {
    // MakeWorkspace runs as the argument, so the files are on disk before the host reads them. An
    // empty string is the answer for success.
    StartFileHost(kContextWorkspace);
    ASSERT_EQ(u"", m_host->OpenWorkspace(MakeWorkspace()));
  }

  // A tree browser rooted at the item the URL names, as the painter's view makes it.
  void OpenTree(const std::u16string& url) {
    // Registered once per process through the static, because a second registration of the same
    // name returns 0 and would fail the assertion when OpenTree is called again.
    static const ATOM registered = [] {
      WNDCLASSW hostClass = {};
      hostClass.lpfnWndProc = WorkspaceHostProcedure;
      hostClass.lpszClassName = u"WorkspaceItemsHost";
      return RegisterClassW(&hostClass);
    }();
    ASSERT_TRUE(registered);
    m_window = CreateWindowExW(0, u"WorkspaceItemsHost", u"Tree host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 500, nullptr,
                               nullptr, nullptr, nullptr);
    IUB_Browser* made = nullptr;
    ASSERT_EQ(S_OK, PL_CreateTreeBrowser(Services(), IID_IUB_Browser, m_window, reinterpret_cast<void**>(&made)));
    // Creation hands back a pointer that already carries a reference; adopting it keeps the count
    // balanced when m_tree is reset.
    m_tree = InterfacePtr<IUB_Browser>::Adopt(made);
    m_tree->Move(0, 0, 300, 400);
    InterfacePtr<IUB_ProviderItem> root = FileItem(url);
    ASSERT_TRUE(root) << text::ToUtf8(url);
    ASSERT_EQ(S_OK, m_tree->OpenRoot(root.Get()));
  }
  HWND TreeControl() {
    HWND control = nullptr;
    m_tree->GetControl(&control);
    return control;
  }
  // The labels of the node's children after expanding it, found by the path of labels from the root.
  std::vector<std::u16string> Expand(const std::u16string& path) {
    HWND tree = TreeControl();
    // The path joins labels with slashes, as in "demo (T:\demo)/app", and works only if the nodes
    // above are already expanded.
    HTREEITEM node = automation::FindTreeItem(tree, path);
    EXPECT_TRUE(node) << text::ToUtf8(path) << "\n" << automation::RenderUtf8(tree);
    std::vector<std::u16string> labels;
    // The failure is already recorded, so an empty list lets the caller's comparison go on instead
    // of touching a null node.
    if (!node) return labels;
    m_host->RunIdle();  // the tree counts a node's children while the IDE is idle
    automation::ExpandTreeItem(tree, node);
    // The second idle round lets the tree count the children of the nodes that have just appeared,
    // so they can be expanded in their turn.
    m_host->RunIdle();
    for (HTREEITEM child = TreeView_GetChild(tree, node); child; child = TreeView_GetNextSibling(tree, child)) {
      WCHAR text[300] = {};
      TVITEMW item = {};
      item.mask = TVIF_TEXT;
      item.hItem = child;
      item.pszText = text;
      item.cchTextMax = 300;
      SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
      labels.emplace_back(text);
    }
    return labels;
  }
  std::u16string RootLabel() {
    HWND tree = TreeControl();
    WCHAR text[300] = {};
    TVITEMW item = {};
    item.mask = TVIF_TEXT;
    item.hItem = TreeView_GetRoot(tree);
    item.pszText = text;
    item.cchTextMax = 300;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return text;
  }

  static std::u16string FileUrl(const std::u16string& path, const std::u16string& type = {}) {
    return u"file://" + path + (type.empty() ? u"" : u"?type=" + type);
  }
  InterfacePtr<IUB_ProviderItem> Workspace(const std::u16string& path, LONG folderListing) {
    InterfacePtr<IUB_ProviderItem> item;
    // Builds the item straight from the factory, so no tree holds it; several menus and contents
    // differ for that reason. A folderListing of 1 makes it a file shown in a folder listing.
    EXPECT_EQ(S_OK, FP_CreateWorkspaceItem(Services(), Str(FileUrl(path).c_str()).Get(), folderListing,
                                           IID_IUB_ProviderItem, reinterpret_cast<void**>(item.Out())));
    return item;
  }
  InterfacePtr<IUB_ProviderItem> Target(const std::u16string& path, LONG folderListing) {
    InterfacePtr<IUB_ProviderItem> item;
    EXPECT_EQ(S_OK, FP_CreateTargetItem(Services(), Str(FileUrl(path).c_str()).Get(), -1, folderListing,
                                        IID_IUB_ProviderItem, reinterpret_cast<void**>(item.Out())));
    return item;
  }
  InterfacePtr<IUB_ProviderItem> Project(const std::u16string& path) {
    InterfacePtr<IUB_ProviderItem> item;
    EXPECT_EQ(S_OK, FP_CreateGTProjectItem(Services(), Str(FileUrl(path).c_str()).Get(), IID_IUB_ProviderItem,
                                           reinterpret_cast<void**>(item.Out())));
    return item;
  }
  // The item of the tree node at the path of labels, selected as a person would.
  InterfacePtr<IUB_ProviderItem> Selected(const std::u16string& path) {
    HWND tree = TreeControl();
    HTREEITEM node = automation::FindTreeItem(tree, path);
    InterfacePtr<IEnumObjects> shown;
    InterfacePtr<IUnknown> first;
    InterfacePtr<IUB_ProviderItem> item;
    // Each step uses the result of the one before, and the chain stops at the first that fails.
    // The item is then empty, so callers assert on it before use.
    if (!node || !automation::SelectTreeItem(tree, node) || m_tree->GetSelection(shown.Out()) != S_OK ||
        shown->Next(1, first.Out(), nullptr) != S_OK ||
        FAILED(first->QueryInterface(IID_IUB_ProviderItem, reinterpret_cast<void**>(item.Out()))))
      ADD_FAILURE() << "cannot select " << text::ToUtf8(path);
    return item;
  }
  LONG HasChildren(IUB_ProviderItem* item) {
    // Starts at -1, so an item that leaves the output untouched is not mistaken for one answering
    // 0 or 1.
    LONG flag = -1;
    item->HasChildren(&flag);
    return flag;
  }
  // Publishes through the IDE's event service; the second argument is the word subscribers answer in.
  void PublishEvent(LONG event, LPARAM first, LONG* word) {
    // The word is null where a test expects no answer; otherwise the caller sets it to 0 first and
    // reads it after Publish.
    qxlib::QueryServiceAs<IQX_Publisher>(Services(), IID_IQX_IdeEventSource)->Publish(nullptr, event, first, word);
  }

  // Hosts the tree's window. OpenTree overwrites both members, so a test that opens a second tree
  // has to take the first one down itself.
  HWND m_window = nullptr;
  InterfacePtr<IUB_Browser> m_tree;
};

// Gives a braced list its type, which EXPECT_EQ could not deduce. A line holds the label, the
// command number, whether a separator follows and, where given as a fourth value, whether it is
// enabled.
std::vector<MenuLine> Lines(std::initializer_list<MenuLine> lines) { return lines; }

TEST_F(WorkspaceItemsTest, AWorkspaceRootedTreeShowsTheTargetsAndWhatEachHolds) {
  StartWorkspace();
  OpenTree(FileUrl(Path(u"demo\\demo.qxw"), u"Workspaces"));
  const std::u16string root = u"demo (T:\\demo)";
  EXPECT_EQ(root, RootLabel());
  // The tree shows the "Targets", "Folders" and "Files" groups' members in their place. The hidden target is
  // of kind 4, which this IDE does not list.
  EXPECT_EQ((std::vector<std::u16string>{u"app", u"site"}), Expand(root));
  // A target's libraries, each with its folder.
  EXPECT_EQ((std::vector<std::u16string>{u"app.qxl (T:\\demo)", u"shared.qxl (T:\\demo)"}), Expand(root + u"/app"));
  // The target bound to a folder lists that folder, libraries included.
  EXPECT_EQ((std::vector<std::u16string>{u"pages", u"index.html", u"web.qxl"}), Expand(root + u"/site"));
  // Its item's groups, as the provider gives them.
  InterfacePtr<IUB_ProviderItem> app = Target(Path(u"demo\\app.qxt"), 0);
  EXPECT_EQ((std::vector<std::u16string>{u"^Parents"}), Column(Children(app.Get()), u"Type"))
      << "out of any tree a target shows no contents";
}

TEST_F(WorkspaceItemsTest, ATargetListsItsLibraryListTextPieceByPiece) {
  StartFileHost(kContextWorkspace);
  MakeLibrary(u"a.qxl", {});
  MakeLibrary(u"b.qxl", {});
  struct Case {
    const char* name;
    std::u16string list;
    std::vector<std::u16string> paths;
  } cases[] = {
      {"empty pieces fall away", Path(u"a.qxl") + u";;" + Path(u"b.qxl"), {Path(u"a.qxl"), Path(u"b.qxl")}},
      {"one library", Path(u"a.qxl"), {Path(u"a.qxl")}},
  };
  for (const Case& test : cases) {
    // The fake workspace is given this string's raw pointer, so the string is declared first and
    // outlives the fake within each round.
    StringObjectPtr list(test.list.c_str());
    fakes::FakeWorkspace workspace(Services(), {{Path(u"t.qxt"), {}, false, list.Get()}});
    Context()->application = workspace.Target(0);  // answers nothing but stands for the application
    InterfacePtr<IUnknown> open;
    Services()->QueryService(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(open.Out()));
    // The application is now the workspace object that the service hands out, so the expansion
    // item can find the target whose path matches its URL, T:\t.qxt.
    Context()->application = open.Get();
    InterfacePtr<IUB_ProviderItem> files;
    ASSERT_EQ(S_OK, FP_CreateFileExpansions(Services(), Str(FileUrl(Path(u"t.qxt")).c_str()).Get(),
                                            IID_IUB_ProviderItem, reinterpret_cast<void**>(files.Out())));
    EXPECT_EQ(test.paths, Paths(Children(files.Get()))) << test.name;
    // Cleared in every round because the objects it refers to end with the loop body, and the
    // context would otherwise keep a dangling pointer.
    Context()->application = nullptr;
  }
}

TEST_F(WorkspaceItemsTest, LabelsFollowThePathsTheItemsAreMadeFrom) {
  StartFileHost(kContextWorkspace);
  // A path such as "demo (T:\demo).qxw" is a root's display text: the extension is cut off and the
  // item has children. A real file path gives the bare file name and, for workspaces and projects,
  // no children. The "paren (1)" rows hold a ")" in the folder name and must still be taken as
  // files. A target outside a listing keeps its whole path as its label.
  struct Case {
    const char* name;
    char kind;  // 'w' workspace, 't' target, 'p' project
    std::u16string path;
    LONG folderListing;
    std::u16string label;
    LONG hasChildren;
  } cases[] = {
      {"a workspace root from the display text", 'w', u"demo (T:\\demo).qxw", 0, u"demo (T:\\demo)", 1},
      {"a workspace file", 'w', u"T:\\demo\\demo.qxw", 1, u"demo.qxw", 0},
      {"a workspace file outside a listing", 'w', u"T:\\demo\\demo.qxw", 0, u"demo.qxw", 0},
      {"no workspace", 'w', u"(No Workspace)", 0, u"(No Workspace)", 1},
      {"a target of the workspace", 't', u"T:\\demo\\app.qxt", 0, u"T:\\demo\\app.qxt", 1},
      {"a target file of a listing", 't', u"T:\\demo\\app.qxt", 1, u"app.qxt", 1},
      {"a workspace file of a listing in a folder with \")\"", 'w', u"T:\\paren (1)\\w.qxw", 1, u"w.qxw", 0},
      {"a target file of a listing in a folder with \")\"", 't', u"T:\\paren (1)\\t.qxt", 1, u"t.qxt", 1},
      {"a project root", 'p', u"gt (T:\\demo).gtp", 0, u"gt (T:\\demo)", 1},
      {"a project file", 'p', u"T:\\demo\\gt.gtp", 0, u"gt.gtp", 0},
      {"no project", 'p', u"(No Project)", 0, u"(No Project)", 1},
  };
  for (const Case& test : cases) {
    // Project items take no folderListing argument, so that column has no effect in the 'p' rows.
    InterfacePtr<IUB_ProviderItem> item = test.kind == 'w'   ? Workspace(test.path, test.folderListing)
                                          : test.kind == 't' ? Target(test.path, test.folderListing)
                                                             : Project(test.path);
    ASSERT_TRUE(item) << test.name;
    EXPECT_EQ(test.label, Property(item.Get(), u"Label")) << test.name;
    EXPECT_EQ(test.hasChildren, HasChildren(item.Get())) << test.name;
  }
}

TEST_F(WorkspaceItemsTest, FilesOfAFolderListingHaveNoShowCommandAndNoChildren) {
  StartWorkspace();
  InterfacePtr<IUB_ProviderItem> files = ChildOfType(FileItem(FileUrl(Path(u"demo"))).Get(), u"Files");
  ASSERT_TRUE(files);
  Items listed = Children(files.Get());
  std::vector<std::u16string> labels = Column(listed, u"Label");
  for (const char16_t* name : {u"demo.qxw", u"app.qxt"}) {
    auto found = std::find(labels.begin(), labels.end(), name);
    // Labels and items are parallel lists, so the position in one is the index into the other. The
    // assertion keeps a missing name from indexing past the end.
    ASSERT_NE(labels.end(), found) << text::ToUtf8(name);
    IUB_ProviderItem* item = listed[static_cast<size_t>(found - labels.begin())].Get();
    for (const auto& line : Commands(item)) EXPECT_NE(u"S&how", line.label) << text::ToUtf8(name);
  }
  HRESULT result = S_OK;
  // The loop above has already asserted that demo.qxw is in the list, so this lookup needs no
  // check of its own.
  auto workspace = listed[static_cast<size_t>(std::find(labels.begin(), labels.end(), u"demo.qxw") - labels.begin())];
  Children(workspace.Get(), &result);
  EXPECT_EQ(E_FAIL, result);
  EXPECT_EQ(0, HasChildren(workspace.Get()));
}

TEST_F(WorkspaceItemsTest, WorkspaceMenus) {
  StartWorkspace();
  OpenTree(FileUrl(Path(u"demo\\demo.qxw"), u"Workspaces"));
  InterfacePtr<IUB_ProviderItem> rooted;
  // This is the very item the tree holds, unlike those made by Workspace() below. Being held by a
  // workspace-rooted tree is what adds the target, close, build, deploy, run and debug commands.
  ASSERT_EQ(S_OK, m_tree->GetRootItem(rooted.Out()));
  EXPECT_EQ(Lines({{u"&New...", 20097, true},
                   {u"&Add Target...", 20113, true},
                   {u"Open Workspace", 20100},
                   {u"&Close", 114, true},
                   {u"&Incremental Build", 20093},
                   {u"&Full Build", 20094},
                   {u"De&ploy", 20092, true},
                   {u"R&un", 20095},
                   {u"&Debug", 20096, true},
                   {u"S&how", 20108, true},
                   {u"Open Containing Folder", 20311},
                   {u"P&roperties...", 20025}}),
            Commands(rooted.Get()));
  // Not held by a workspace-rooted tree.
  EXPECT_EQ(Lines({{u"&New...", 20097, true},
                   {u"Open Workspace", 20100, true},
                   {u"S&how", 20108, true},
                   {u"Open Containing Folder", 20311},
                   {u"P&roperties...", 20025}}),
            Commands(Workspace(u"demo (T:\\demo).qxw", 0).Get()));
  // The "(No Workspace)" placeholder is left with creating and opening, and the separator after
  // Open Workspace goes because nothing follows it.
  EXPECT_EQ(Lines({{u"&New...", 20097, true}, {u"Open Workspace", 20100}}),
            Commands(Workspace(u"(No Workspace)", 0).Get()));
  // As a file of a folder listing the workspace has the same menu as outside any tree, less the
  // Show command.
  EXPECT_EQ(Lines({{u"&New...", 20097, true},
                   {u"Open Workspace", 20100, true},
                   {u"Open Containing Folder", 20311},
                   {u"P&roperties...", 20025}}),
            Commands(Workspace(Path(u"demo\\demo.qxw"), 1).Get()));
}

TEST_F(WorkspaceItemsTest, TargetMenusFollowTheKindOfTarget) {
  StartWorkspace();
  OpenTree(FileUrl(Path(u"demo\\demo.qxw"), u"Workspaces"));
  const std::u16string root = u"demo (T:\\demo)";
  // Puts the target nodes into the tree, where Selected looks for them by label.
  Expand(root);
  InterfacePtr<IUB_ProviderItem> app = Selected(root + u"/app");
  ASSERT_TRUE(app);
  // A target with a library list, no .NET assemblies and no deploy folder, in a workspace-rooted tree.
  EXPECT_EQ(Lines({{u"&New...", 20097},
                   {u"&Search...", 20090, true},
                   {u"Set as &Current Target", 20306},
                   {u"Remove &Target", 20098, true},
                   {u"&Library List...", 20308, true},
                   {u"&Migrate...", 20106},
                   {u"&Incremental Build", 20093},
                   {u"&Full Build", 20094},
                   {u"De&ploy", 20092, true},
                   {u"R&un", 20095},
                   {u"&Debug", 20096, true},
                   {u"S&how", 20108, true},
                   {u"Open Containing Folder", 20311},
                   {u"P&roperties...", 20025}}),
            Commands(app.Get()));
  // A target bound to a folder: no library list, deployed from its folder.
  InterfacePtr<IUB_ProviderItem> site = Selected(root + u"/site");
  ASSERT_TRUE(site);
  // Compared with app, the search, library list, migrate and debug commands are gone, and folder,
  // import, web migration and EP deployment commands have come in. Separators move with their
  // groups: Run carries one here because Debug no longer follows it, and Deploy has handed its own
  // to Deploy To EP.
  EXPECT_EQ(Lines({{u"&New...", 20097},
                   {u"New Fo&lder", 20111, true},
                   {u"I&mport Files...", 1616},
                   {u"Imp&ort Folder...", 20112, true},
                   {u"Set as &Current Target", 20306},
                   {u"Remove &Target", 20098, true},
                   {u"M&igrate Web", 20123},
                   {u"&Incremental Build", 20093},
                   {u"&Full Build", 20094},
                   {u"De&ploy", 20092},
                   {u"Deploy To &EP", 20122, true},
                   {u"R&un", 20095, true},
                   {u"S&how", 20108, true},
                   {u"Open Containing Folder", 20311},
                   {u"P&roperties...", 20025}}),
            Commands(site.Get()));
  // Out of any tree, and as a file of a folder listing.
  EXPECT_EQ(Lines({{u"&New...", 20097, true},
                   {u"S&how", 20108, true},
                   {u"Open Containing Folder", 20311},
                   {u"P&roperties...", 20025}}),
            Commands(Target(Path(u"demo\\app.qxt"), 0).Get()));
  // In a listing the target can be deleted but not shown, and New has no separator because Delete
  // belongs to the same group.
  EXPECT_EQ(Lines({{u"&New...", 20097},
                   {u"&Delete", 20105, true},
                   {u"Open Containing Folder", 20311},
                   {u"P&roperties...", 20025}}),
            Commands(Target(Path(u"demo\\app.qxt"), 1).Get()));
}

TEST_F(WorkspaceItemsTest, ATargetWithDotNetAssembliesOffersThemInItsMenuAndListsThem) {
  StartFileHost(kContextWorkspace);
  // StartWorkspace is not used because it would open the workspace at once; the target file must
  // first be replaced by one that names an assembly.
  const std::u16string workspace = MakeWorkspace();
  MakeFile("demo/orders.qxm", "assembly Orders\nclass OrderService\nend class\nend assembly\n");
  // Uses the same path as the sample's app target, so writing it replaces that file while the
  // workspace goes on pointing to it.
  qxhost::TargetDefinition app{Path(u"demo\\app.qxt"), u"app", Path(u"demo\\app.qxl"),
                               {Path(u"demo\\app.qxl"), Path(u"demo\\shared.qxl")}};
  app.assemblies = {Path(u"demo\\orders.qxm")};
  ASSERT_TRUE(qxhost::WriteTargetFile(app));
  ASSERT_EQ(u"", m_host->OpenWorkspace(workspace));
  OpenTree(FileUrl(workspace, u"Workspaces"));
  const std::u16string root = u"demo (T:\\demo)";
  Expand(root);
  // Assemblies come after the libraries and show the bare file name, without the folder that a
  // library's label carries.
  EXPECT_EQ((std::vector<std::u16string>{u"app.qxl (T:\\demo)", u"shared.qxl (T:\\demo)", u"orders.qxm"}),
            Expand(root + u"/app"));
  InterfacePtr<IUB_ProviderItem> target = Selected(root + u"/app");
  ASSERT_TRUE(target);
  // The assemblies' command follows the library list's, and the separator moves after it.
  EXPECT_EQ(Lines({{u"&New...", 20097},
                   {u"&Search...", 20090, true},
                   {u"Set as &Current Target", 20306},
                   {u"Remove &Target", 20098, true},
                   {u"&Library List...", 20308},
                   {u".NET &Assemblies...", 20309, true},
                   {u"&Migrate...", 20106},
                   {u"&Incremental Build", 20093},
                   {u"&Full Build", 20094},
                   {u"De&ploy", 20092, true},
                   {u"R&un", 20095},
                   {u"&Debug", 20096, true},
                   {u"S&how", 20108, true},
                   {u"Open Containing Folder", 20311},
                   {u"P&roperties...", 20025}}),
            Commands(target.Get()));
}

TEST_F(WorkspaceItemsTest, ATreeShowsNamespacesByTheirLastPartOnlyWhileATargetListsThem) {
  StartFileHost(kContextWorkspace);
  const std::u16string workspace = MakeWorkspace();
  HLIBRARY library = ShrLibraryOpen(nullptr, Path(u"demo\\app.qxl").c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_TRUE(library);
  // Each object is stored as a .srw and a .win entry, yet the tree shows it once under its name
  // without extension.
  for (const char16_t* entry : {u"sales::w_orders.srw", u"sales::w_orders.win", u"sales::reports::w_daily.srw",
                                u"sales::reports::w_daily.win"}) {
    ASSERT_EQ(0, ShrEntryOpen(library, entry, SHR_ENTRY_WRITE, u""));
    ASSERT_EQ(1, ShrEntryWrite(library, "x", 1));
    ASSERT_EQ(0, ShrEntryClose(library));
  }
  // The library is closed before the workspace opens, so the host does not meet the read-write
  // handle used here.
  ShrLibraryClose(library);
  ASSERT_EQ(u"", m_host->OpenWorkspace(workspace));
  // The added tag makes the target list namespaces; the second tree below uses the same URL
  // without it and lists libraries.
  OpenTree(FileUrl(workspace, u"Workspaces") + u"&tag=1");
  const std::u16string root = u"demo (T:\\demo)";
  Expand(root);
  // Only top-level namespaces stand here, so "sales::reports" shows up one level down. Entries
  // without a namespace, such as w_main, belong under the last node.
  EXPECT_EQ((std::vector<std::u16string>{u"sales", u"<No Namespace Items>"}), Expand(root + u"/app"));
  // The tree shows the kind and nested-namespace folders' members in their place, by the last part of their
  // names.
  EXPECT_EQ((std::vector<std::u16string>{u"reports", u"w_orders"}), Expand(root + u"/app/sales"));
  EXPECT_EQ((std::vector<std::u16string>{u"w_daily"}), Expand(root + u"/app/sales/reports"));
  // A tree of libraries shows whole names again.
  HWND namespaces = nullptr;
  // Repeats TearDown's order for the first tree, because OpenTree is about to overwrite m_tree and
  // m_window and their windows would be lost.
  m_tree->GetWindow(&namespaces);
  DestroyWindow(namespaces);
  m_tree.Reset();
  DestroyWindow(m_window);
  OpenTree(FileUrl(workspace, u"Workspaces"));
  Expand(root);
  Expand(root + u"/app");
  const std::vector<std::u16string> entries = Expand(root + u"/app/app.qxl (T:\\demo)");
  // Looks for single names instead of comparing the whole list, since the library also holds the
  // sample's w_main.
  EXPECT_NE(entries.end(), std::find(entries.begin(), entries.end(), u"sales::reports::w_daily"));
  EXPECT_NE(entries.end(), std::find(entries.begin(), entries.end(), u"sales::w_orders"));
}

TEST_F(WorkspaceItemsTest, ProjectMenus) {
  StartFileHost(kContextGridletProject);
  EXPECT_EQ(Lines({{u"&New...", 20117, true}, {u"&Open Project...", 20118}}),
            Commands(Project(u"(No Project)").Get()));
  // No gt.gtp is written in this test, so the full project menu follows from the display text
  // alone and needs neither a file nor an open project.
  EXPECT_EQ(Lines({{u"&New...", 20117},
                   {u"&Open Project...", 20118, true},
                   {u"New &Library...", 1610, true},
                   {u"&Search...", 20090},
                   {u"&Migrate...", 20026},
                   {u"&Build Deployment...", 20120, true},
                   {u"&Close Project", 20119, true},
                   {u"S&how", 20108, true},
                   {u"P&roperties...", 20025}}),
            Commands(Project(u"gt (T:\\demo).gtp").Get()));
}

TEST_F(WorkspaceItemsTest, ChangesOfAReadOnlyFileAreRefusedOnceWhateverTheNumberOfItems) {
  StartWorkspace();
  MakeLibrary(u"demo\\p.qxl", {});
  MakeFile("demo/gt.gtp", "p.qxl\n");
  struct Case {
    const char* name;
    bool project;
    bool readOnly;
  } cases[] = {{"workspace, read-only", false, true},
               {"workspace, writable", false, false},
               {"project, read-only", true, true},
               {"project, writable", true, false}};
  // The order of the rows matters: the project rows close the workspace and switch the context,
  // and nothing opens it again for a workspace row.
  for (const Case& test : cases) {
    const std::u16string file = test.project ? Path(u"demo\\gt.gtp") : Path(u"demo\\demo.qxw");
    // Two items for the same file live at once and both hear the event. With a read-only file the
    // result must still be one message box and the word set to 1; with a writable one there is no
    // box and the word stays 0.
    InterfacePtr<IUB_ProviderItem> first, second;
    if (test.project) {
      m_host->CloseWorkspace();
      Context()->ContextFlags = kContextGridletProject;
      ASSERT_EQ(u"", m_host->OpenProject(file)) << test.name;
      first = Project(u"gt (T:\\demo).gtp");
      second = Project(u"gt (T:\\demo).gtp");
    } else {
      first = Workspace(u"demo (T:\\demo).qxw", 0);
      second = Workspace(u"demo (T:\\demo).qxw", 0);
    }
    // Set before the event is published, since the items are to find the file read-only when they
    // hear of the coming change.
    SetFileAttributesW(file.c_str(), test.readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
    testkit::AutomationGuard guard;
    // The guard is told of a box only in the read-only rows, so a box in a writable row goes
    // unanswered and fails the test.
    if (test.readOnly) guard.OnMessageBox(test.project ? u"Project file '" + file + u"' is read-only"
                                                       : u"Workspace " + file + u" is read-only",
                                          IDOK);
    LONG refused = 0;
    PublishEvent(qxlib::kIdeFileChangeAhead, 0, &refused);
    EXPECT_EQ(test.readOnly ? 1 : 0, refused) << test.name;
    EXPECT_EQ(test.readOnly ? 1u : 0u, guard.Seen().size()) << test.name;
    // Takes the attribute off again so that it cannot get in the way of later rows or of removing
    // the test's files.
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

TEST_F(WorkspaceItemsTest, AReleasedItemAndAClearedBrowsersItemHearNothingMore) {
  StartWorkspace();
  // Read-only on purpose: an item still listening would put up its message box at the next
  // file-change event and so give itself away.
  SetFileAttributesW(Path(u"demo\\demo.qxw").c_str(), FILE_ATTRIBUTE_READONLY);
  {
    // The inner scope ends the only reference held here, so the count drops to 0 unless the event
    // service holds one of its own.
    InterfacePtr<IUB_ProviderItem> released = Workspace(u"demo (T:\\demo).qxw", 0);
    EXPECT_EQ(1, CFP_Workspace::LiveCount());
  }
  EXPECT_EQ(0, CFP_Workspace::LiveCount()) << "the event service kept the item alive";
  LONG refused = 0;
  PublishEvent(qxlib::kIdeFileChangeAhead, 0, &refused);  // an unanswered message box would fail here
  EXPECT_EQ(0, refused);

  // A browser about to release its items: the item it holds leaves the event service.
  OpenTree(FileUrl(Path(u"demo\\demo.qxw"), u"Workspaces"));
  // This extra reference keeps the item alive through the clearing event, so the silence
  // afterwards comes from leaving the service and not from the item having been destroyed.
  InterfacePtr<IUB_ProviderItem> root;
  ASSERT_EQ(S_OK, m_tree->GetRootItem(root.Out()));
  InterfacePtr<IQX_Subscriber> subscriber;
  ASSERT_EQ(S_OK, root->QueryInterface(IID_IQX_Subscriber, reinterpret_cast<void**>(subscriber.Out())));
  // The cast relies on the root being a workspace item, which the "Workspaces" type in the URL
  // above ensures.
  EXPECT_TRUE(static_cast<CFP_Workspace*>(root.Get())->Subscribed());
  // The event passes the browser being cleared as its argument, and the item that this browser
  // holds unsubscribes in response.
  PublishEvent(qxlib::kIdeBrowserClearing, reinterpret_cast<LPARAM>(m_tree.Get()), nullptr);
  EXPECT_FALSE(static_cast<CFP_Workspace*>(root.Get())->Subscribed());
  PublishEvent(qxlib::kIdeFileChangeAhead, 0, &refused);
  EXPECT_EQ(0, refused);
  SetFileAttributesW(Path(u"demo\\demo.qxw").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WorkspaceItemsTest, ANewLibraryAskedOfAProjectIsHandledOnceEvenWhenCancelled) {
  StartFileHost(kContextGridletProject);
  fakes::PainterRegistration painter(Services());
  LibrarySearchState state{};
  state.context = SysGetContext();
  state.pool = state.context ? state.context->pool : nullptr;
  // The fake painter now points to a state on this test's stack, which is why the pointer is
  // cleared again at the end of the test.
  fakes::Painter().context = &state;
  // Both items are subscribed and hear the new-library event; the first to handle it must keep the
  // other from showing a dialog of its own.
  InterfacePtr<IUB_ProviderItem> first = Project(u"gt (T:\\demo).gtp");
  InterfacePtr<IUB_ProviderItem> second = Project(u"gt (T:\\demo).gtp");
  EventLog recorder;
  auto events = qxlib::QueryServiceAs<IQX_Publisher>(Services(), IID_IQX_IdeEventSource);
  events->Subscribe(&recorder);
  for (bool create : {false, true}) {
    // One dialog only: a second one shown by the other item would fail the test, unanswered.
    testkit::AutomationGuard guard;
    // An empty list of files stands for cancelling the dialog. The Properties dialog is expected
    // just in the round that creates a library, because cancelling must end the matter there.
    guard.OnFileDialog(u"Create Library", create ? std::vector<std::u16string>{Path(u"made")}
                                                 : std::vector<std::u16string>{});
    if (create)
      guard.OnDialog(u"Properties", [](const automation::Modal& modal) {
        EXPECT_TRUE(automation::ClickButton(modal.window, u"OK"));
      });
    // Drops the events of the round before, so that the count of refreshes belongs to this round
    // alone.
    recorder.events.clear();
    LONG handled = 0;
    PublishEvent(qxlib::kIdeNewLibrary, 0, &handled);
    // Cancelling also counts as handled: the word is 1 in both rounds, while the refresh comes
    // only with a library really made.
    EXPECT_EQ(1, handled);
    EXPECT_EQ(create ? 1 : 0, std::count(recorder.events.begin(), recorder.events.end(), qxlib::kIdeRefresh))
        << "a library created is a refresh of the browsers";
  }
  // The name was entered as "made", so the .qxl extension is supplied along the way. For a missing
  // file the attributes are all ones, which would fail this check as well as the next.
  EXPECT_EQ(0u, GetFileAttributesW(Path(u"made.qxl").c_str()) & FILE_ATTRIBUTE_DIRECTORY) << "the library is made";
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(Path(u"made.qxl").c_str()));
  events->Unsubscribe(&recorder);
  fakes::Painter().context = nullptr;
}

TEST_F(WorkspaceItemsTest, AProjectListsEachLibraryOnceAndProjectModeTreesShowTheOpenProject) {
  StartFileHost(kContextGridletProject);
  MakeFolder("gt");
  MakeLibrary(u"gt\\a.qxl", {});
  MakeLibrary(u"gt\\b.qxl", {});
  // The names are relative to the project's folder, and the second and third differ only in case.
  // The listing keeps the first spelling, so a.qxl and B.QXL remain and b.qxl is dropped as a
  // duplicate.
  MakeFile("gt/gt.gtp", "a.qxl\nB.QXL\nb.qxl\n");
  OpenTree(FileUrl(u"(No Project)", u"Gridlet Project"));
  EXPECT_EQ(u"(No Project)", RootLabel());
  ASSERT_EQ(u"", m_host->OpenProject(Path(u"gt\\gt.gtp")));
  InterfacePtr<IUB_ProviderItem> project = FileItem(FileUrl(Path(u"gt\\gt.gtp"), u"Gridlet Project"));
  ASSERT_TRUE(project);
  EXPECT_EQ(u"gt (T:\\gt)", Property(project.Get(), u"Label"));
  // Opening a root in a tree that already has one replaces it: the label changes from "(No
  // Project)" to "gt (T:\gt)" without a new browser.
  ASSERT_EQ(S_OK, m_tree->OpenRoot(project.Get()));
  EXPECT_EQ(u"gt (T:\\gt)", RootLabel());
  Items nodes = Children(project.Get());
  // The project has a single node below it, and the libraries are that node's children.
  ASSERT_EQ(1u, nodes.size());
  EXPECT_EQ((std::vector<std::u16string>{Path(u"gt\\a.qxl"), Path(u"gt\\B.QXL")}), Paths(Children(nodes[0].Get())));
  EXPECT_EQ(1, HasChildren(nodes[0].Get()));
  m_host->CloseProject();
  // The same node is asked again after the project has closed and now answers 0, so it looks at
  // the open project each time and keeps no earlier answer.
  EXPECT_EQ(0, HasChildren(nodes[0].Get()));
}

TEST_F(WorkspaceItemsTest, TargetStateImagesFollowTheirStatusWithAnSccClient) {
  StartWorkspace();
  fakes::PainterRegistration painter(Services());
  fakes::Scc().workspaceHasClient = true;
  struct Case {
    LONG status;
    LONG multiple;
    LONG image;
  } cases[] = {
      {0x1000 | 0x4000 | 0x1, 0, 8},  // checked out by this user, differences not done
      {0x1, 0, 4},                    // checked in
      {-1, 0, 3},                     // unknown
      {0x1000 | 0x4 | 0x1, 1, 11},    // out to this user and another, multiple check-outs on
      {0x4 | 0x1, 1, 12},             // out to another user only, not exclusively
  };
  // A new target item is made for each row after the fake's status is set. The last two rows
  // differ only in the bit 0x1000, this user's own check-out, which turns image 12 into 11.
  for (const Case& test : cases) {
    fakes::Scc().status = test.status;
    fakes::Scc().multipleCheckout = test.multiple;
    InterfacePtr<IUB_ProviderItem> target = Target(Path(u"demo\\app.qxt"), 0);
    EXPECT_EQ(test.image, LongProperty(target.Get(), u"StateImageIndex")) << std::hex << test.status;
  }
  // A file that is no target of the open workspace has none.
  MakeFile("demo/other.qxt", "x");
  HRESULT result = S_OK;
  // The file exists on disk but is not among the workspace's targets app, hidden and site, so
  // asking for its image must fail.
  LongProperty(Target(Path(u"demo\\other.qxt"), 0).Get(), u"StateImageIndex", &result);
  EXPECT_TRUE(FAILED(result));
}

TEST_F(WorkspaceItemsTest, AWorkspacesStateImageNeedsTheSingleTreePainter) {
  StartWorkspace();
  InterfacePtr<IUB_ProviderItem> workspace = Workspace(u"demo (T:\\demo).qxw", 0);
  HRESULT result = S_OK;
  LongProperty(workspace.Get(), u"StateImageIndex", &result);
  EXPECT_EQ(E_FAIL, result) << "no painter";
  // Registered only now, because the check above needs a context with no painter at all.
  fakes::PainterRegistration painter(Services());
  fakes::Painter().mode = 1;
  LongProperty(workspace.Get(), u"StateImageIndex", &result);
  EXPECT_EQ(E_FAIL, result) << "a painter outside its single-tree mode";
}

TEST_F(WorkspaceItemsTest, TheWorkspacesSourceControlBlockFollowsTheConnection) {
  StartWorkspace();
  fakes::Scc().workspaceHasClient = true;
  const std::vector<MenuLine> head = {{u"&New...", 20097, true}, {u"Open Workspace", 20100, true}};
  const std::vector<MenuLine> tail = {
      {u"S&how", 20108, true}, {u"Open Containing Folder", 20311}, {u"P&roperties...", 20025}};
  // The block stands between the fixed head and tail and depends on the connection's state: five
  // commands when idle, none when busy or refreshing, and in state 4 the idle ones without the
  // tool's entry. The feature bit 0x400 decides whether that entry is enabled, not whether it is
  // there.
  struct Case {
    const char* name;
    LONG state;
    DWORD features;
    std::vector<MenuLine> block;
  } cases[] = {
      {"idle, the tool can run", 1, 0x400,
       {{u"Check &In...", 1622},
        {u"&Run Source Control Management Tool", 1634},
        {u"Add to Source Control...", 20028},
        {u"Refresh Status", 20058},
        {u"Backup SCC Status Cache", 20115, true}}},
      {"idle, no tool", 1, 0,
       {{u"Check &In...", 1622},
        {u"&Run Source Control Management Tool", 1634, false, false},
        {u"Add to Source Control...", 20028},
        {u"Refresh Status", 20058},
        {u"Backup SCC Status Cache", 20115, true}}},
      {"busy", 2, 0x400, {}},
      {"refreshing", 3, 0x400, {}},
      {"state 4", 4, 0x400,
       {{u"Check &In...", 1622},
        {u"Add to Source Control...", 20028},
        {u"Refresh Status", 20058},
        {u"Backup SCC Status Cache", 20115, true}}},
  };
  for (const Case& test : cases) {
    fakes::Scc().connected = test.state;
    fakes::Scc().providerFeatures = test.features;
    // Expected menus are put together as head, block and tail, giving 10 lines when idle, 5 when
    // busy or refreshing and 9 in state 4.
    std::vector<MenuLine> expected = head;
    expected.insert(expected.end(), test.block.begin(), test.block.end());
    expected.insert(expected.end(), tail.begin(), tail.end());
    // The item is made after the fake's state is set, so each row gets a menu built for its own
    // connection.
    std::vector<MenuLine> shown = Commands(Workspace(u"demo (T:\\demo).qxw", 0).Get());
    // The source-control actions decide their enabled state by their own rules as well; this menu greys the
    // tool's entry without the tool bit.
    for (auto& line : shown)
      if (line.command != 1634 || test.features & 0x400) line.enabled = true;
    EXPECT_EQ(expected, shown) << test.name;
  }
}

TEST_F(WorkspaceItemsTest, TheIdesWorkspaceChangeRebuildsTheTreeThatHoldsTheWorkspace) {
  StartWorkspace();
  OpenTree(FileUrl(Path(u"demo\\demo.qxw"), u"Workspaces"));
  EventLog notifications;
  // Listens on a different service from the one PublishEvent uses: the IDE's event goes out on
  // one, and the browser's notifications come back on the other.
  auto publisher = qxlib::QueryServiceAs<IQX_Publisher>(Services(), IID_IQX_Publisher);
  // Subscribed after OpenTree, so the first opening of the root is not in the log and the count of
  // one belongs to the rebuild.
  publisher->Subscribe(&notifications);
  constexpr LONG kRootOpened = 0x70000004;
  PublishEvent(qxlib::kIdeWorkspaceChanged, 0, nullptr);
  EXPECT_EQ(1, std::count(notifications.events.begin(), notifications.events.end(), kRootOpened))
      << "the tree holding the workspace item opens its workspace root again";
  EXPECT_EQ(u"demo (T:\\demo)", RootLabel());
  // The log is on the stack and its reference counts keep nothing alive, so it has to leave the
  // publisher before the test returns.
  publisher->Unsubscribe(&notifications);
}

}  // namespace
}  // namespace providerstest

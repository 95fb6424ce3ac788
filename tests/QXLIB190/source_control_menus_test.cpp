// source_control_menus_test.cpp - the whole context menus the user-interface callbacks build while a workspace
// is under Git, Subversion or no source control: label, command, separator and grey state of every line, by
// item kind, context flags, workspace, SCC provider state and the engine helper's answers.
#include <painter_exports.h>
#include <qxhost/workspace_files.h>
#include <sourcecontrol_interfaces.h>

#include "fakes/scc_fakes.h"
#include "source_control_fixture.h"
#include "framework/browser/browser_interface.h"
#include "providers/workspace_items.h"
#include "sourcecontrolui/source_control_menus.h"
#include "menus_fixture.h"
#include "testkit/automation_guard.h"


namespace providerstest {
namespace {

using Lines = std::vector<MenuLine>;
using Slot = HRESULT (SourceControlNS::ISourceControlUserUI::*)(IUnknown*, IUnknown*);
// Member-function pointers let a table row name the menu builder it wants. MenuOf applies the slot
// to a freshly made object, so every slot runs through the same create, call, read and release
// steps.
constexpr Slot kPub = &SourceControlNS::ISourceControlUserUI::GetPubWorkspaceMenu;
constexpr Slot kGit = &SourceControlNS::ISourceControlUserUI::GetGitMenu;
constexpr Slot kSvn = &SourceControlNS::ISourceControlUserUI::GetSvnMenu;

// Marks a line that has a separator under it. The line comes in by value, so the shared constant
// stays unmarked and can appear with or without a separator in different lists, as kNew does.
MenuLine Sep(MenuLine line) {
  line.separator = true;
  return line;
}
// Works on a copy like Sep, so the two nest: Grey(Sep(kEntryDelete)) is disabled and also has a
// separator under it.
MenuLine Grey(MenuLine line) {
  line.enabled = false;
  return line;
}

// Label and command are compared together because the label alone does not identify an entry:
// "Upload QXL" is 1657 for Git but 1656 for Subversion, and "P&roperties..." is 20025 here but
// 20022 for a library. The double spaces in "SVN Release  Lock" and "Open Containing  Folder" are
// part of the expected text; the second also tells 1665 apart from the single-spaced 20311.
const MenuLine kNew{u"&New...", 20097}, kOpenWorkspace{u"Open Workspace", 20100}, kAddTarget{u"&Add Target...", 20113},
    kClose{u"&Close", 114}, kIncremental{u"&Incremental Build", 20093}, kFull{u"&Full Build", 20094},
    kDeploy{u"De&ploy", 20092}, kRun{u"R&un", 20095}, kDebug{u"&Debug", 20096}, kShow{u"S&how", 20108},
    kOpenFolder{u"Open Containing Folder", 20311}, kProperties{u"P&roperties...", 20025},
    kLibraryProperties{u"P&roperties...", 20022}, kConnect{u"Connect to Workspace", 1643},
    kAddToSource{u"Add to Source Control", 1644}, kGitPush{u"Git Push", 1645}, kGitCommit{u"Git Commit", 1646},
    kGitPull{u"Git Pull", 1648}, kGitRevert{u"Git Revert", 1654}, kGitResolve{u"Git Resolve", 1652},
    kGitDiff{u"Git Diff", 1662}, kGitLog{u"Git Show Log", 1664}, kSvnCommit{u"SVN Commit", 1647},
    kSvnUpdate{u"SVN Update", 1649}, kSvnRevert{u"SVN Revert", 1653}, kSvnResolve{u"SVN Resolve", 1651},
    kSvnGetLock{u"SVN Get Lock", 1659}, kSvnRelease{u"SVN Release  Lock", 1660}, kSvnDiff{u"SVN Diff", 1661},
    kSvnLog{u"SVN Show Log", 1663}, kRefresh{u"Refresh", 1655}, kGitUpload{u"Upload QXL", 1657},
    kSvnUpload{u"Upload QXL", 1656}, kContaining{u"Open Containing  Folder", 1665};

// Flattens the parts in the order given. For the open workspace under Git, the nine lines of
// kWorkspaceHead and the twelve that follow make one list of 21, compared as a whole, so a
// missing, extra or misplaced line fails the test.
Lines Join(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Supplies the two ways the tests reach a menu: MenuOf asks a user-interface object directly,
// while TargetInTree provides a target that knows its place in a real tree. The tree is made only
// when a test first asks for a target.
class SourceControlMenusTest : public SourceControlWorkspaceTest {
 protected:
  // Gives the Git and Subversion questions the same answer, so a test can switch slots without
  // setting them again. The answers hold until the next call, which is why table loops call this
  // for every row.
  void HelperAnswers(LONG inWorkspace, LONG diff, LONG log) {
    for (const char* name : {"CanShowGitDiff", "CanShowSvnDiff"}) Engine().helperAnswers[name] = diff;
    for (const char* name : {"CanShowGitLog", "CanShowSvnLog"}) Engine().helperAnswers[name] = log;
    Engine().helperAnswers["IsItemInWorkspace"] = inWorkspace;
  }

  // The menu a user-interface object builds for the item; the slot's answer in *result.
  static Lines MenuOf(Slot slot, IUnknown* item, HRESULT* result = nullptr) {
    auto* ui = static_cast<SourceControlNS::ISourceControlUserUI*>(CreateSourceControlInterface(0));
    EXPECT_TRUE(ui);
    // EXPECT_TRUE only records the failure and goes on, so this return is what keeps a null object
    // from being used. The caller's *result then keeps its starting value.
    if (!ui) return {};
    ListObjectPtr list;
    HRESULT answer = (ui->*slot)(item, list.Get());
    if (result) *result = answer;
    InterfacePtr<IEnumObjects> commands;
    list.Op13(commands.Out());
    // The lines are copied out before the object is released, because a release gives back the
    // menus that were made, even those made through another object.
    Lines lines = CommandLines(commands.Get());
    ui->Release();
    return lines;
  }

  // The target as a workspace-rooted tree shows it, selected as a person would.
  InterfacePtr<IUB_ProviderItem> TargetInTree(const std::u16string& label) {
    // A window class name can be registered only once per process, and a second RegisterClassW for
    // it would return 0. The static keeps the first atom for every later test in the same run.
    static const ATOM registered = [] {
      WNDCLASSW hostClass = {};
      hostClass.lpfnWndProc = DefWindowProcW;
      hostClass.lpszClassName = u"SourceControlMenusHost";
      return RegisterClassW(&hostClass);
    }();
    // Later calls in the same test reuse this window and tree, so "app" and "site" in the target
    // test are selected in one and the same browser.
    if (!m_tree) {
      m_window = CreateWindowExW(0, u"SourceControlMenusHost", u"Tree host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                 400, 500, nullptr, nullptr, nullptr, nullptr);
      IUB_Browser* made = nullptr;
      EXPECT_TRUE(registered);
      EXPECT_EQ(S_OK, PL_CreateTreeBrowser(Services(), IID_IUB_Browser, m_window, reinterpret_cast<void**>(&made)));
      m_tree = InterfacePtr<IUB_Browser>::Adopt(made);
      m_tree->Move(0, 0, 300, 400);
      InterfacePtr<IUB_ProviderItem> root = FileItem(u"file://" + Path(u"demo\\demo.qxw") + u"?type=Workspaces");
      EXPECT_EQ(S_OK, m_tree->OpenRoot(root.Get()));
    }
    HWND tree = nullptr;
    m_tree->GetControl(&tree);
    HTREEITEM root = TreeView_GetRoot(tree);
    // Idle work runs before the expansion and again after it, so anything either step leaves for
    // idle time is done before the node is looked up.
    m_host->RunIdle();
    automation::ExpandTreeItem(tree, root);
    m_host->RunIdle();
    // The search text is the root's display name, a slash and the label: "app" becomes "demo
    // (T:\demo)/app". A workspace shown under another name would not be found.
    HTREEITEM node = automation::FindTreeItem(tree, u"demo (T:\\demo)/" + label);
    InterfacePtr<IEnumObjects> shown;
    InterfacePtr<IUnknown> first;
    InterfacePtr<IUB_ProviderItem> item;
    // Each condition relies on the ones before it: a null node is never selected, and first is
    // used only once Next has filled it. Any failing step reports the rendered tree and leaves
    // item empty, and the caller still gets that empty pointer back.
    if (!node || !automation::SelectTreeItem(tree, node) || m_tree->GetSelection(shown.Out()) != S_OK ||
        shown->Next(1, first.Out(), nullptr) != S_OK ||
        FAILED(first->QueryInterface(IID_IUB_ProviderItem, reinterpret_cast<void**>(item.Out()))))
      ADD_FAILURE() << "cannot select " << text::ToUtf8(label) << "\n" << automation::RenderUtf8(tree);
    return item;
  }

  // The order matters: the browser must still be alive to name its window, the host window goes
  // after it, and messages left by the destruction are pumped while the fixture's host still
  // exists. The base class comes last because the browser was created on its services.
  void TearDown() override {
    if (m_tree) {
      HWND window = nullptr;
      m_tree->GetWindow(&window);
      if (window) DestroyWindow(window);
      m_tree.Reset();
    }
    if (m_window) DestroyWindow(m_window);
    automation::PumpMessages();
    SourceControlWorkspaceTest::TearDown();
  }

  // Both stay null in a test that never calls TargetInTree, and TearDown then skips them.
  HWND m_window = nullptr;
  InterfacePtr<IUB_Browser> m_tree;
};

// Built from the constants above during start-up. Objects at namespace scope are initialised in
// the order they stand in the file, so this list has to stay below the lines it copies.
const Lines kWorkspaceHead = {Sep(kNew),    Sep(kAddTarget), kOpenWorkspace, Sep(kClose), kIncremental,
                              kFull,        Sep(kDeploy),    kRun,           Sep(kDebug)};

// Expects the source control block only for the open workspace. Another workspace under the Git
// slot gets the head, Show and Properties, although the helper answers 1 to everything.
TEST_F(SourceControlMenusTest, WorkspaceMenusBySystem) {
  StartWorkspace(kContextWorkspace);
  HelperAnswers(1, 1, 1);
  // The browsers' key of the open workspace: its display name and the extension.
  const std::u16string open = u"demo (T:\\demo).qxw";
  // Rows own their path as a string because some are built by Path(), whose temporary result would
  // otherwise be gone before the loop reads it.
  struct Case {
    const char* name;
    Slot slot;
    std::u16string path;
    Lines expected;
  };
  const Case cases[] = {
      {"Git, the open workspace", kGit, open,
       Join({kWorkspaceHead,
             {kGitPush, kGitCommit, kGitPull, kGitRevert, kGitResolve, kGitDiff, kGitLog, kRefresh, kGitUpload,
              Sep(kContaining), Sep(kShow), kProperties}})},
      {"Subversion, the open workspace", kSvn, open,
       Join({kWorkspaceHead,
             {kSvnCommit, kSvnUpdate, kSvnRevert, kSvnResolve, kSvnGetLock, kSvnRelease, kSvnDiff, kSvnLog, kRefresh,
              kSvnUpload, Sep(kContaining), Sep(kShow), kProperties}})},
      {"no source control, the open workspace", kPub, open,
       Join({kWorkspaceHead, {kAddToSource, Sep(kShow), kOpenFolder, kProperties}})},
      {"Git, a workspace that is not open", kGit, Path(u"other\\other.qxw"),
       Join({kWorkspaceHead, {Sep(kShow), kProperties}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as a failure so that a slot that was never called cannot pass for S_OK.
    HRESULT result = E_FAIL;
    // The item's temporary holder lives until the end of the full expression, so the bare pointer
    // from Get() stays valid while MenuOf uses it.
    EXPECT_EQ(c.expected, MenuOf(c.slot, WorkspaceItem(c.path).Get(), &result));
    EXPECT_EQ(S_OK, result);
  }
  // The placeholder item gives the same three lines from every slot, so the source control system
  // makes no difference when no workspace is open.
  for (Slot slot : {kPub, kGit, kSvn})
    EXPECT_EQ((Lines{Sep(kNew), kOpenWorkspace, kConnect}), MenuOf(slot, WorkspaceItem(u"(No Workspace)").Get()));
}

TEST_F(SourceControlMenusTest, WorkspaceBlockNeedsTheFullIdeAndTheHelperForDiffAndLog) {
  StartWorkspace(kContextWorkspace);
  // With 0 for diff and 1 for log, "Git Diff" must be absent while "Git Show Log" stays, which
  // shows that the two entries are asked for separately.
  HelperAnswers(1, 0, 1);
  InterfacePtr<IUB_ProviderItem> workspace = WorkspaceItem(u"demo (T:\\demo).qxw");
  const Lines tail = {Sep(kShow), kProperties};
  EXPECT_EQ(Join({kWorkspaceHead,
                  {kGitPush, kGitCommit, kGitPull, kGitRevert, kGitResolve, kGitLog, kRefresh, kGitUpload,
                   Sep(kContaining)},
                  tail}),
            MenuOf(kGit, workspace.Get()));
  // Without an engine the helper's entries go, the rest of the block stays.
  m_engine->Detach();
  EXPECT_EQ(Join({kWorkspaceHead,
                  {kGitPush, kGitCommit, kGitPull, kGitRevert, kGitResolve, kRefresh, kGitUpload, Sep(kContaining)},
                  tail}),
            MenuOf(kGit, workspace.Get()));
  // The engine is attached again first, so the context flags alone account for the missing block
  // in the last expectation.
  m_engine->Attach();
  Context()->ContextFlags = 0x08;
  EXPECT_EQ(Join({kWorkspaceHead, tail}), MenuOf(kSvn, workspace.Get()));
}

// The lines from kGetLatest on take the place of the Git block when a library's SCC provider is in
// state 4; in state 2 the Subversion block stays.
const MenuLine kSearch{u"&Search...", 20090}, kDelete{u"&Delete", 20012}, kWorkingLibrary{u"Set as working library", 30501},
    kRemoveLibrary{u"R&emove Library", 20116}, kImport{u"I&mport...", 1616},
    kImportExtension{u"Import QX Extension...", 1642}, kOptimize{u"&Optimize", 20014},
    kBuildRuntime{u"Build Runtime &Library...", 20015}, kPrintDirectory{u"Prin&t Directory", 20027},
    kGetLatest{u"Get Latest Version...", 20104}, kCheckOut{u"Check &Out...", 1624}, kCheckIn{u"Check &In...", 1622},
    kUndoCheckOut{u"Undo Check Out...", 20023}, kAddToScc{u"Add to Source Control...", 20028},
    kSccRemove{u"Remove from Source Control...", 20030}, kRefreshStatus{u"Refresh Status", 20058};

// Rows built with head cover ordinary libraries in the full IDE. The other two spell out their
// lists because the top part itself changes: a runtime library loses the import, optimize and
// build lines, and outside the full IDE "Set as working library" appears and "R&emove Library"
// goes.
TEST_F(SourceControlMenusTest, LibraryMenus) {
  StartWorkspace(kContextWorkspace);
  const Lines head = {Sep(kSearch), kDelete, Sep(kRemoveLibrary), kImport, Sep(kImportExtension), kOptimize,
                      Sep(kBuildRuntime), Sep(kPrintDirectory)};
  struct Case {
    const char* name;
    Slot slot;
    DWORD flags;
    LONG inWorkspace;
    LONG sccState;  // 0: no SCC client
    const char16_t* library;
    Lines expected;
  };
  const Case cases[] = {
      {"Git, in the workspace", kGit, kContextWorkspace, 1, 0, u"demo\\app.qxl",
       Join({head, {Sep(kShow), kGitCommit, kGitRevert, kGitResolve, kGitLog, kRefresh, kGitUpload, Sep(kContaining),
                    kLibraryProperties}})},
      {"Subversion, outside the workspace folder", kSvn, kContextWorkspace, 0, 0, u"other\\other.qxl",
       Join({head, {Sep(kShow), Sep(kContaining), kLibraryProperties}})},
      {"Git, outside the full IDE", kGit, 0, 1, 0, u"demo\\app.qxl",
       {Sep(kSearch), Sep(kDelete), kWorkingLibrary, Sep(kImport), kOptimize, Sep(kPrintDirectory), Sep(kShow),
        kLibraryProperties}},
      {"Git, an SCC provider connected (state 4)", kGit, kContextWorkspace, 1, 4, u"demo\\app.qxl",
       Join({head, {kGetLatest, kCheckOut, kCheckIn, Grey(kUndoCheckOut), kAddToScc, Sep(kSccRemove),
                    Sep(kRefreshStatus), Sep(kShow), kLibraryProperties}})},
      {"Subversion, an SCC provider pending (state 2)", kSvn, kContextWorkspace, 1, 2, u"demo\\app.qxl",
       Join({head, {Sep(kShow), kSvnCommit, kSvnUpdate, kSvnRevert, kSvnResolve, kSvnGetLock, kSvnRelease, kSvnLog,
                    kRefresh, kSvnUpload, Sep(kContaining), kLibraryProperties}})},
      {"Git, a runtime library", kGit, kContextWorkspace, 1, 0, u"demo\\run.qxd",
       {Sep(kSearch), kDelete, Sep(kRemoveLibrary), Sep(kPrintDirectory), Sep(kShow), kGitCommit, kGitRevert,
        kGitResolve, kGitLog, kRefresh, kGitUpload, Sep(kContaining), kLibraryProperties}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Context, helper and SCC state are all set for each row, since a row would otherwise inherit
    // them: the row with flags 0 stands between rows that need kContextWorkspace.
    Context()->ContextFlags = c.flags;
    // The diff answer is 1 in every row, yet no expected list holds a diff line: libraries are not
    // offered one.
    HelperAnswers(c.inWorkspace, 1, 1);
    // The client exists exactly when the row's state is not 0, so 0 stands for no client at all,
    // not for a client in state 0.
    fakes::Scc().workspaceHasClient = c.sccState != 0;
    fakes::Scc().connected = c.sccState;
    HRESULT result = E_FAIL;
    EXPECT_EQ(c.expected, MenuOf(c.slot, LibraryItem(Path(c.library)).Get(), &result));
    EXPECT_EQ(S_OK, result);
  }
}

// kImportFiles shares command 1616 with the library's kImport and differs only in its label, so a
// mix-up between the two shows in the text alone.
const MenuLine kNewFolder{u"New Fo&lder", 20111}, kImportFiles{u"I&mport Files...", 1616},
    kImportFolder{u"Imp&ort Folder...", 20112}, kCurrentTarget{u"Set as &Current Target", 20306},
    kRemoveTarget{u"Remove &Target", 20098}, kLibraryList{u"&Library List...", 20308}, kMigrate{u"&Migrate...", 20106},
    kMigrateWeb{u"M&igrate Web", 20123}, kDeployToEp{u"Deploy To &EP", 20122};

// "app" and "site" get different upper parts: search, library list and migrate for the first;
// folder, import, web migration and EP deployment for the second. Only the source control block
// below follows the slot.
TEST_F(SourceControlMenusTest, TargetMenusByKindAndPlace) {
  StartWorkspace(kContextWorkspace);
  HelperAnswers(1, 0, 1);
  EXPECT_EQ((Lines{Sep(kNew), Sep(kSearch), kCurrentTarget, Sep(kRemoveTarget), Sep(kLibraryList), kMigrate, kIncremental,
                   kFull, Sep(kDeploy), kRun, Sep(kDebug), Sep(kShow), kGitCommit, kGitRevert, kGitResolve, kGitLog,
                   kRefresh, kGitUpload, Sep(kContaining), kProperties}),
            MenuOf(kGit, TargetInTree(u"app").Get()));
  EXPECT_EQ((Lines{kNew, Sep(kNewFolder), kImportFiles, Sep(kImportFolder), kCurrentTarget, Sep(kRemoveTarget),
                   kMigrateWeb, kIncremental, kFull, kDeploy, Sep(kDeployToEp), Sep(kRun), Sep(kShow), kSvnCommit,
                   kSvnUpdate, kSvnRevert, kSvnResolve, kSvnGetLock, kSvnRelease, kSvnLog, kRefresh, kSvnUpload,
                   Sep(kContaining), kProperties}),
            MenuOf(kSvn, TargetInTree(u"site").Get()));
  // Outside a workspace-rooted tree, and with an SCC provider (which takes the engine's place).
  InterfacePtr<IUB_ProviderItem> loose = TargetItem(Path(u"demo\\app.qxt"));
  HelperAnswers(0, 0, 0);
  EXPECT_EQ((Lines{Sep(kNew), Sep(kShow), Sep(kContaining), kProperties}), MenuOf(kGit, loose.Get()));
  // Compared with the list just before, the provider costs the menu exactly one line, "Open
  // Containing  Folder" (1665).
  fakes::Scc().workspaceHasClient = true;
  fakes::Scc().connected = 2;
  EXPECT_EQ((Lines{Sep(kNew), Sep(kShow), kProperties}), MenuOf(kGit, loose.Get()));
}

// Several labels repeat those of libraries under other commands: "&Search..." is 1612 here and
// 20090 there, "&Delete" 1266 and 20012. Deploy keeps 20092 for both.
const MenuLine kEdit{u"&Edit", 1630}, kEditSource{u"Edit So&urce", 20109}, kEntrySearch{u"&Search...", 1612},
    kInherit{u"&Inherit from", 1116}, kPreview{u"Run/Pre&view", 1122}, kCopy{u"&Copy...", 1262},
    kMove{u"&Move...", 1618}, kEntryDelete{u"&Delete", 1266}, kRegenerate{u"Re&generate", 1620},
    kExport{u"E&xport...", 1614}, kPrint{u"Prin&t...", 1438}, kEntryDeploy{u"De&ploy", 20092};

// All rows share the eleven lines in window, with Move greyed throughout, so they differ only in
// what follows. Outside the workspace, or when the library file is missing, nothing follows but
// Properties.
TEST_F(SourceControlMenusTest, ObjectMenus) {
  StartWorkspace(kContextWorkspace);
  const Lines window = {kEdit,       Sep(kEditSource), Sep(kEntrySearch), Sep(kInherit), Sep(kPreview), kCopy,
                        Grey(kMove), Sep(kEntryDelete), kRegenerate,      Sep(kExport),  Sep(kPrint)};
  struct Case {
    const char* name;
    Slot slot;
    const char16_t* library;
    LONG inWorkspace;
    LONG lockAnswer;
    // These decide which lock entry Subversion offers: lockable 1 gives "SVN Get Lock", locked 1
    // gives "SVN Release  Lock". Workspace, target and library menus list both together.
    BYTE lockable, locked;
    Lines expected;
  };
  const Case cases[] = {
      {"Git, in the workspace", kGit, u"demo\\app.qxl", 1, 0, 0, 0,
       Join({window, {kGitCommit, kGitRevert, kGitResolve, kGitDiff, kGitLog, kRefresh, Sep(kContaining),
                      kProperties}})},
      {"Subversion, a lockable file", kSvn, u"demo\\app.qxl", 1, 0, 1, 0,
       Join({window, {kSvnCommit, kSvnUpdate, kSvnRevert, kSvnResolve, kSvnGetLock, kSvnDiff, kSvnLog, kRefresh,
                      Sep(kContaining), kProperties}})},
      {"Subversion, a file locked here", kSvn, u"demo\\app.qxl", 1, 0, 0, 1,
       Join({window, {kSvnCommit, kSvnUpdate, kSvnRevert, kSvnResolve, kSvnRelease, kSvnDiff, kSvnLog, kRefresh,
                      Sep(kContaining), kProperties}})},
      {"Subversion, the lock query fails", kSvn, u"demo\\app.qxl", 1, -1, 1, 0,
       Join({window, {kSvnCommit, kSvnUpdate, kSvnRevert, kSvnResolve, kSvnDiff, kSvnLog, kRefresh, Sep(kContaining),
                      kProperties}})},
      {"Git, outside the workspace", kGit, u"other\\other.qxl", 0, 0, 0, 0,
       Join({window, {kProperties}})},
      {"Git, a missing library", kGit, u"demo\\gone.qxl", 1, 0, 0, 0, Join({window, {kProperties}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HelperAnswers(c.inWorkspace, 1, 1);
    // An answer of -1 removes both lock entries. That row also sets lockable to 1, so it shows
    // that the fake's flag counts for nothing when the query fails.
    Engine().helperAnswers["GetSvnLockInfo"] = c.lockAnswer;
    Engine().lockable = c.lockable;
    Engine().locked = c.locked;
    HRESULT result = E_FAIL;
    EXPECT_EQ(c.expected, MenuOf(c.slot, EntryItem(Path(c.library), u"w_main", u"Window").Get(), &result));
    EXPECT_EQ(S_OK, result);
  }
}

TEST_F(SourceControlMenusTest, ObjectMenusByKindAndProviderStatus) {
  StartWorkspace(kContextWorkspace);
  HelperAnswers(0, 0, 0);
  // A proxy has neither "&Edit" nor "Edit So&urce"; a project of no known kind gets "De&ploy" alone.
  EXPECT_EQ((Lines{Sep(kEntrySearch), kCopy, Grey(kMove), Sep(kEntryDelete), kRegenerate, Sep(kExport), Sep(kPrint),
                   kProperties}),
            MenuOf(kGit, EntryItem(Path(u"demo\\app.qxl"), u"x_proxy", u"Proxy").Get()));
  EXPECT_EQ((Lines{Sep(kEdit), Sep(kEntrySearch), Sep(kEntryDeploy), kCopy, Grey(kMove), Sep(kEntryDelete),
                   kRegenerate, Sep(kExport), Sep(kPrint), kProperties}),
            MenuOf(kSvn, EntryItem(Path(u"demo\\app.qxl"), u"p_app", u"Project").Get()));
  // An SCC provider that does not control the entry offers only to add it.
  fakes::Scc().workspaceHasClient = true;
  // The status is set before connecting so that the provider reports an entry it does not control;
  // the whole SCC part is then the single line "Add to Source Control...".
  fakes::Scc().status = 0;
  fakes::Scc().connected = 1;
  EXPECT_EQ((Lines{Sep(kEntrySearch), kCopy, Grey(kMove), Sep(kEntryDelete), kRegenerate, Sep(kExport), Sep(kPrint),
                   Sep(kAddToScc), kProperties}),
            MenuOf(kGit, EntryItem(Path(u"demo\\app.qxl"), u"x_proxy", u"Proxy").Get()));
  // Checked out by another user: Check Out follows the multiple-checkout setting, Remove is greyed either way;
  // Show Differences and Show History follow their own rule (the provider offers neither here).
  fakes::Scc().status = 0x1 | 0x4;
  // Only Check Out changes between the two passes: greyed for 0, enabled for 1. "&Delete" is
  // greyed in both, unlike for the uncontrolled entry above.
  for (LONG multiple : {0, 1}) {
    SCOPED_TRACE(multiple);
    fakes::Scc().multipleCheckout = multiple;
    const MenuLine checkOut = multiple ? kCheckOut : Grey(kCheckOut);
    EXPECT_EQ((Lines{Sep(kEntrySearch), kCopy, Grey(kMove), Grey(Sep(kEntryDelete)), kRegenerate, Sep(kExport),
                     Sep(kPrint), kGetLatest, checkOut, Grey(kCheckIn), Grey(Sep(kUndoCheckOut)), Grey(Sep(kSccRemove)),
                     Grey({u"Show Di&fferences...", 1632}), Grey({u"Show History...", 20036}),
                     Grey({u"SCC Properties...", 20110}), Sep(kRefreshStatus), kProperties}),
              MenuOf(kGit, EntryItem(Path(u"demo\\app.qxl"), u"x_proxy", u"Proxy").Get()));
  }
  // A runtime library's entries get no entries at all.
  HRESULT result = E_FAIL;
  // An empty list would also come from a failed call, so the S_OK check after it is needed to show
  // that having no entries is a proper answer.
  EXPECT_TRUE(MenuOf(kGit, EntryItem(Path(u"demo\\run.qxd"), u"w_main", u"Window").Get(), &result).empty());
  EXPECT_EQ(S_OK, result);
}

TEST_F(SourceControlMenusTest, TypeTextsPickTheMenu) {
  StartWorkspace(kContextWorkspace);
  InterfacePtr<IUB_ProviderItem> library = LibraryItem(Path(u"demo\\app.qxl"));
  InterfacePtr<IUB_ProviderItem> folder = FileItem(u"file://" + Path(u"demo\\site"));
  // A null item is answered with E_FAIL too, so without this check the folder row could pass
  // without testing a folder.
  ASSERT_TRUE(folder);
  struct Case {
    const char* name;
    Slot slot;
    // A bare pointer that owns nothing; the library and folder holders above the table keep the
    // items alive until the test ends.
    IUnknown* item;
    HRESULT expected;
  };
  const Case cases[] = {
      {"no item", kGit, nullptr, E_FAIL},
      {"a library to the Git menus", kGit, library.Get(), S_OK},
      {"a library to the no-system menu", kPub, library.Get(), E_FAIL},
      {"a folder item", kSvn, folder.Get(), E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // S_FALSE is neither of the expected answers, so a result that is never written fails in every
    // row.
    HRESULT result = S_FALSE;
    MenuOf(c.slot, c.item, &result);
    EXPECT_EQ(c.expected, result);
  }
}

// A window procedure is a plain function with no way to the fixture, so the commands are collected
// in a global. It outlives the test, which therefore clears it before use.
std::vector<UINT> g_painterCommands;

LRESULT CALLBACK PainterWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // For WM_COMMAND the low word of wParam is the command id; the high word says where the command
  // came from and is dropped.
  if (message == WM_COMMAND) g_painterCommands.push_back(LOWORD(wParam));
  return DefWindowProcW(window, message, wParam, lParam);
}

// The popup's lines without the ids the browser gave its items.
std::vector<std::u16string> WithoutIds(const menustest::MenuLines& lines) {
  std::vector<std::u16string> shown;
  for (const std::u16string& line : lines) {
    const size_t text = line.find_first_not_of(u' ');
    // The search starts at the first character that is not a space, so an indent is not taken for
    // the end of the id. For "  40001 Libraries [x]", text is 2 and id is 7, which gives "
    // Libraries [x]". A command written after the label, such as "#20097", is kept.
    const size_t id = line.find(u' ', text);
    shown.push_back(line.ends_with(u"----") ? line : line.substr(0, text) + line.substr(id + 1));
  }
  return shown;
}

TEST_F(SourceControlMenusTest, APersonRightClicksAGitTargetAndPicksGitCommit) {
  StartWorkspace(kContextWorkspace);
  HelperAnswers(1, 0, 1);
  Engine().system = 2;
  // No test code calls a menu slot here: the right click makes the browser build the menu, so the
  // engine fake is handed the factory that the other tests call directly.
  Engine().painterFactory = &CreateSourceControlInterface;
  WNDCLASSW painterClass = {};
  painterClass.lpfnWndProc = PainterWindowProcedure;
  painterClass.lpszClassName = u"SourceControlMenusPainter";
  RegisterClassW(&painterClass);
  HWND painter = CreateWindowExW(0, u"SourceControlMenusPainter", u"Painter", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                 nullptr, nullptr, nullptr, nullptr);
  m_painter->window = painter;
  g_painterCommands.clear();
  // Called for what it leaves behind: it creates m_tree, which the next lines use, and expands the
  // root so that "app" can be clicked.
  ASSERT_TRUE(TargetInTree(u"app"));
  InterfacePtr<IQX_PropertySet> properties;
  m_tree->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(properties.Out()));
  properties->SetLongProperty(StringObjectPtr(u"DisplayContextMenu").Get(), 1);

  // Declared before the guard because the handler writes to it by reference; locals are destroyed
  // in reverse order, so it outlasts the guard.
  menustest::MenuLines lines;
  testkit::AutomationGuard guard;
  // The handler must be in place before the click, because a popup menu runs its own message loop
  // until it is closed. It reads the lines while the menu is open, then picks the entry, or
  // cancels if the entry is absent so that the test does not hang.
  guard.On(automation::ModalKind::PopupMenu, u"", [&](const automation::Modal& menu) {
    lines = menustest::RenderMenu(menu.menu);
    if (!automation::ChooseMenuItemByText(u"Git Commit")) menu.cancel();
  });
  HWND tree = nullptr;
  m_tree->GetControl(&tree);
  ASSERT_TRUE(automation::RightClickTreeItem(tree, automation::FindTreeItem(tree, u"demo (T:\\demo)/app")));
  automation::PumpMessages();
  // The same entries, in the same order, as the Git menu expected for "app" in the target test,
  // now with separators as lines of their own and the two entries of the Show submenu indented.
  EXPECT_EQ((std::vector<std::u16string>{u"&New... #20097", u"----", u"&Search... #20090", u"----",
                                         u"Set as &Current Target #20306", u"Remove &Target #20098", u"----",
                                         u"&Library List... #20308", u"----", u"&Migrate... #20106",
                                         u"&Incremental Build #20093", u"&Full Build #20094", u"De&ploy #20092", u"----",
                                         u"R&un #20095", u"&Debug #20096", u"----", u"S&how #20108 >",
                                         u"  Libraries [x]", u"  .NET Assemblies [x]", u"----",
                                         u"Git Commit #1646", u"Git Revert #1654", u"Git Resolve #1652",
                                         u"Git Show Log #1664", u"Refresh #1655", u"Upload QXL #1657",
                                         u"Open Containing  Folder #1665", u"----", u"P&roperties... #20025"}),
            WithoutIds(lines));
  automation::PumpMessages();
  EXPECT_EQ(std::vector<UINT>{1646}, g_painterCommands) << "the entry posts its command to the painter window";
  // The fixture's painter forgets the handle before the window goes, so it never holds one that is
  // no longer valid.
  m_painter->window = nullptr;
  DestroyWindow(painter);
}

TEST_F(SourceControlMenusTest, TheFactoryAndTheCallbacksBuiltHere) {
  StartWorkspace(kContextWorkspace);
  // An unsupported type yields a null pointer, not some default object, so callers have to check
  // before using the result.
  for (SHORT type : {SHORT(3), SHORT(-1)}) EXPECT_EQ(nullptr, CreateSourceControlInterface(type)) << type;
  auto* first = static_cast<SourceControlNS::ISourceControlUserUI*>(CreateSourceControlInterface(0));
  auto* second = static_cast<SourceControlNS::ISourceControlUserUI*>(CreateSourceControlInterface(0));
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  WCHAR text[64] = u"untouched";
  // The return value says whether the text was found, not how long it is: "Git Commit" has ten
  // characters and the answer is still 1. The Win32 function of the same name returns the length.
  // An unknown id or a null buffer gives 0.
  EXPECT_EQ(1, first->LoadString(text, 64, 231));
  EXPECT_EQ(u"Git Commit", std::u16string(text));
  EXPECT_EQ(1, first->LoadString(text, 64, 201));
  EXPECT_EQ(u"SVN Release  Lock", std::u16string(text));
  EXPECT_EQ(0, first->LoadString(text, 64, 64999));
  EXPECT_EQ(0, first->LoadString(nullptr, 64, 231));
  // A menu made through one object is given back by the release of any other; the next request makes it anew.
  InterfacePtr<IUB_ProviderItem> workspace = WorkspaceItem(Path(u"demo\\demo.qxw"));
  ListObjectPtr list;
  EXPECT_EQ(S_OK, first->GetGitMenu(workspace.Get(), list.Get()));
  second->Release();
  ListObjectPtr again;
  EXPECT_EQ(S_OK, first->GetGitMenu(workspace.Get(), again.Get()));
  ULONG before = 0, after = 0;
  // The first list was filled before the release and the second after it. Equal counts show that
  // the menu was made anew in full, and the check against zero rules out two empty lists.
  list.Op14(&before);
  again.Op14(&after);
  EXPECT_EQ(before, after);
  EXPECT_GT(after, 0u);
  // A list that is not a collection receives nothing, and the menu says so.
  EXPECT_TRUE(FAILED(first->GetGitMenu(workspace.Get(), workspace.Get())));
  first->Release();
}

// Takes a path only if it ends in ".qxl" in lower case and the file is there. "app.QXL" is created
// on disk and still refused, so it is the case of the extension that counts. ".qx" and the empty
// text cover input shorter than the extension itself.
TEST_F(SourceControlMenusTest, IsExistingLibraryFile) {
  MakeFolder("lib.qxl.d");
  MakeFile("app.qxl", "x");
  MakeFile("app.QXL", "x");
  struct Case {
    std::u16string path;
    bool expected;
  };
  const Case cases[] = {
      {Path(u"app.qxl"), true},    {Path(u"app.QXL"), false}, {Path(u"gone.qxl"), false},
      {Path(u"lib.qxl.d"), false}, {u".qx", false},           {u"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, SourceControlNS::IsExistingLibraryFile(c.path.c_str())) << text::ToUtf8(c.path);
}

}  // namespace
}  // namespace providerstest

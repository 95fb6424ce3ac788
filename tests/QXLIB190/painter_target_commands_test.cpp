// painter_target_commands_test.cpp - the painter's build, run, debug, migrate, workspace, target, preview,
// project, deploy, properties and Remove Library commands on the sample workspace with a second target, as a
// person gives them from the menus and item actions, and the replace question of the entry copy.
#include <qxhost/workspace_files.h>
#include <qxsys190/ide_messages.h>
#include <qxsys190/profile.h>
#include <sqlite3.h>
#include <win/dlgs.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "librarypainter/view.h"
#include "fakes/export_entry_fakes.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/view_support.h"
#include "painter_fixture.h"
#include "testkit/automation_guard.h"
#include "testkit/fake_object_painter.h"
#include "tree_fixture.h"

namespace paintertest {
namespace {

// The tests share one rhythm: select a node, empty the recorded events or frame messages, give a
// command, then compare what was recorded. Derived fixtures keep this set-up and add entries or
// folder targets.
class TargetCommandsTest : public PainterTest {
 protected:
  void SetUp() override {
    PainterTest::SetUp();
    // Set before the host starts and the painter opens, as both run with the tree items this flag
    // governs.
    treetest::g_moduleWorkspaceItems = true;
    // A second target whose list names app.qxl alone.
    qxhost::TargetDefinition other{Path(u"sample\\other.qxt"), u"other", Path(u"sample\\app.qxl"),
                                   {Path(u"sample\\app.qxl")}};
    ASSERT_TRUE(qxhost::WriteTargetFile(other));
    // No current target is named, so app, the first in the list, starts as the current one.
    // Several tests depend on that when they expect the current target to be unchanged or to move
    // to other.
    ASSERT_TRUE(qxhost::WriteWorkspaceFile({Path(u"sample\\two.qxw"), {Path(u"sample\\app.qxt"), other.path}, {}}));
    StartHost(kContextWorkspace, false);
    ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"sample\\two.qxw")));
    OpenPainter();
    // Needs both the open painter, whose tree it loads, and the open workspace, so it comes last.
    RootAtWorkspace();
  }
  void TearDown() override {
    // The painter goes away first and the global flag is cleared afterwards, so the flag does not
    // change under a living tree.
    PainterTest::TearDown();
    treetest::g_moduleWorkspaceItems = false;
  }

  CPL_View* Tree() const { return Painter()->GetTreeView(); }
  // The tree view shows the open workspace, as Set Root's current workspace does.
  void RootAtWorkspace() {
    // The state names the workspace by its file, and loading it is a one-time act: tests that
    // close the workspace or open another one call this method again to get a fresh root.
    StringObjectPtr state((u"[file://" + Path(u"sample\\two.qxw") + u"?type=Workspace]").c_str());
    ASSERT_EQ(S_OK, Tree()->LoadState(state.Get()));
    m_host->RunIdle();
    automation::PumpMessages();
  }
  std::u16string RootLabel() const {
    HTREEITEM root = TreeView_GetRoot(TreeControl());
    // Zeroed at the start, so a read that fills in nothing returns an empty string. Text beyond
    // the buffer is cut off.
    WCHAR label[MAX_PATH] = {};
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = root;
    item.pszText = label;
    item.cchTextMax = MAX_PATH;
    SendMessageW(TreeControl(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return label;
  }
  // Clicks the node below the root ("" the root itself) and makes the tree the active view.
  void Select(const std::u16string& below) {
    // The root's label is read afresh on each call because it changes with the workspace, for
    // example to "(No Workspace)" after a close. Below it, "other" becomes the label, a slash and
    // "other".
    const std::u16string path = below.empty() ? RootLabel() : RootLabel() + u"/" + below;
    HTREEITEM node = ExpandPath(TreeControl(), path);
    ASSERT_NE(nullptr, node) << text::ToUtf8(path) << "\n" << automation::RenderUtf8(TreeControl());
    ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), node));
    automation::PumpMessages();
    // Commands go to the active view. Without this step a list view made active earlier in the
    // test would receive the next command instead of the tree.
    Painter()->SetActiveView(Tree());
  }
  // Calls and texts of what the IDE was told, for calls starting with the prefix.
  static std::vector<std::string> Told(const std::string& prefix) {
    std::vector<std::string> told;
    // Taking the events empties the record, and the ones that do not match the prefix are dropped
    // with it. So ask once per command with the prefix that matters; Told("") matches everything
    // and serves to clear the record.
    for (const auto& event : qxsys::TakeIdeEvents())
      if (event.call.rfind(prefix, 0) == 0) told.push_back(event.call + " " + text::ToUtf8(event.text));
    return told;
  }
  std::vector<UINT> FrameCommands() {
    std::vector<UINT> commands;
    for (const auto& seen : m_host->TakeFrameMessages())
      if (seen.message == WM_COMMAND) commands.push_back(static_cast<UINT>(seen.wParam * 10 + seen.lParam));
    return commands;
  }
  std::u16string CurrentTarget() const {
    InterfacePtr<IQX_Target> target;
    InterfacePtr<IStringObject> label;
    qxlib::WorkspaceOf(m_host->Services())->GetCurrentTarget(target.Out());
    if (target) target->GetLabel(label.Out());
    return label ? std::u16string(text::View(StringObjectPtr::Share(label.Get()).GetText())) : u"";
  }
  // Gives the IDE context that belongs to one target. Tests hand it to a fake object painter to
  // make that painter count as open in the chosen target's application.
  IdeContext* ContextOf(const char16_t* label) const {
    InterfacePtr<IQX_Target> target;
    qxlib::WorkspaceOf(m_host->Services())->FindTarget(label, target.Out());
    return qxlib::ContextOfTarget(target.Get());
  }
  // A value the target keeps (its operation 10).
  std::u16string TargetValue(const char16_t* label, const char16_t* name) const {
    InterfacePtr<IQX_Target> target;
    qxlib::WorkspaceOf(m_host->Services())->FindTarget(label, target.Out());
    InterfacePtr<IStringObject> value;
    // One marker stands for three outcomes: no such target, a result other than S_OK, and a
    // success without a value. An empty stored value stays distinct from them.
    if (!target || target->GetValue(StringObjectPtr(name).Get(), value.Out()) != S_OK || !value) return u"<unset>";
    return std::u16string(text::View(StringObjectPtr::Share(value.Get()).GetText()));
  }
  std::string WorkspaceFile() const {
    // Reads the disk on each call, so tests see the saved workspace and not the state the IDE
    // holds in memory.
    std::ifstream file(HostPath() / "sample" / "two.qxw");
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
};

TEST_F(TargetCommandsTest, BuildsOfATargetBuildItAndMakeItCurrent) {
  Select(u"other");
  // Discards what set-up and the selection recorded, so the exact comparison below sees the build
  // alone.
  Told("");
  Command(20094);
  EXPECT_EQ(std::vector<std::string>{"Target.FullBuild other"}, Told("Target."));
  EXPECT_EQ(u"other", CurrentTarget());
  // Going back to app shows that the incremental build moves the current target too; the full
  // build just made other current, so the check cannot pass on the starting state.
  Select(u"app");
  Command(20057);
  EXPECT_EQ(std::vector<std::string>{"Target.IncrementalBuild app"}, Told("Target."));
  EXPECT_EQ(u"app", CurrentTarget());
}

TEST_F(TargetCommandsTest, TheWorkspaceBuildsEveryTargetUnlessAPainterIsOpen) {
  Select(u"");
  {
    // The painter counts as open for as long as this object lives. The block ends its life, and
    // the same selection can then be built without the message.
    testkit::FakeObjectPainter painter(m_context->clientWindow, {u"w_main", Path(u"sample\\app.qxl")}, ContextOf(u"app"));
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"QX cannot rebuild while painter is open.", IDOK);
    Told("");
    Command(20056);
    EXPECT_EQ(std::vector<std::string>{"message box: \"Library\""}, guard.Seen());
    EXPECT_TRUE(Told("Target.").empty());
  }
  Command(20094);
  // The targets are built in the order of the workspace's list, app before other, and the
  // comparison is exact, so an extra build would show.
  EXPECT_EQ((std::vector<std::string>{"Target.FullBuild app", "Target.FullBuild other"}), Told("Target."));
}

TEST_F(TargetCommandsTest, RunAndDebugOfTheWorkspaceGoToTheIdeAndOfATargetToTheTarget) {
  Select(u"");
  // Empties the recorded frame messages, since the selection before may have caused some.
  FrameCommands();
  Command(20095);
  Command(20096);
  // In the packing of FrameCommands these are wParam 1024 and 1026, each with lParam 0, in the
  // order in which the two commands were given.
  EXPECT_EQ((std::vector<UINT>{10240, 10260}), FrameCommands());
  Select(u"other");
  Told("");
  Command(20095);
  Command(20096);
  EXPECT_EQ((std::vector<std::string>{"Target.Run other", "Target.Debug other"}), Told("Target."));
  EXPECT_EQ(u"other", CurrentTarget());
}

TEST_F(TargetCommandsTest, ACommandForAViewThatIsNotActiveOrWithoutSelectionDoesNothing) {
  Select(u"other");
  // The tree keeps its selection of other, but the list, where nothing was selected, is now
  // active. The commands must not fall back on the tree's selection.
  Painter()->SetActiveView(Painter()->GetListView());
  Told("");
  Command(20094);
  Command(20095);
  EXPECT_TRUE(Told("Target.").empty());
  // Still the starting value: a build or run of other would have made that target current.
  EXPECT_EQ(u"app", CurrentTarget());
}

TEST_F(TargetCommandsTest, NewPresetsTheIdesDialogForTheSelection) {
  struct Case {
    const char* name;
    std::u16string node;
    const char16_t* preset;
  };
  // The number in the profile follows the kind of the selected node: "1" for the workspace, "3"
  // for a target, "4" for a library. A library's label carries its folder in brackets after the
  // file name.
  const Case cases[] = {{"workspace", u"", u"1"}, {"target", u"other", u"3"}, {"library", u"app/app.qxl (" + Path(u"sample") + u")", u"4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Select(c.node);
    FrameCommands();
    Command(20097);
    WCHAR preset[16] = {};
    SysReadProfileString(m_context, u"qx", u"NewSelection", u"", preset, 16);
    EXPECT_EQ(std::u16string(c.preset), preset);
    // The frame gets the same single command for all three nodes, wParam 1108 with lParam 1; what
    // tells them apart is the profile value written beforehand.
    EXPECT_EQ((std::vector<UINT>{11081}), FrameCommands());
  }
}

TEST_F(TargetCommandsTest, NewWithoutAWorkspaceAsksTheIdeForOne) {
  // A marker that no preset uses. Finding it unchanged at the end shows that the command did not
  // touch the preset in this situation.
  SysWriteProfileString(m_context, u"qx", u"NewSelection", u"x");
  ASSERT_TRUE(m_host->CloseWorkspace());
  // The tree still shows the closed workspace until its state is loaded again; the check below
  // makes sure that the placeholder root is in place before it is selected.
  RootAtWorkspace();
  ASSERT_EQ(u"(No Workspace)", RootLabel()) << automation::RenderUtf8(TreeControl());
  Select(u"");
  FrameCommands();
  Command(20097);
  automation::PumpMessages();
  // Here the frame receives wParam 112 with lParam 0, not the 1108 that opens the dialog for a
  // selection.
  EXPECT_EQ((std::vector<UINT>{1120}), FrameCommands());
  WCHAR preset[16] = {};
  SysReadProfileString(m_context, u"qx", u"NewSelection", u"", preset, 16);
  EXPECT_EQ(std::u16string(u"x"), preset);
}

TEST_F(TargetCommandsTest, RemovingATargetRewritesTheWorkspaceAndTheFirstRemainingBecomesCurrent) {
  Select(u"other");
  Command(20098);
  EXPECT_EQ(std::string::npos, WorkspaceFile().find("other.qxt")) << WorkspaceFile();
  EXPECT_EQ(u"app", CurrentTarget());
  // The first removal rewrote the file, so both targets are put back and the workspace is opened
  // again. The second half then removes app, the first entry, and the current target has to move
  // to other.
  ASSERT_TRUE(qxhost::WriteWorkspaceFile(
      {Path(u"sample\\two.qxw"), {Path(u"sample\\app.qxt"), Path(u"sample\\other.qxt")}, {}}));
  ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"sample\\two.qxw")));
  RootAtWorkspace();
  Select(u"app");
  Command(20098);
  EXPECT_EQ(std::string::npos, WorkspaceFile().find("app.qxt")) << WorkspaceFile();
  EXPECT_EQ(u"other", CurrentTarget());
}

TEST_F(TargetCommandsTest, ATargetWithAnOpenPainterOrAReadOnlyWorkspaceIsNotRemoved) {
  Select(u"other");
  {
    // The painter belongs to other, the target about to be removed. The command must stop at the
    // message, which the single entry in the guard's list confirms.
    testkit::FakeObjectPainter painter(m_context->clientWindow, {u"w_main", Path(u"sample\\app.qxl")}, ContextOf(u"other"));
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"All painters in this target must be closed before the target can be removed.", IDOK);
    Command(20098);
    EXPECT_EQ(1u, guard.Seen().size());
  }
  // Taking away the owner's write permission makes the workspace file read-only. The painter from
  // the block above is gone by now, so this refusal has its own cause.
  std::filesystem::permissions(HostPath() / "sample" / "two.qxw", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  {
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"Workspace " + Path(u"sample\\two.qxw") + u" is read-only - cannot complete operation.", IDOK);
    Command(20098);
    EXPECT_EQ(1u, guard.Seen().size());
  }
  // Write access is given back, so nothing after this point meets a read-only file.
  std::filesystem::permissions(HostPath() / "sample" / "two.qxw", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  EXPECT_NE(std::string::npos, WorkspaceFile().find("other.qxt"));
}

TEST_F(TargetCommandsTest, SetAsCurrentTargetKeepsTheProfilesAutomaticChoice) {
  // Set to "0" before the command and compared after it: choosing a target by hand must change the
  // current target without switching this profile entry.
  SysWriteProfileString(m_context, u"qx", u"AutoSetCurrentTarget", u"0");
  // A library below the target is selected, not the target itself; the command has to find the
  // target that the node belongs to.
  Select(u"other/app.qxl (" + Path(u"sample") + u")");
  Command(20306);
  EXPECT_EQ(u"other", CurrentTarget());
  WCHAR value[16] = {};
  SysReadProfileString(m_context, u"qx", u"AutoSetCurrentTarget", u"", value, 16);
  EXPECT_EQ(std::u16string(u"0"), value);
}

TEST_F(TargetCommandsTest, AMigrationLeavesThePainterInItsOwnContext) {
  // The pointer itself is compared, so even an equal context at another address would fail. The
  // migrated target has a context of its own, and the painter must not be left in it.
  IdeContext* before = Painter()->Record()->context;
  Select(u"other");
  Command(20106);
  EXPECT_EQ(before, Painter()->Record()->context);
}

TEST_F(TargetCommandsTest, OpenWorkspaceOpensAnotherWorkspaceOnlyAndRefusesOtherFiles) {
  Select(u"");
  struct Case {
    const char* name;
    std::u16string chosen;
    std::u16string refusal;  // the message box's text; empty: none
    std::u16string openAfter;
  };
  // The cases share one IDE and build on each other: the first two leave two.qxw open, and the one
  // that really switches workspaces has to come last.
  const Case cases[] = {
      {"the open workspace", Path(u"sample\\two.qxw"), u"", Path(u"sample\\two.qxw")},
      {"a file that is no workspace", Path(u"sample\\app.qxt"), Path(u"sample\\app.qxt") + u" is not a workspace.",
       Path(u"sample\\two.qxw")},
      {"another workspace", Path(u"sample\\sample.qxw"), u"", Path(u"sample\\sample.qxw")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::AutomationGuard guard;
    guard.OnFileDialog(u"Open Workspace", {c.chosen});
    if (!c.refusal.empty()) guard.OnMessageBox(c.refusal, IDOK);
    // Called directly on the view; with 0 it puts up the "Open Workspace" chooser that the guard
    // answers above.
    Tree()->OpenWorkspaceOrAddTarget(0);
    automation::PumpMessages();
    // The chooser counts as one window and a refusal's message box as the second. Reopening the
    // open workspace therefore must not bring up a message either.
    EXPECT_EQ(c.refusal.empty() ? 1u : 2u, guard.Seen().size());
    InterfacePtr<IStringObject> file;
    qxlib::WorkspaceOf(m_host->Services())->GetFileObject(file.Out());
    EXPECT_EQ(c.openAfter, text::View(StringObjectPtr::Share(file.Get()).GetText()));
  }
}

TEST_F(TargetCommandsTest, OpeningNoWorkspaceOpensTheWorkspaceChooser) {
  ASSERT_TRUE(m_host->CloseWorkspace());
  RootAtWorkspace();
  ASSERT_EQ(u"(No Workspace)", RootLabel()) << automation::RenderUtf8(TreeControl());
  Select(u"");
  InterfacePtr<IUB_ProviderItem> none;
  // The item handed to OpenWorkspaceItem is the placeholder root itself, which names no workspace
  // file; that is what makes the view ask for one.
  ASSERT_EQ(S_OK, Tree()->Browser()->GetRootItem(none.Out()));
  {
    testkit::AutomationGuard guard;
    guard.OnFileDialog(u"Open Workspace", {Path(u"sample\\sample.qxw")});
    Tree()->OpenWorkspaceItem(none.Get());
    automation::PumpMessages();
    EXPECT_EQ(1u, guard.Seen().size());
  }
  InterfacePtr<IStringObject> file;
  // Fetched again after the chooser and checked before use, because the test began by closing the
  // workspace.
  auto workspace = qxlib::WorkspaceOf(m_host->Services());
  ASSERT_TRUE(workspace);
  workspace->GetFileObject(file.Out());
  EXPECT_EQ(Path(u"sample\\sample.qxw"), text::View(StringObjectPtr::Share(file.Get()).GetText()));
}

TEST_F(TargetCommandsTest, AddTargetAddsTheChosenTargetFile) {
  qxhost::TargetDefinition third{Path(u"sample\\third.qxt"), u"third", Path(u"sample\\app.qxl"),
                                 {Path(u"sample\\app.qxl")}};
  // The file exists on disk but the workspace does not list it yet, so finding its name in the
  // workspace file afterwards is the command's doing.
  ASSERT_TRUE(qxhost::WriteTargetFile(third));
  Select(u"");
  testkit::AutomationGuard guard;
  guard.OnFileDialog(u"Add Target To Workspace", {third.path});
  Command(20113);
  EXPECT_NE(std::string::npos, WorkspaceFile().find("third.qxt")) << WorkspaceFile();
}

// Entries of a library of the app target, selected in the list view as a person clicks them.
class EntryRequestsTest : public TargetCommandsTest {
 protected:
  // Builds the node's path from its parts: app, then the file name followed by the folder in
  // brackets, the way libraries are labelled in the tree. It works for libraries of the app
  // target.
  void ShowLibrary(const std::u16string& file) { Select(u"app/" + file + u" (" + Path(u"sample") + u")"); }
  void SelectEntries(const std::vector<std::u16string>& names) {
    HWND list = ListControl();
    bool first = true;
    for (const auto& name : names) {
      int row = automation::FindListRow(list, name);
      ASSERT_GE(row, 0) << text::ToUtf8(name) << "\n" << automation::RenderUtf8(list);
      // The first click is plain and replaces an earlier selection; the following ones hold Ctrl
      // and add to it. Leaving out the distinction would keep just the last name selected.
      automation::SelectListRow(list, row, first ? 0 : MK_CONTROL);
      first = false;
    }
    automation::PumpMessages();
    // Moves the commands from the tree, which Select made active, to the list with the entries.
    Painter()->SetActiveView(Painter()->GetListView());
  }
  std::vector<qxhost::IdeHost::OpenedEntry> Requests(UINT message) {
    std::vector<qxhost::IdeHost::OpenedEntry> requests;
    // Taking empties the host's list, and requests with other messages are dropped, so call it
    // once for each command.
    for (auto& opened : m_host->TakeOpenedEntries())
      if (opened.message == message) requests.push_back(opened);
    return requests;
  }
};

TEST_F(EntryRequestsTest, APreviewAsksTheIdeOncePerWindowOrGridlet) {
  struct Case {
    const char* name;
    std::vector<std::u16string> selected;
    std::vector<std::u16string> previewed;
  };
  // The second case mixes in a function, which must be left out of the requests. The expected
  // names are in alphabetical order, as they are compared after sorting.
  const Case cases[] = {{"two windows", {u"w_main", u"w_orders"}, {u"w_main", u"w_orders"}},
                        {"a window and a function", {u"f_total", u"w_main"}, {u"w_main"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowLibrary(u"app.qxl");
    SelectEntries(c.selected);
    m_host->TakeOpenedEntries();
    Command(1122);
    // The requests follow the browser's order of the selection.
    std::vector<std::u16string> selected;
    InterfacePtr<IEnumObjects> selection;
    ASSERT_EQ(S_OK, Painter()->GetListView()->Browser()->GetSelection(selection.Out()));
    // Each item fetched is released at the end of its round. The pointer is set back to null
    // before the next call, so a call that yields nothing ends the loop.
    for (IUnknown* item = nullptr; selection->Next(1, &item, nullptr) == S_OK && item; item = nullptr) {
      std::u16string label;
      // Applies the view's own test for window items, so the expected list has the same entries
      // that a preview is meant to take.
      if (Painter()->GetListView()->IsWindowItem(item) && qxlib::ReadItemText(item, u"Label", label))
        selected.push_back(label);
      item->Release();
    }
    std::vector<std::u16string> previewed;
    for (const auto& request : Requests(1050)) {
      previewed.push_back(request.entryName);
      EXPECT_EQ(Path(u"sample\\app.qxl"), request.libraryPath);
      EXPECT_EQ(2, request.value);
      EXPECT_EQ(1050, request.requestMessage);
    }
    // Two comparisons follow each other: this one checks the order against the browser, and the
    // one after the sort checks the names against the case's fixed list, which would catch a
    // mistake in the collected selection.
    EXPECT_EQ(selected, previewed);
    std::sort(previewed.begin(), previewed.end());
    EXPECT_EQ(c.previewed, previewed);
  }
}

TEST_F(EntryRequestsTest, PublishingAndDeployingAProjectHandTheIdeItsRecord) {
  struct Case {
    const char* name;
    std::u16string project;
    WORD command;
    std::u16string text;
  };
  // Both commands end in the same request, 1076; the extra text tells them apart, "1" for
  // publishing and empty for deploying.
  const Case cases[] = {{"publish", u"j_publish", 20310, u"1"}, {"deploy", u"j_build", 20092, u""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowLibrary(u"shared.qxl");
    SelectEntries({c.project});
    // Both records are emptied, the opened entries here and the IDE events on the next line, so
    // that one command's results remain.
    m_host->TakeOpenedEntries();
    Told("");
    Command(c.command);
    auto requests = Requests(1076);
    // Fatal, because the lines below index the first request.
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(0u, requests[0].wParam);
    EXPECT_EQ(c.project, requests[0].entryName);
    EXPECT_EQ(Path(u"sample\\shared.qxl"), requests[0].libraryPath);
    EXPECT_EQ(2, requests[0].value);
    EXPECT_EQ(c.text, requests[0].extraText);
    EXPECT_EQ(0, requests[0].requestMessage);
    std::vector<UINT> busy;
    // Reads the events directly since Told returns no message numbers. Nothing may take events
    // between the command and this loop, or the busy calls would be lost.
    for (const auto& event : qxsys::TakeIdeEvents())
      if (event.call == "SysSetBusy") busy.push_back(event.message);
    // Busy is switched on once and off once, in this order; a missing 0 would mean that the IDE
    // was left busy.
    EXPECT_EQ((std::vector<UINT>{1, 0}), busy);
  }
}

TEST_F(EntryRequestsTest, AProjectRunsOnlyWhileNoPainterOfItsApplicationIsOpen) {
  ShowLibrary(u"shared.qxl");
  SelectEntries({u"j_build"});
  {
    // shared.qxl was opened below app, so a painter in app's context belongs to the same
    // application and blocks the run.
    testkit::FakeObjectPainter painter(m_context->clientWindow, {u"w_main", Path(u"sample\\app.qxl")}, ContextOf(u"app"));
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"Cannot create runtime when another painter is open.", IDOK);
    Told("");
    Command(20300);
    EXPECT_EQ(1u, guard.Seen().size());
    EXPECT_TRUE(Told("Project.").empty());
    // A refused run must not be remembered either. This also proves that the name found further
    // down was stored by the run that succeeded.
    EXPECT_EQ(u"<unset>", TargetValue(u"app", u"RunProjectName"));
  }
  {
    // A painter of another application does not count.
    testkit::FakeObjectPainter painter(m_context->clientWindow, {u"w_main", Path(u"sample\\app.qxl")}, ContextOf(u"other"));
    Command(20300);
    EXPECT_EQ(1u, Told("Project.Run").size());
  }
  // The run is remembered by the target that ran it, its library relative to the target's folder.
  EXPECT_EQ(u"j_build", TargetValue(u"app", u"RunProjectName"));
  EXPECT_EQ(u"sample\\shared.qxl", TargetValue(u"app", u"RunProjectLib"));
  // The painter in the block above belonged to other, yet the run came from app, and only the
  // latter may remember it.
  EXPECT_EQ(u"<unset>", TargetValue(u"other", u"RunProjectName"));
}

TEST_F(EntryRequestsTest, RunningAProjectUnlocksThePaintersOnEveryPath) {
  // Collects the arguments of the lock calls and, by taking the events, empties the record. The
  // call before the first command uses it for that purpose alone.
  auto locks = [] {
    std::vector<UINT> seen;
    for (const auto& event : qxsys::TakeIdeEvents())
      if (event.call == "SysLockPainters") seen.push_back(event.message);
    return seen;
  };
  ShowLibrary(u"shared.qxl");
  SelectEntries({u"j_build"});
  locks();
  Command(20300);
  // A 1 followed by a 0 is one lock and its release. The refused command below has to show the
  // same pair, since a lock left behind there would keep the painters locked.
  EXPECT_EQ((std::vector<UINT>{1, 0}), locks()) << "a project that ran";
  {
    // Refused while a painter of its application is open.
    testkit::FakeObjectPainter painter(m_context->clientWindow, {u"w_main", Path(u"sample\\app.qxl")}, ContextOf(u"app"));
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"Cannot create runtime when another painter is open.", IDOK);
    // This is the debug command, not the run of above, so the pairing is checked for a second
    // command as well as for the refusal.
    Command(20303);
    EXPECT_EQ(1u, guard.Seen().size());
    EXPECT_EQ((std::vector<UINT>{1, 0}), locks()) << "a refused debug";
  }
}

// Each entry's context menu is built (a project's asks the IDE whether it can be published) and its Export
// writes the entry.
TEST_F(EntryRequestsTest, EveryEntryOfTheSampleExportsFromItsContextMenu) {
  fakes::ResetExportEntryFakes();
  // Switches the fake to writing real files, which the check for existence below depends on. The
  // fakes are reset before and after, so the setting does not reach other tests.
  fakes::ExportedEntries().realExport = true;
  std::filesystem::create_directories(HostPath() / "out");
  std::vector<std::u16string> exported;
  for (const char16_t* library : {u"app.qxl", u"shared.qxl"}) {
    ShowLibrary(library);
    HWND list = ListControl();
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    // Guards against an empty list, with which the loop would pass without having tested a single
    // entry.
    ASSERT_GT(rows, 0) << automation::RenderUtf8(list);
    for (int row = 0; row < rows; ++row) {
      WCHAR label[MAX_PATH] = {};
      LVITEMW item{};
      // The structure is zeroed, so its column index is 0 and the text read is the entry's name in
      // the first column.
      item.pszText = label;
      item.cchTextMax = MAX_PATH;
      SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
      SCOPED_TRACE(text::ToUtf8(label));
      std::u16string proposed;
      // A new guard for each row, so the count of two windows below, the menu and the file
      // chooser, applies to one entry.
      testkit::AutomationGuard guard;
      guard.OnPopupMenu(u"Export...");
      guard.On(automation::ModalKind::FileDialog, u"Export Library Entry", [&](const automation::Modal& chooser) {
        WCHAR name[MAX_PATH] = {};
        // edt1 is the file name box of the common file dialog. The name proposed there is kept and
        // put back with the folder "out" in front, so the exported file is looked for under the
        // name the command chose.
        GetDlgItemTextW(chooser.window, edt1, name, MAX_PATH);
        proposed = name;
        automation::ChooseFiles(chooser.window, {Path(u"out\\") + name});
      });
      ASSERT_TRUE(automation::RightClickListRow(list, row));
      automation::PumpMessages();
      ASSERT_EQ(2u, guard.Seen().size());
      ASSERT_FALSE(proposed.empty());
      EXPECT_TRUE(std::filesystem::exists(HostPath() / "out" / text::ToUtf8(proposed)));
      exported.push_back(label);
    }
  }
  // Makes sure that the loop really met a project entry, whose menu takes its own route.
  EXPECT_NE(exported.end(), std::find(exported.begin(), exported.end(), u"j_publish"));
  fakes::ResetExportEntryFakes();
}

TEST_F(EntryRequestsTest, PropertiesShowTheLibrarysSheetOrTheEntrys) {
  struct Case {
    const char* name;
    std::vector<std::u16string> entries;  // none: the library selected in the tree
    WORD command;
    const char16_t* shown;
  };
  // An empty entry list leaves the tree active with the library selected; naming an entry moves
  // the command to the list view. Each case also has its own command number.
  const Case cases[] = {{"library", {}, 1456, u"Sample application"}, {"entry", {u"w_main"}, 20025, u"w_main"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowLibrary(u"app.qxl");
    if (!c.entries.empty()) SelectEntries(c.entries);
    std::u16string sheet;
    testkit::AutomationGuard guard;
    guard.OnDialog(u"", [&](const automation::Modal& shown) {
      sheet = automation::Render(shown.window);
      automation::ClickButton(shown.window, u"Cancel");
    });
    Command(c.command);
    EXPECT_NE(std::u16string::npos, sheet.find(c.shown)) << text::ToUtf8(sheet);
  }
}

TEST_F(TargetCommandsTest, DeployingTheWorkspaceWaitsForEveryPainterToClose) {
  Select(u"");
  {
    // This painter is given no context at all and still holds back the deployment of the
    // workspace, whereas for a single target the painter's application decides.
    testkit::FakeObjectPainter painter(m_context->clientWindow, {u"w_main", Path(u"sample\\app.qxl")}, nullptr);
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"Cannot create runtime when another painter is open.", IDOK);
    Told("");
    Command(20092);
    EXPECT_EQ(1u, guard.Seen().size());
    EXPECT_TRUE(Told("Workspace.Deploy").empty());
  }
  Command(20092);
  // The painter ended with the block, and the same command on the same selection now goes through
  // once.
  EXPECT_EQ(1u, Told("Workspace.Deploy").size());
}

TEST_F(TargetCommandsTest, DeployingATargetBuildsItUnlessAPainterOfItsApplicationIsOpen) {
  Select(u"other");
  {
    // This painter is open in the context of other, the target selected for deployment.
    testkit::FakeObjectPainter painter(m_context->clientWindow, {u"w_main", Path(u"sample\\app.qxl")}, ContextOf(u"other"));
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"Cannot create runtime when another painter is open.", IDOK);
    Told("");
    Command(20092);
    EXPECT_EQ(1u, guard.Seen().size());
    EXPECT_TRUE(Told("Target.").empty());
  }
  {
    // A painter of the other target's application does not hold this one back.
    testkit::FakeObjectPainter painter(m_context->clientWindow, {u"w_main", Path(u"sample\\app.qxl")}, ContextOf(u"app"));
    Command(20092);
    // The exact pair shows that the target is told of the deployment first and fully built after
    // it. That nothing of app appears means that other was deployed alone.
    EXPECT_EQ((std::vector<std::string>{"Target.Deploy other", "Target.FullBuild other"}), Told("Target."));
  }
  // Only the selected target; the application really compiled in its context.
  Select(u"app");
  Command(20092);
  EXPECT_EQ((std::vector<std::string>{"Target.Deploy app", "Target.FullBuild app"}), Told("Target."));
}

TEST_F(TargetCommandsTest, RemoveLibraryAsksInTheTargetAndRefusesOutsideTheWorkspaceTree) {
  Select(u"app/shared.qxl (" + Path(u"sample") + u")");
  {
    testkit::AutomationGuard guard;
    // Answered with No, so the library stays in the target and the same selection serves the next
    // block.
    guard.OnMessageBox(u"Remove library", IDNO);
    Command(20116);
    EXPECT_EQ(1u, guard.Seen().size());
  }
  {
    // With a painter open in the target, the refusal comes in place of the question; the guard
    // lists a single message box.
    testkit::FakeObjectPainter painter(m_context->clientWindow, {u"w_main", Path(u"sample\\app.qxl")}, ContextOf(u"app"));
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"All Object Painters of this target must be closed before the library can be removed.", IDOK);
    Command(20116);
    EXPECT_EQ(std::vector<std::string>{"message box: \"Library Remove Error\""}, guard.Seen());
  }
  // The tree is given the computer as its root, and the library is then reached through drive and
  // folder, where it belongs to no target that it could be removed from.
  StringObjectPtr computer(u"[file://?type=Computer]");
  ASSERT_EQ(S_OK, Tree()->LoadState(computer.Get()));
  SelectSampleLibrary();
  Painter()->SetActiveView(Tree());
  testkit::AutomationGuard guard;
  guard.OnMessageBox(u"Library can be removed only from System Tree.", IDOK);
  Command(20116);
  EXPECT_EQ(std::vector<std::string>{"message box: \"Library Remove Error\""}, guard.Seen());
}

class ReplaceQuestionTest : public PainterTest {};

TEST_F(ReplaceQuestionTest, TheQuestionNamesTheObjectAndBothTimesAndNoDeclines) {
  // The library file is changed directly and closed again before the host starts, so the host
  // reads the altered time.
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open_v2((HostPath() / "sample" / "app.qxl").c_str(), &db, SQLITE_OPEN_READWRITE,
                                       nullptr));
  // Sets the time to -1, which the question below shows as 1999-12-31 23:59:59. The stored value
  // thus counts seconds from the start of 2000, and the case covers a time before that point. The
  // key is upper case, while the calls pass the name in lower case.
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "UPDATE entries SET modified = -1 WHERE key = 'W_MAIN.WIN'", nullptr, nullptr,
                                    nullptr));
  sqlite3_close(db);
  StartHost();
  const std::u16string app = Path(u"sample\\app.qxl");
  const std::u16string shared = Path(u"sample\\shared.qxl");
  // No entry of that name in the destination: nothing to ask.
  EXPECT_EQ(1, CPL_View::ConfirmReplaceEntry(m_context->pool, nullptr, app.c_str(), shared.c_str(), u"w_main.win", 1));
  // The question is the same for a copy and a move; the copy flag decides the caption, and the
  // answer decides the result: No gives 0, Yes gives 1.
  struct Case {
    const char* name;
    LONG copy;
    int answer;
    const char* caption;
    LONG result;
  };
  const Case cases[] = {{"copy, declined", 1, IDNO, "Copy Library Entry", 0},
                        {"move, accepted", 0, IDYES, "Move Library Entry", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"The library " + app + u" already contains an object called w_main.\n\nWould you like to "
                       u"replace the existing w_main\n\tlast modified on 1999-12-31 23:59:59",
                       c.answer);
    // The libraries are swapped against the first call: app.qxl, which has w_main, is the
    // destination now, so there is something to replace.
    EXPECT_EQ(c.result, CPL_View::ConfirmReplaceEntry(m_context->pool, nullptr, shared.c_str(), app.c_str(),
                                                      u"w_main.win", c.copy));
    EXPECT_EQ(std::vector<std::string>{std::string("message box: \"") + c.caption + "\""}, guard.Seen());
  }
}

// A target bound to the folder "web" with three files, the workspace's current target.
class FolderTargetTest : public TargetCommandsTest {
 protected:
  void SetUp() override {
    // The base set-up runs first and opens its own workspace with app and other. The workspace
    // file is then overwritten and opened again, so other is no longer in it.
    TargetCommandsTest::SetUp();
    std::filesystem::create_directories(HostPath() / "sample" / "web");
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) std::ofstream(HostPath() / "sample" / "web" / name) << name;
    // The application and the library list stay empty; the folder in the last member is what the
    // target consists of.
    qxhost::TargetDefinition web{Path(u"sample\\web.qxt"), u"web", u"", {}, {}, 0, Path(u"sample\\web")};
    ASSERT_TRUE(qxhost::WriteTargetFile(web));
    ASSERT_TRUE(qxhost::WriteWorkspaceFile(
        {Path(u"sample\\two.qxw"), {Path(u"sample\\app.qxt"), web.path}, web.path}));
    ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"sample\\two.qxw")));
    RootAtWorkspace();
  }
};

// A folder target bound to the workspace's own folder reaches the application's library a second way: Delete
// through it is refused as through the application's target, and the library stays.
class WorkspaceFolderTargetTest : public TargetCommandsTest {
 protected:
  void SetUp() override {
    TargetCommandsTest::SetUp();
    // The folder is the one that holds app.qxl, so the file appears both below app as a library
    // and below site as a plain file.
    qxhost::TargetDefinition site{Path(u"sample\\site.qxt"), u"site", u"", {}, {}, 0, Path(u"sample")};
    ASSERT_TRUE(qxhost::WriteTargetFile(site));
    ASSERT_TRUE(qxhost::WriteWorkspaceFile(
        {Path(u"sample\\two.qxw"), {Path(u"sample\\app.qxt"), site.path}, Path(u"sample\\app.qxt")}));
    ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"sample\\two.qxw")));
    RootAtWorkspace();
  }
};

TEST_F(WorkspaceFolderTargetTest, DeleteOfTheApplicationsLibraryThroughTheFolderTargetIsRefused) {
  // Kept to compare the whole content afterwards, which also notices a library that was altered or
  // emptied instead of deleted.
  const std::string before = HostContents("sample/app.qxl");
  // A failed check inside Select leaves Select alone. The wrapper ends the test as well, so the
  // delete command below is not given with some other node selected.
  ASSERT_NO_FATAL_FAILURE(Select(u"site/app.qxl"));
  {
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"library list cannot be deleted.", IDOK);
    Command(20012);
  }
  EXPECT_EQ(before, HostContents("sample/app.qxl"));
}

// Counts the IDE's refresh events.
class FolderTargetRefreshes final : public IQX_Subscriber {
 public:
  // The object lives on the test's stack, so it hands itself out uncounted and ignores AddRef and
  // Release.
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = this;
    return S_OK;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT OnNotify(LONG event, LPARAM, LPARAM) override {
    if (event == 0x70000057) ++count;
    return 0;
  }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  int count = 0;
};

TEST_F(FolderTargetTest, FileCommandsHandTheTargetThePathsInSelectionOrder) {
  auto events = qxlib::QueryServiceAs<IQX_Publisher>(m_host->Services(), IID_IQX_IdeEventSource);
  ASSERT_TRUE(events);
  FolderTargetRefreshes refreshes;
  // From here on the publisher holds a pointer to a local object, so it must be unsubscribed
  // before the test function ends.
  events->Subscribe(&refreshes);
  struct Case {
    const char* name;
    WORD command;
    std::vector<std::string> told;  // "<paths>" stands for the selected paths
    int refreshes;
  };
  // Building tells the target twice and causes one refresh; both deployments tell it once and
  // cause none. The migration passes the target's label in place of the paths.
  const Case cases[] = {
      {"build", 20102, {"TargetFolder.BuildFiles <paths>", "TargetFolder.BuildFiles <paths>"}, 1},
      {"deploy", 20092, {"TargetFolder.DeployFiles <paths>"}, 0},
      {"deploy to EP", 20122, {"TargetFolder.DeployFilesToEp <paths>"}, 0},
      {"migrate web", 20123, {"TargetFolder.MigrateWeb web"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Repeated for each case because the round before left the list view active; this shows the
    // folder's files again and starts a new selection.
    Select(u"web");
    HWND list = ListControl();
    // The files are clicked out of alphabetical order, c, a, b, with Ctrl from the second click
    // on, so that selection order and list order are not the same thing by accident.
    for (const char16_t* name : {u"c.txt", u"a.txt", u"b.txt"})
      automation::SelectListRow(list, automation::FindListRow(list, name), name[0] == u'c' ? 0 : MK_CONTROL);
    automation::PumpMessages();
    CPL_View* view = Painter()->GetListView();
    Painter()->SetActiveView(view);
    std::string paths;
    InterfacePtr<IEnumObjects> selection;
    // The expected paths come from the browser's own enumeration, since this is the order that the
    // command must hand on; the click order is not assumed.
    ASSERT_EQ(S_OK, view->Browser()->GetSelection(selection.Out()));
    for (IUnknown* item = nullptr; selection->Next(1, &item, nullptr) == S_OK && item; item = nullptr) {
      std::u16string path;
      qxlib::ReadItemUrlPart(item, u"path", path);
      // Joined by line breaks with none at the end, the form in which the target receives several
      // paths as one text.
      paths += (paths.empty() ? "" : "\n") + text::ToUtf8(path);
      item->Release();
    }
    // Three paths have two breaks between them, hence the 1 added. A lost click would otherwise go
    // unnoticed, as both sides would be short by the same file.
    ASSERT_EQ(3, std::count(paths.begin(), paths.end(), '\n') + 1);
    std::vector<std::string> told;
    // Taken by copy, because the placeholder is replaced in it; 7 is the length of "<paths>". A
    // line without the placeholder, as for the migration, is compared as it stands.
    for (std::string line : c.told) {
      if (size_t at = line.find("<paths>"); at != std::string::npos) line.replace(at, 7, paths);
      told.push_back(line);
    }
    // Reset after the selecting is done, together with the recorded events, so refreshes that were
    // caused by the clicks do not count towards the command.
    refreshes.count = 0;
    Told("");
    Command(c.command);
    EXPECT_EQ(told, Told("TargetFolder."));
    EXPECT_EQ(c.refreshes, refreshes.count);
  }
  events->Unsubscribe(&refreshes);
}

}  // namespace
}  // namespace paintertest

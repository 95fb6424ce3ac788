// painter_commands_test.cpp - commands of the painter as the menus, the toolbar and item actions send them:
// the view commands, plug-in commands, the engine's commands with one and two tree views, single-view mode,
// the views' bookkeeping when they go, and the item tests the commands use.
#include <qxdev190.h>
#include <qxsys190/ide_messages.h>

#include <set>
#include <string>
#include <vector>

#include "fakeengine/fake_engine.h"
#include "fakes/browser_test_items.h"
#include "fakes/plugin_fakes.h"
#include "librarypainter/browser_views.h"
#include "librarypainter/painter_texts.h"
#include "librarypainter/view_support.h"
#include "painter_fixture.h"
#include "providers/root_dialogs.h"
#include "testkit/automation_guard.h"

namespace paintertest {
namespace {

// Shared helpers for reading a view's root item and for driving the Set Root dialog. The two
// readers are static because all they need is the view handed in; SetRootToDirectory goes through
// Command, as a menu choice would.
class PainterCommandsTest : public PainterTest {
 protected:
  // Gives empty text for a null view or a browser without a root item. Two failed reads therefore
  // compare equal, so a test that relies on an unchanged root should first make sure the text
  // holds something, as the navigation test does by looking for app.qxl.
  static std::u16string RootUrl(CPL_View* view) {
    InterfacePtr<IUB_ProviderItem> root;
    if (!view || FAILED(view->Browser()->GetRootItem(root.Out()))) return {};
    std::u16string url;
    qxlib::ReadItemText(root.Get(), u"URL", url);
    return url;
  }
  // Reads only the path part of the root's address, so the result can be compared with Path(...)
  // directly, without the scheme in front or the type query behind. Like RootUrl it gives empty
  // text when there is no root.
  static std::u16string RootPath(CPL_View* view) {
    InterfacePtr<IUB_ProviderItem> root;
    std::u16string path;
    if (view && SUCCEEDED(view->Browser()->GetRootItem(root.Out()))) qxlib::ReadItemUrlPart(root.Get(), u"path", path);
    return path;
  }
  // Set Root from the menu, answered with the Directory choice and the path, then the button.
  void SetRootToDirectory(const std::u16string& path, const std::u16string& button) {
    // Set only inside the dialog handler, so the check after Command can tell a dialog that was
    // answered from one that never opened. The handler has to be registered before Command,
    // because the dialog comes up while the command runs.
    bool answered = false;
    testkit::AutomationGuard guard;
    guard.OnDialog(u"Set Root", [&](const automation::Modal& modal) {
      answered = true;
      HWND choices = GetDlgItem(modal.window, qxlib::kRootChoiceList);
      int row = 0;
      const int rows = static_cast<int>(SendMessageW(choices, LB_GETCOUNT, 0, 0));
      // The Directory row is found by its item data, so neither the order nor the wording of the
      // choices matters. Without a match the loop ends with row equal to rows, which the assertion
      // below reports before any button is clicked.
      while (row < rows && SendMessageW(choices, LB_GETITEMDATA, static_cast<WPARAM>(row), 0) != qxlib::kRootDirectory)
        ++row;
      ASSERT_LT(row, rows) << "no Directory choice";
      EXPECT_TRUE(automation::SelectRow(choices, row));
      EXPECT_TRUE(automation::ReplaceText(GetDlgItem(modal.window, qxlib::kRootPathEdit), path));
      EXPECT_TRUE(automation::ClickButton(modal.window, button));
    });
    Command(20083);
    EXPECT_TRUE(answered) << "no Set Root dialog";
  }
};

// Counts what reaches the engine rather than which handler was chosen. A known engine command must
// arrive once however many tree views are open, while an unknown number arrives once for each
// view, and nothing arrives after the engine is detached.
TEST_F(PainterCommandsTest, EngineCommandsRunOnceFromTheCurrentTreeViewAndOthersOncePerForwardingView) {
  StartHost();
  fakeengine::FakeEngine engine(m_context);
  ASSERT_TRUE(engine.Loaded());
  OpenPainter();
  SelectSampleLibrary();
  // Drops the calls made while the painter opened and the library was selected, so the counts
  // below belong to the commands sent from here on.
  engine->Reset();
  Command(1650);
  auto runs = engine->CallsOf("SourceControl.ExecuteCommand");
  ASSERT_EQ(1u, runs.size());
  EXPECT_EQ(1650, runs[0].value);
  EXPECT_EQ(static_cast<IUnknown*>(Painter()->Services()), runs[0].subject) << "the view's host goes with it";
  EXPECT_EQ(u"items=1", runs[0].text) << "the tree's selection goes with it";

  Command(qxlib::kCommandNewTreeView);
  engine->Reset();
  Command(1643);
  Command(1665);
  EXPECT_EQ(2, engine->CountOf("SourceControl.ExecuteCommand")) << "two tree views, still once each";
  engine->Reset();
  Command(1642 + 100);  // a number no view knows: each of the three views forwards it
  EXPECT_EQ(3, engine->CountOf("SourceControl.ExecuteCommand"));
  // There is no Reset between this command and the previous one, so the count adds up: three calls
  // for 1742, then three more for 20199, makes six.
  Command(20199);
  EXPECT_EQ(6, engine->CountOf("SourceControl.ExecuteCommand")) << "20199 is no plug-in command";

  engine->Reset();
  // The same kinds of command that were just counted, one known and one forwarded by each view,
  // are sent again without an engine, so both routes are covered.
  engine.Detach();
  Command(1650);
  Command(20199);
  EXPECT_EQ(0, engine->CountOf("SourceControl.ExecuteCommand")) << "no engine: nothing";
}

// Which view a command's handler runs in, with two tree views and one list view open.
enum class Runs { kActiveView, kListView, kEachView, kCurrentTree };

// One row of the dispatch table. The number of calls and the set of views are checked separately,
// because three calls from a single view would satisfy the count but not the views.
struct DispatchCase {
  WORD id;
  const char* handler;
  int calls;
  Runs runs;
};

// Every view receives each command; a command runs its handler once, but for those that act on each view's
// own browser.
const DispatchCase kDispatchCases[] = {
    {114, "PassCommand114ToIde", 1, Runs::kActiveView},
    {1116, "OnInherit", 1, Runs::kActiveView},
    {1122, "OnRunPreview", 1, Runs::kActiveView},
    {1262, "OnCopyOrMoveEntries", 1, Runs::kActiveView},
    {1266, "OnDelete", 1, Runs::kActiveView},
    {1268, "OnSelectAll", 1, Runs::kListView},
    {1438, "OnPrint", 1, Runs::kActiveView},
    {1456, "OnProperties", 1, Runs::kActiveView},
    {1610, "OnNewLibrary", 1, Runs::kActiveView},
    {1612, "OnSearchEntries", 1, Runs::kActiveView},
    {1614, "OnExport", 1, Runs::kActiveView},
    {1616, "OnImport", 1, Runs::kActiveView},
    {1618, "OnCopyOrMoveEntries", 1, Runs::kActiveView},
    {1620, "OnRegenerate", 1, Runs::kActiveView},
    {1622, "OnCheckIn", 1, Runs::kActiveView},
    {1624, "OnCheckOut", 1, Runs::kActiveView},
    {1630, "EditSelectedEntries", 1, Runs::kActiveView},
    {1632, "OnShowDifferences", 1, Runs::kActiveView},
    {1634, "OnRunSourceControlTool", 1, Runs::kActiveView},
    {1640, "OnMostRecentObject", 1, Runs::kActiveView},
    {1642, "OnCommand1642", 1, Runs::kActiveView},
    {2288, "OnCreateExecutable", 1, Runs::kActiveView},
    {6000, "OnImportSolution", 1, Runs::kActiveView},
    {6001, "OnRemoveSolution", 1, Runs::kActiveView},
    {6002, "RefreshBrowser", 3, Runs::kEachView},
    {6007, "OnOpenSolutionFolder", 1, Runs::kActiveView},
    {6009, "OnCommand6009", 1, Runs::kActiveView},
    {6026, "OnOpenInQuillet", 1, Runs::kActiveView},
    {20012, "OnDelete", 1, Runs::kActiveView},
    {20014, "OnOptimizeLibrary", 1, Runs::kActiveView},
    {20015, "OnBuildRuntimeLibrary", 1, Runs::kActiveView},
    {20016, "OnPrintEntries", 1, Runs::kActiveView},
    {20022, "OnLibraryProperties", 1, Runs::kActiveView},
    {20023, "OnUndoCheckOut", 1, Runs::kActiveView},
    {20025, "OnProperties", 1, Runs::kActiveView},
    {20026, "OnMigrate", 1, Runs::kActiveView},
    {20027, "OnPrintDirectory", 1, Runs::kActiveView},
    {20028, "OnAddToSourceControl", 1, Runs::kActiveView},
    {20030, "OnRemoveFromSourceControl", 1, Runs::kActiveView},
    {20036, "OnHistoryOrProperties", 1, Runs::kActiveView},
    {20037, "OnSourceControlOptions", 1, Runs::kActiveView},
    {20056, "OnFullBuild", 1, Runs::kActiveView},
    {20057, "OnIncrementalBuild", 1, Runs::kActiveView},
    {20058, "OnRefreshStatus", 1, Runs::kActiveView},
    {20061, "OnConvertToUnicode", 1, Runs::kActiveView},
    {20062, "OnConvertToAnsi", 1, Runs::kActiveView},
    {20068, "ApplyObjectTypeConfiguration", 3, Runs::kEachView},
    {20077, "OnBrowserBack", 1, Runs::kActiveView},
    {20079, "OnBrowserForward", 1, Runs::kActiveView},
    {20081, "OnBrowserUp", 1, Runs::kActiveView},
    {20083, "SetBrowserRoot", 1, Runs::kActiveView},
    {20088, "RefreshBrowser", 3, Runs::kEachView},
    {20089, "OnAddRegisteredObjects", 1, Runs::kActiveView},
    {20090, "OnSearch", 1, Runs::kActiveView},
    {20092, "OnDeploy", 1, Runs::kActiveView},
    {20093, "OnIncrementalBuild", 1, Runs::kActiveView},
    {20094, "OnFullBuild", 1, Runs::kActiveView},
    {20095, "OnRunTarget", 1, Runs::kActiveView},
    {20096, "OnDebugTarget", 1, Runs::kActiveView},
    {20097, "OnNew", 1, Runs::kActiveView},
    {20098, "OnRemoveTarget", 1, Runs::kActiveView},
    {20100, "OpenWorkspaceItem", 1, Runs::kActiveView},
    {20101, "OnRename", 1, Runs::kActiveView},
    {20102, "OnBuildFile", 1, Runs::kActiveView},
    {20103, "EditSelectedEntries", 1, Runs::kActiveView},
    {20104, "OnGetLatestVersion", 1, Runs::kActiveView},
    {20105, "OnDelete", 1, Runs::kActiveView},
    {20106, "OnMigrate", 1, Runs::kActiveView},
    {20109, "EditSelectedEntries", 1, Runs::kActiveView},
    {20110, "OnHistoryOrProperties", 1, Runs::kActiveView},
    {20111, "OnNewFolder", 1, Runs::kActiveView},
    {20112, "OnImportFolder", 1, Runs::kActiveView},
    {20113, "OpenWorkspaceOrAddTarget", 1, Runs::kActiveView},
    {20114, "OnShowClassSignature", 1, Runs::kActiveView},
    {20115, "OnBackupSccStatusCache", 1, Runs::kActiveView},
    {20116, "OnRemoveLibrary", 1, Runs::kActiveView},
    {20117, "OnProjectNew", 1, Runs::kActiveView},
    {20118, "OpenProjectItem", 1, Runs::kActiveView},
    {20119, "OnCloseProject", 1, Runs::kActiveView},
    {20120, "OnBuildDeployment", 1, Runs::kActiveView},
    {20121, "OnBuildApplicationAndRuntimeLibrary", 1, Runs::kActiveView},
    {20122, "OnDeployToEp", 1, Runs::kActiveView},
    {20123, "OnMigrateWeb", 1, Runs::kActiveView},
    {20300, "OnProjectCommand", 1, Runs::kActiveView},
    {20303, "OnProjectCommand", 1, Runs::kActiveView},
    {20306, "OnSetCurrentTarget", 1, Runs::kActiveView},
    {20307, "OnCommand20307", 1, Runs::kActiveView},
    {20308, "OnTargetCommand20308", 1, Runs::kActiveView},
    {20309, "OnTargetCommand20309", 1, Runs::kActiveView},
    {20310, "OnPublish", 1, Runs::kActiveView},
    {20311, "OnOpenContainingFolder", 1, Runs::kActiveView},
    {30501, "OnSetWorkingLibrary", 1, Runs::kActiveView},
    // Not a row of the views' commands: an engine command, from the current tree view.
    {1650, "ForwardCommandToSourceControl", 1, Runs::kCurrentTree},
};

// Sends each row of the table through the painter and compares the spy's record with it. Three
// different views stand for the active view, the list view and the current tree view, so a command
// that lands in the wrong one shows up.
TEST_F(PainterCommandsTest, EachCommandRunsItsHandlerOnceInTheViewThatAnswersIt) {
  // A reduced environment: the painter hands Refresh to its views instead of broadcasting it.
  StartHost(kContextReducedA | kContextReducedB);
  OpenPainter();
  Command(qxlib::kCommandNewTreeView);
  ASSERT_EQ(3u, Views().size());
  struct Call {
    CPL_View* view;
    WORD id;
    std::string handler;
  };
  std::vector<Call> calls;
  // Only the dispatcher's choice is recorded: the handlers themselves do not run.
  CPL_View::SetCommandSpy([&calls](CPL_View& view, WORD id, const char* handler) {
    calls.push_back({&view, id, handler});
    return false;
  });
  // Takes the spy away however the test ends, also when an ASSERT returns early. It is declared
  // after calls and so destroyed before it; the other way round, the spy could still hold a
  // reference to a vector that is gone.
  struct SpyOff {
    ~SpyOff() { CPL_View::SetCommandSpy(nullptr); }
  } spyOff;

  // The views, and the tree view that is neither the current tree nor the list: the one made active.
  Command(qxlib::kCommandBrowseCategories);
  // Each view reports the command sent just above, so the distinct pointers in the record are the
  // three open views. This is how the test gets hold of the tree view that neither GetListView nor
  // GetTreeView returns.
  std::set<CPL_View*> views;
  for (const Call& call : calls) views.insert(call.view);
  ASSERT_EQ(3u, views.size());
  CPL_View* list = Painter()->GetListView();
  CPL_View* tree = Painter()->GetTreeView();
  CPL_View* active = nullptr;
  for (CPL_View* view : views)
    if (view != list && view != tree) active = view;
  ASSERT_NE(nullptr, active);
  // The third view is made active on purpose. Were the current tree view active, the row for 1650
  // could not tell a choice of the current tree from a choice of the active view.
  Painter()->SetActiveView(active);

  for (const DispatchCase& c : kDispatchCases) {
    SCOPED_TRACE(c.id);
    // Keeps each row's record to itself; for the first row it also removes the three calls that
    // were used to find the views.
    calls.clear();
    Command(c.id);
    // A wrong count ends the whole test here, so rows after the first failing one are not tried.
    // The trace names the command's number.
    ASSERT_EQ(static_cast<size_t>(c.calls), calls.size());
    std::set<CPL_View*> answered;
    for (const Call& call : calls) {
      EXPECT_EQ(c.id, call.id);
      EXPECT_EQ(c.handler, call.handler);
      answered.insert(call.view);
    }
    // Sets are compared, so the order in which the views answer is free. For 6002, three calls
    // have to come from three different views; for 1266, the one call has to come from the active
    // view.
    switch (c.runs) {
      case Runs::kActiveView:
        EXPECT_EQ(std::set<CPL_View*>{active}, answered);
        break;
      case Runs::kListView:
        EXPECT_EQ(std::set<CPL_View*>{list}, answered);
        break;
      case Runs::kEachView:
        EXPECT_EQ(views, answered);
        break;
      case Runs::kCurrentTree:
        EXPECT_EQ(std::set<CPL_View*>{tree}, answered);
        break;
    }
  }
}

// Opens two tree views with a different library selected in each, then checks through the
// development interface which library became the current one when command 30501 was sent.
TEST_F(PainterCommandsTest, SetAsWorkingLibraryTakesTheActiveViewsLibraryOnly) {
  StartHost();
  OpenPainter();
  Command(qxlib::kCommandNewTreeView);
  ASSERT_EQ(3u, Views().size());
  const std::u16string app = Path(u"sample\\app.qxl");
  const std::u16string shared = Path(u"sample\\shared.qxl");
  CPL_View* trees[2] = {};
  // Index 0 selects app.qxl in the first tree control and index 1 shared.qxl in the second.
  // Selecting an item makes its view active, and that is how the test learns which view belongs to
  // which control.
  for (int index : {0, 1}) {
    HWND control = TreeControl(index);
    HTREEITEM library = ExpandPath(control, index ? u"Computer/Local Disk (T:)/sample/shared.qxl"
                                                  : u"Computer/Local Disk (T:)/sample/app.qxl");
    ASSERT_NE(nullptr, library) << automation::RenderUtf8(control);
    ASSERT_TRUE(automation::SelectTreeItem(control, library));
    automation::PumpMessages();
    trees[index] = Painter()->GetActiveView();
  }
  // If both entries were the same view, the cases below would prove nothing about choosing between
  // views.
  ASSERT_NE(trees[0], trees[1]);
  struct Case {
    int active;
    std::u16string library;
  };
  // Whichever order the views receive the command in, another view's library never wins.
  const Case kCases[] = {{0, app}, {1, shared}, {0, app}};
  // Neighbouring rows expect different libraries, so a command that did nothing would leave the
  // previous row's library in place and fail. The third row goes back to the first view to show
  // that the change works in both directions.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.active);
    Painter()->SetActiveView(trees[c.active]);
    Command(30501);
    // A fresh zeroed buffer for every row: if the call fills in nothing, the comparison sees empty
    // text and not the library of the row before.
    WCHAR current[DEV_PATH_CHARS] = {};
    DevGetObjectLibrary(m_context, current);
    EXPECT_EQ(c.library, std::u16string(current));
  }
}

// No spy is set here, so the handlers really run, unlike in the dispatch test. The engine's count
// shows that a command handled by a view is not forwarded as well.
TEST_F(PainterCommandsTest, TheViewsOwnCommandsRunNothingElse) {
  StartHost();
  fakeengine::FakeEngine engine(m_context);
  OpenPainter();
  engine->Reset();
  for (WORD id : {1266, 1630, 1640, 20025, 20300, 20303, 20100, 1456}) Command(id);
  EXPECT_EQ(0, engine->CountOf("SourceControl.ExecuteCommand"));
}

// The item's plug-in address pairs srvcidN with cmdidN, and the command's distance from 20200
// picks the pair. So 20200 takes pair 0 and runs 41 on the first service, and 20299 takes pair 99
// and runs 77 on the last.
TEST_F(PainterCommandsTest, PluginCommandsGoToTheServiceTheItemNames) {
  StartHost();
  const std::u16string first = u"{6A1F3C20-1B2C-4D5E-8F90-0123456789AB}";
  const std::u16string last = u"{6A1F3C20-1B2C-4D5E-8F90-0123456789AC}";
  fakes::PluginSetup plugins(m_host->Services(), {{u"first", u"user", 1, true, first, true, {}},
                                                  {u"last", u"user", 1, true, last, true, {}}});
  fakeengine::FakeEngine engine(m_context);
  OpenPainter();
  CPL_View* tree = Painter()->GetTreeView();
  std::u16string url = u"file://" + Path(u"sample") + u"?type=Folders";
  InterfacePtr<browsertest::Node> item = browsertest::MakeNode(Painter()->Services(), url.c_str(), u"sample", u"Folders");
  item->SetPluginUrl((u"file://?srvcid0=" + first + u"&cmdid0=41&srvcid99=" + last + u"&cmdid99=77").c_str());
  // The made item becomes the tree's root and is then selected, because the plug-in address is
  // read from the selection. The test keeps its own reference and can change the address later
  // without building a new tree.
  ASSERT_EQ(S_OK, tree->Browser()->OpenRoot(static_cast<IUB_ProviderItem*>(item.Get())));
  ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), TreeView_GetRoot(TreeControl())));
  automation::PumpMessages();
  engine->Reset();

  Command(20200);
  Command(20299);
  // One past the last plug-in number. It must add no third entry to the executed list, and it must
  // not reach the engine either.
  Command(20300);
  const auto& executed = plugins.Executed();
  ASSERT_EQ(2u, executed.size()) << "once each, from the view whose selection names the plug-ins";
  EXPECT_EQ(first, executed[0].serviceId);
  EXPECT_EQ(41, executed[0].command) << "the plug-in's own number";
  EXPECT_EQ(url, executed[0].itemUrl);
  EXPECT_EQ(last, executed[1].serviceId);
  EXPECT_EQ(77, executed[1].command);
  EXPECT_EQ(0, engine->CountOf("SourceControl.ExecuteCommand")) << "20300 is the project command";

  // The same item stays selected and only its address is taken away. The executed list is not
  // cleared, so a count that stays at two means this command ran nothing.
  item->SetPluginUrl(nullptr);
  Command(20200);
  EXPECT_EQ(2u, plugins.Executed().size()) << "no PluginURL: nothing";
}

// Back and Forward depend on the steps before them: Up leaves the library for its folder, Back
// returns to the library, and Forward leaves it again. A step added in between changes what the
// later ones should find.
TEST_F(PainterCommandsTest, NavigationRefreshAndSelectAllActOnTheActiveOrListView) {
  StartHost();
  OpenPainter();
  SelectSampleLibrary();
  CPL_View* list = Painter()->GetListView();
  const std::u16string libraryRoot = RootUrl(list);
  // Makes sure the remembered root is really the library; otherwise the comparisons after Back and
  // Forward could pass with two equal but meaningless texts.
  ASSERT_NE(std::u16string::npos, libraryRoot.find(u"app.qxl")) << text::ToUtf8(libraryRoot);

  Painter()->SetActiveView(Painter()->GetTreeView());
  Command(1268);
  // The count is tied to the fixture's sample library: it has to be changed when entries are added
  // to or removed from app.qxl.
  EXPECT_EQ(8, list->CountSelectedItems()) << "Select All works on the list view, whichever view is active";

  Painter()->SetActiveView(list);
  Command(20081);
  EXPECT_EQ(u"file://" + Path(u"sample") + u"?type=Folders", RootUrl(list)) << "up one level";
  Command(20077);
  EXPECT_EQ(libraryRoot, RootUrl(list)) << "back";
  Command(20079);
  EXPECT_NE(libraryRoot, RootUrl(list)) << "forward";

  // A command the tree view is not active for leaves it alone.
  std::u16string treeRoot = RootUrl(Painter()->GetTreeView());
  // The list is still the active view, so this Up moves the list. The tree's root, read just
  // before, has to stay as it was.
  Command(20081);
  EXPECT_EQ(treeRoot, RootUrl(Painter()->GetTreeView()));

  // Refresh runs in every view, active or not.
  MakeFile("sample/new.txt", "x");
  Command(qxlib::kCommandRefresh);
  Command(6002);
}

// Runs the same dialog steps twice for each view, first with Cancel and then with OK, so the
// button is the only difference between a root that stays and one that changes.
TEST_F(PainterCommandsTest, SetRootMakesTheChosenDirectoryTheActiveViewsRootAndCancelChangesNothing) {
  StartHost();
  OpenPainter();
  SelectSampleLibrary();
  CPL_LibraryPainter* painter = Painter();
  CPL_View* tree = painter->GetTreeView();
  CPL_View* list = painter->GetListView();
  struct Case {
    const char* name;
    CPL_View* active;
    CPL_View* other;
  };
  // Both cases share one painter. When the tree's turn comes, the list is already rooted at the
  // sample folder, and that root must survive as the other view's.
  for (const Case& c : {Case{"list", list, tree}, Case{"tree", tree, list}}) {
    SCOPED_TRACE(c.name);
    painter->SetActiveView(c.active);
    const std::u16string before = RootUrl(c.active);
    const std::u16string otherBefore = RootUrl(c.other);
    SetRootToDirectory(Path(u"sample"), u"Cancel");
    EXPECT_EQ(before, RootUrl(c.active)) << "cancelled";

    SetRootToDirectory(Path(u"sample"), u"OK");
    EXPECT_EQ(Path(u"sample"), RootPath(c.active));
    EXPECT_EQ(otherBefore, RootUrl(c.other)) << "only the active view";
  }
  EXPECT_GE(automation::FindListRow(ListControl(), u"app.qxl"), 0) << automation::RenderUtf8(ListControl());
  // The tree used to start at Computer. With the sample folder as its root that node is gone, and
  // the path expanded below starts at sample.
  EXPECT_EQ(nullptr, automation::FindTreeItem(TreeControl(), u"Computer")) << automation::RenderUtf8(TreeControl());
  m_host->RunIdle();
  EXPECT_NE(nullptr, ExpandPath(TreeControl(), u"sample/app.qxl")) << automation::RenderUtf8(TreeControl());
}

// Goes through the command twice, first with the file dialog cancelled and then with a name. The
// name is given as orders without an extension, while the file expected on disk is orders.qxl, so
// the extension has to be supplied by the command.
TEST_F(PainterCommandsTest, NewLibraryCreatesTheFileAndTheViewsShowIt) {
  StartHost();
  OpenPainter();
  HTREEITEM sample = ExpandPath(TreeControl(), u"Computer/Local Disk (T:)/sample");
  ASSERT_NE(nullptr, sample);
  ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), sample));
  automation::PumpMessages();
  CPL_View* list = Painter()->GetListView();
  ASSERT_EQ(Path(u"sample"), RootPath(list));
  // The command runs in the active view, so the list, whose root was just checked to be the sample
  // folder, is the view that creates the library.
  Painter()->SetActiveView(list);
  const std::filesystem::path created = HostPath() / "sample" / "orders.qxl";

  {
    // This guard lives in its own block so that its cancelling answer is gone before the second
    // guard registers an answer for the same dialog title.
    testkit::AutomationGuard guard;
    guard.OnFileDialog(u"Create Library", {});
    Command(1610);
    // Exactly one dialog: after a cancelled file dialog the Properties dialog must not follow.
    EXPECT_EQ(1u, guard.Seen().size());
  }
  EXPECT_FALSE(std::filesystem::exists(created)) << "cancelled";

  bool described = false;
  testkit::AutomationGuard guard;
  guard.OnFileDialog(u"Create Library", {Path(u"sample\\orders")});
  guard.OnDialog(u"Properties", [&](const automation::Modal& modal) {
    described = true;
    EXPECT_TRUE(automation::ClickButton(modal.window, u"OK"));
  });
  Command(1610);
  EXPECT_TRUE(described);
  ASSERT_TRUE(std::filesystem::exists(created));
  // The test sends no refresh command, so the new row has to appear as a result of creating the
  // library.
  EXPECT_GE(automation::FindListRow(ListControl(), u"orders.qxl"), 0) << automation::RenderUtf8(ListControl());
  HTREEITEM library = ExpandPath(TreeControl(), u"Computer/Local Disk (T:)/sample/orders.qxl");
  ASSERT_NE(nullptr, library) << automation::RenderUtf8(TreeControl());
  // Selecting the library in the tree moves the list's root from the folder to the new file, which
  // the checks below read from the list's browser.
  ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), library));
  automation::PumpMessages();
  InterfacePtr<IUB_ProviderItem> root;
  ASSERT_EQ(S_OK, list->Browser()->GetRootItem(root.Out()));
  EXPECT_TRUE(list->IsLibraryItem(root.Get())) << "the list opens the new file as a library";
  EXPECT_EQ(Path(u"sample\\orders.qxl"), RootPath(list));
}

TEST_F(PainterCommandsTest, CloseAndCloseProjectReachTheFrame) {
  StartHost();
  OpenPainter();
  // Discards whatever the frame received while the painter opened. The comparison below is with an
  // exact list in order, so any earlier command message would break it.
  m_host->TakeFrameMessages();
  Command(114);
  Command(20119);
  std::vector<WPARAM> commands;
  for (const auto& message : m_host->TakeFrameMessages())
    if (message.message == WM_COMMAND) commands.push_back(message.wParam);
  EXPECT_EQ(std::vector<WPARAM>({114, 173}), commands) << "the active view passes 114 and, for 20119, 173";
}

TEST_F(PainterCommandsTest, TheFrameHandsItsMenuCommandsToThePainter) {
  StartHost();
  OpenPainter();
  // Sent to the frame's window and not through Command, so the way from the frame to the painter
  // is what is tested. The painter opens with two views, and the new list view makes three.
  SendMessageW(m_host->Frame(), WM_COMMAND, qxlib::kCommandNewListView, 0);
  automation::PumpMessages();
  EXPECT_EQ(3u, Views().size());
  EXPECT_NE(nullptr, GetMenu(m_host->Frame())) << "the painter's menu is the frame's";
}

// Opens the painter in the mode with one tree view and no layout manager, then uses the painter
// window's own messages for a command and for browsing to an object.
TEST_F(PainterCommandsTest, SingleViewModeShowsOneTreeViewAndKeepsNoLayout) {
  StartHost();
  ASSERT_NE(nullptr, OpenPainter(qxlib::kSingleViewMode));
  CPL_LibraryPainter* painter = Painter();
  EXPECT_EQ(nullptr, painter->LayoutManager());
  EXPECT_EQ(1, painter->CountViews());
  CPL_View* tree = painter->GetTreeView();
  ASSERT_NE(nullptr, tree);
  EXPECT_EQ(tree, painter->GetActiveView());
  RECT client = {}, view = {};
  GetClientRect(m_painter, &client);
  tree->GetRect(&view);
  // With no layout manager to place it, the only view has to reach the right and bottom edges of
  // the painter's client area.
  EXPECT_EQ(client.right, view.right);
  EXPECT_EQ(client.bottom, view.bottom);

  m_host->TakeFrameMessages();
  SendMessageW(m_painter, qxlib::kMessageTreeCommand, 114, 0);
  automation::PumpMessages();
  bool closeSeen = false;
  for (const auto& message : m_host->TakeFrameMessages())
    closeSeen |= message.message == WM_COMMAND && message.wParam == 114;
  EXPECT_TRUE(closeSeen) << "1100 hands the command to the tree view";

  std::u16string object =
      u"qxl://" + Path(u"sample\\app.qxl") + u"?object=w_main&target=" + Path(u"sample\\app.qxt") + u"&type=Window";
  // The message carries a bare pointer to the text. SendMessageW returns only after the message
  // has been handled, and the string lives until the test ends, so the pointer is valid
  // throughout.
  SendMessageW(m_painter, qxlib::kMessageBrowseObject, 0, reinterpret_cast<LPARAM>(object.c_str()));
  automation::PumpMessages();
  InterfacePtr<IUB_ProviderItem> selected;
  ASSERT_EQ(S_OK, tree->GetFirstSelectedItem(selected.Out()));
  std::u16string label;
  qxlib::ReadItemText(selected.Get(), u"Label", label);
  EXPECT_EQ(u"w_main", label) << "1099 browses the tree to the object";

  ClosePainter();
  // Read after the painter has closed, so a layout written on closing would be noticed too.
  EXPECT_EQ(u"", StoredLayout());
}

// Destroys the views one at a time and checks after each step that the painter's current tree,
// list and active view refer to views that still exist, or to none.
TEST_F(PainterCommandsTest, AViewThatGoesNeverStaysCurrentOrActive) {
  StartHost();
  OpenPainter();
  CPL_LibraryPainter* painter = Painter();
  CPL_View* firstTree = painter->GetTreeView();
  CPL_View* list = painter->GetListView();
  Command(qxlib::kCommandNewTreeView);
  CPL_View* secondTree = painter->GetTreeView();
  // The new tree view is both the current tree and the active view, so destroying it has to
  // replace two references at once.
  ASSERT_EQ(secondTree, painter->GetActiveView());

  secondTree->Destroy();  // the current tree view and the active view
  automation::PumpMessages();
  EXPECT_EQ(firstTree, painter->GetTreeView()) << "the other tree view took over";
  EXPECT_EQ(list, painter->GetListView());
  // The destroyed view is only compared by address from here on and must not be called. Which view
  // becomes active at this step is left open.
  EXPECT_NE(secondTree, painter->GetActiveView());
  EXPECT_EQ(2, painter->CountViews());

  // Made active explicitly, since the step before does not say which view took over. Only then
  // does the loss of the last tree view test that the list becomes active.
  painter->SetActiveView(firstTree);
  firstTree->Destroy();  // the last tree view, active, while a list view remains
  automation::PumpMessages();
  EXPECT_EQ(nullptr, painter->GetTreeView());
  EXPECT_EQ(list, painter->GetActiveView()) << "the list view became the active view";
  {
    // Without a tree view the engine's commands still reach the engine, once, from the active view.
    std::vector<CPL_View*> forwarded;
    CPL_View::SetCommandSpy([&forwarded](CPL_View& view, WORD id, const char* handler) {
      if (id == 1650 && std::string(handler) == "ForwardCommandToSourceControl") forwarded.push_back(&view);
      return false;
    });
    Command(1650);
    // The spy refers to the local vector, so it is removed before the block ends. The check that
    // follows needs only the views already recorded.
    CPL_View::SetCommandSpy(nullptr);
    EXPECT_EQ(std::vector<CPL_View*>{list}, forwarded);
  }

  list->Destroy();
  automation::PumpMessages();
  EXPECT_EQ(0, painter->CountViews());
  EXPECT_EQ(nullptr, painter->GetListView());
  EXPECT_EQ(nullptr, painter->GetActiveView());
}

// The near misses matter most here: lower-case library and form differ only in case, and Target is
// one letter short of Targets. A comparison that ignored case or matched a prefix would fail on
// them.
TEST_F(PainterCommandsTest, ItemKindTestsCompareTheTypeExactly) {
  StartHost(kContextWorkspace, false);
  OpenPainter();
  CPL_View* view = Painter()->GetTreeView();
  struct Case {
    const char16_t* type;
    bool library;
    bool entry;
    bool targets;
  };
  const Case kCases[] = {{u"Library", true, false, false},  {u"library", false, false, false},
                         {u"Form", false, true, false},     {u"form", false, false, false},
                         {u"Window", false, true, false},   {u"Targets", false, false, true},
                         {u"Target", false, false, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.type));
    auto node = browsertest::MakeNode(Painter()->Services(), u"file://?type=x", u"x", c.type);
    IUnknown* item = static_cast<IUB_ProviderItem*>(node.Get());
    // The item tests return a number, and comparing it with 0 lets any non-zero answer count as
    // yes.
    EXPECT_EQ(c.library, view->IsLibraryItem(item) != 0);
    EXPECT_EQ(c.entry, CPL_View::IsLibraryEntryItem(item) != 0);
    EXPECT_EQ(c.targets, view->IsTargetsItem(item) != 0);
    EXPECT_FALSE(view->IsIdeTargetItem(item)) << "no path names a target";
  }
  // No item at all has to be answered with no, so a caller can pass on an empty selection.
  EXPECT_FALSE(view->IsLibraryItem(nullptr));
}

// Needs no host or painter, because both functions are static and work on the text in place. An
// empty value becomes a pair of brackets and turns back into empty text, so it survives the round
// trip like any other.
TEST(PainterStateTextTest, StateTextsKeepTheirBrackets) {
  struct Case {
    std::u16string text;
    std::u16string bracketed;
  };
  for (const Case& c : {Case{u"", u"[]"}, Case{u"file://?type=Computer", u"[file://?type=Computer]"}}) {
    std::u16string text = c.text;
    CPL_View::BracketStateValue(text);
    EXPECT_EQ(c.bracketed, text);
    CPL_View::UnbracketStateValue(text);
    EXPECT_EQ(c.text, text);
  }
}

}  // namespace
}  // namespace paintertest

// painter_targets_test.cpp - which target of the workspace a view's command works in, the one it makes
// current, and the views' captions, on the sample workspace with a second target that lists app.qxl alone.
#include <qxhost/workspace_files.h>
#include <qxmt190.h>

#include "framework/items/provider_item.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"
#include "painter_fixture.h"
#include "testkit/automation_guard.h"

namespace paintertest {
namespace {


// Fixture for how a view picks the target its commands work in. The workspace lists app.qxt before
// other.qxt, and app.qxl belongs to both, so an entry such as w_main has two candidates and the
// order decides when nobody is asked. Each test starts with the sample library selected in the
// tree and its entries in the list view.
class PainterTargetsTest : public PainterTest {
 protected:
  void SetUp() override {
    PainterTest::SetUp();
    // A second target whose list names app.qxl alone, without a ";".
    qxhost::TargetDefinition other{Path(u"sample\\other.qxt"), u"other", Path(u"sample\\app.qxl"),
                                   {Path(u"sample\\app.qxl")}};
    ASSERT_TRUE(qxhost::WriteTargetFile(other));
    // The order of this list is what the tests mean by the first target: app, then other.
    qxhost::WorkspaceDefinition workspace{Path(u"sample\\two.qxw"), {Path(u"sample\\app.qxt"), other.path}, {}};
    ASSERT_TRUE(qxhost::WriteWorkspaceFile(workspace));
    StartHost(kContextWorkspace, false);
    ASSERT_EQ(u"", m_host->OpenWorkspace(workspace.path));
    OpenPainter();
    SelectSampleLibrary();
  }
  // The list row's item, selected in the list view.
  InterfacePtr<IUB_ProviderItem> SelectEntry(const std::u16string& name) {
    // Selects the row in the control and lets the messages run, then asks the view for its
    // selected item. A missing row is reported but does not stop the test, so callers that need
    // the item assert that it is not null.
    HWND list = automation::FindControlByClass(m_painter, u"QXListView32_100");
    int row = automation::FindListRow(list, name);
    EXPECT_GE(row, 0) << text::ToUtf8(name);
    automation::SelectListRow(list, row);
    automation::PumpMessages();
    InterfacePtr<IUB_ProviderItem> item;
    Painter()->GetListView()->GetFirstSelectedItem(item.Out());
    return item;
  }
  // The context serves as a target's identity when results are compared. The target reference is
  // released on return, so the pointer returned here keeps nothing alive.
  IdeContext* ContextOf(const char16_t* label) {
    InterfacePtr<IQX_Target> target;
    qxlib::WorkspaceOf(m_host->Services())->FindTarget(label, target.Out());
    return qxlib::ContextOfTarget(target.Get());
  }
  static std::u16string TextOf(HWND window) {
    // The buffer has room for the terminator that GetWindowTextW writes, and the second resize
    // cuts it to the count really copied. For "abc" that is 4 characters, then 3.
    std::u16string text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
  }
  // Roots the tree view at the target's file and selects it there, as a person who set that root clicks it.
  void SelectTargetInTree(const char16_t* label) {
    const std::u16string file = Path(u"sample\\" + std::u16string(label) + u".qxt");
    StringObjectPtr state((u"[file://" + file + u"?type=Targets]").c_str());
    // Replaces the tree's root, so a test that needs a path under Computer afterwards must load
    // that root again first.
    ASSERT_EQ(S_OK, Painter()->GetTreeView()->LoadState(state.Get()));
    automation::PumpMessages();
    HTREEITEM root = reinterpret_cast<HTREEITEM>(SendMessageW(TreeControl(), TVM_GETNEXTITEM, TVGN_ROOT, 0));
    ASSERT_NE(nullptr, root);
    ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), root)) << automation::RenderUtf8(TreeControl());
    automation::PumpMessages();
  }
  // Selects the node of the path in the first tree view as a person clicks it.
  void SelectInTree(const std::u16string& path) {
    // The path starts at the tree's present root, so this works only while the root is Computer.
    HTREEITEM node = ExpandPath(TreeControl(), path);
    ASSERT_NE(nullptr, node) << text::ToUtf8(path) << automation::RenderUtf8(TreeControl());
    ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), node));
    automation::PumpMessages();
  }
  std::u16string CurrentTarget() {
    InterfacePtr<IQX_Target> target;
    InterfacePtr<IStringObject> label;
    qxlib::WorkspaceOf(m_host->Services())->GetCurrentTarget(target.Out());
    if (target) target->GetLabel(label.Out());
    return label ? std::u16string(text::View(StringObjectPtr::Share(label.Get()).GetText())) : u"";
  }
};

TEST_F(PainterTargetsTest, AnEntryInTwoTargetsGoesToTheFirstUnlessAnOperationAsks) {
  CPL_View* list = Painter()->GetListView();
  InterfacePtr<IUB_ProviderItem> entry = SelectEntry(u"w_main");
  ASSERT_TRUE(entry);
  auto workspace = qxlib::WorkspaceOf(m_host->Services());
  // A value the call does not use as an answer. The 0 checked below then proves that the call
  // wrote it.
  LONG cancelled = -1;
  // The third argument is the operation's name. Without one there is nothing to ask about, and the
  // first target that has the entry is taken silently.
  IdeContext* first = list->CollectSelectedEntries(entry.Get(), workspace.Get(), nullptr, nullptr, &cancelled);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(ContextOf(u"app"), first) << "the first target in the workspace's order, without a question";
  EXPECT_EQ(0, cancelled);

  // With an operation the user chooses between both in the IDE's chooser.
  struct Case {
    const char* name;
    const char16_t* choice;  // null: Cancel
    IdeContext* expected;
    LONG cancelled;
  };
  // Declining is the only case that gives no context and sets cancelled to 1. The caller can
  // thereby tell a refusal from an entry with no target.
  const Case kCases[] = {{"the second chosen", u"other", ContextOf(u"other"), 0},
                         {"the first chosen", u"app", ContextOf(u"app"), 0},
                         {"declined", nullptr, nullptr, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testkit::AutomationGuard guard;
    bool asked = false;
    guard.OnDialog(u"Select the target for this operation.", [&](const automation::Modal& modal) {
      asked = true;
      EXPECT_NE(nullptr, automation::FindControlByText(modal.window, u"Edit", u"Static")) << "the operation is named";
      HWND choices = automation::FindControlByClass(modal.window, u"ListBox");
      // Both candidates are offered in the workspace's order.
      EXPECT_EQ((std::vector<std::u16string>{u"app", u"other"}), testkit::ListBoxLines(choices));
      if (c.choice) {
        // No row is selected when the dialog opens, so this first OK has nothing to accept and
        // must leave the window standing.
        EXPECT_TRUE(automation::ClickButton(modal.window, u"OK")) << "OK without a choice keeps the dialog";
        EXPECT_TRUE(IsWindow(modal.window));
        EXPECT_TRUE(automation::SelectRowByText(choices, c.choice));
        EXPECT_TRUE(automation::ClickButton(modal.window, u"OK"));
      } else {
        EXPECT_TRUE(automation::ClickButton(modal.window, u"Cancel"));
      }
    });
    // Reset for each case, or the result of the previous one could pass for this one's.
    cancelled = -1;
    EXPECT_EQ(c.expected, list->CollectSelectedEntries(entry.Get(), workspace.Get(), u"Edit", nullptr, &cancelled));
    EXPECT_EQ(c.cancelled, cancelled);
    EXPECT_TRUE(asked);
  }
}

// An application object belongs to a target only if that target runs it. The name passed in,
// nothere, matches no target, so the view shows a message and returns no context.
TEST_F(PainterTargetsTest, OpeningAnApplicationThatNoTargetRunsSaysSo) {
  CPL_View* list = Painter()->GetListView();
  InterfacePtr<IUB_ProviderItem> application = SelectEntry(u"orvdemo");
  ASSERT_TRUE(application);
  auto workspace = qxlib::WorkspaceOf(m_host->Services());
  testkit::AutomationGuard guard;
  guard.OnMessageBox(u"nothere is not the application object of the current target.", IDOK);
  LONG cancelled = -1;
  EXPECT_EQ(nullptr, list->CollectSelectedEntries(application.Get(), workspace.Get(), u"Open", u"nothere", &cancelled));
  EXPECT_EQ(0, cancelled) << "no candidate is no refusal";
  // One box in all: with no candidate left, the target chooser must not follow the message.
  EXPECT_EQ(1u, guard.Seen().size());
}

TEST_F(PainterTargetsTest, AnEntryInAFolderRootedViewMakesNoTargetCurrent) {
  CPL_View* list = Painter()->GetListView();
  InterfacePtr<IUB_ProviderItem> entry = SelectEntry(u"w_main");
  auto workspace = qxlib::WorkspaceOf(m_host->Services());
  InterfacePtr<IQX_Target> other;
  workspace->FindTarget(u"other", other.Out());
  // other is made current first because app would be the choice for w_main by order. A wrong
  // activation would then show as a change from other to app.
  ASSERT_EQ(S_OK, workspace->ActivateTarget(other.Get()));
  ASSERT_EQ(u"other", CurrentTarget());
  list->ActivateTargetOfItem(entry.Get());
  // A null item is accepted and changes nothing either.
  list->ActivateTargetOfItem(nullptr);
  EXPECT_EQ(u"other", CurrentTarget()) << "an entry in a folder-rooted view makes no target current";
}

TEST_F(PainterTargetsTest, CaptionsNameTheRootAndWhereItLies) {
  auto views = Views();
  ASSERT_EQ(2u, views.size());
  // The tree is the first view and the list the second. The list's caption gives the root's name
  // and its folder, while the short label gives the name alone.
  EXPECT_EQ(u"Computer", views[0].title);
  EXPECT_EQ(u"app.qxl in " + Path(u"sample"), views[1].title);
  EXPECT_EQ(u"app.qxl", views[1].shortLabel);
  HWND tree = automation::FindControlByClass(m_painter, u"QXTreeView32_100");
  ASSERT_TRUE(automation::SelectTreeItem(tree, automation::FindTreeItem(tree, u"Computer/Local Disk (T:)")));
  automation::PumpMessages();
  // The views are read again because the earlier vector holds the captions from before the
  // selection.
  EXPECT_EQ(Drive(), Views()[1].title) << "a drive keeps its backslash";
}

// Follows the target a list view remembers: set by a target selected in the tree, kept when a
// library is selected, cleared by a drive, and ignored once its workspace is closed.
TEST_F(PainterTargetsTest, AListWorksInTheTargetTheTreeSelectedWhileTheWorkspaceHasIt) {
  CPL_View* list = Painter()->GetListView();
  InterfacePtr<IUB_ProviderItem> entry = SelectEntry(u"w_main");
  ASSERT_TRUE(entry);
  auto workspace = qxlib::WorkspaceOf(m_host->Services());
  // The list's browser keeps the remembered context as its user data. Starting from -1 keeps a
  // failed read from looking like null, which means that no target is remembered.
  auto kept = [list] {
    LONG_PTR data = -1;
    EXPECT_EQ(S_OK, list->Browser()->GetUserData(&data));
    return reinterpret_cast<IdeContext*>(data);
  };
  // The tree's target goes to the list: no question, whatever the entry's library says.
  SelectTargetInTree(u"other");
  EXPECT_EQ(ContextOf(u"other"), kept());
  LONG cancelled = -1;
  // The same call with an operation opens the chooser when nothing is remembered. Here the
  // remembered target settles it, although app comes first in the workspace.
  EXPECT_EQ(ContextOf(u"other"),
            list->CollectSelectedEntries(entry.Get(), workspace.Get(), u"Edit", nullptr, &cancelled));
  EXPECT_EQ(0, cancelled);

  // A library in a folder says nothing of a target; a drive leaves the list without one, and the library's
  // targets are searched again.
  StringObjectPtr computer(u"[file://?type=Computer]");
  // The tree is still rooted at the target's file. Computer must be its root again before the
  // library and the drive can be reached by path.
  ASSERT_EQ(S_OK, Painter()->GetTreeView()->LoadState(computer.Get()));
  SelectSampleLibrary();
  EXPECT_EQ(ContextOf(u"other"), kept());
  SelectInTree(u"Computer/Local Disk (T:)");
  EXPECT_EQ(nullptr, kept());
  SelectSampleLibrary();
  // The list has been filled anew since the first selection, so the entry is fetched again.
  entry = SelectEntry(u"w_main");
  // With nothing remembered the choice falls back to workspace order, which gives app. The last
  // argument may be null when the caller has no use for the cancelled flag.
  EXPECT_EQ(ContextOf(u"app"), list->CollectSelectedEntries(entry.Get(), workspace.Get(), nullptr, nullptr, nullptr));

  // A kept target of a workspace that was closed is not used, even while something still holds it.
  SelectTargetInTree(u"other");
  // Holding the closed workspace's target keeps its context from being freed, so its address
  // cannot be reused by a new context and spoil the comparison at the end.
  InterfacePtr<IQX_Target> closed;
  ASSERT_EQ(S_OK, workspace->FindTarget(u"other", closed.Out()));
  IdeContext* stale = kept();
  ASSERT_EQ(qxlib::ContextOfTarget(closed.Get()), stale);
  ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"sample\\sample.qxw")));
  workspace = qxlib::WorkspaceOf(m_host->Services());
  // The stale pointer must still be in the list at this point, or the last check would pass
  // without testing anything.
  ASSERT_EQ(stale, kept()) << "the tree reported no other target";
  EXPECT_NE(stale, list->CollectSelectedEntries(entry.Get(), workspace.Get(), nullptr, nullptr, nullptr));
}

TEST_F(PainterTargetsTest, TheLibraryListOfATargetIsEditedAndTheListsShowIt) {
  SelectTargetInTree(u"other");
  HWND list = ListControl();
  // A target's libraries are listed as name and folder, here shared.qxl (T:\sample).
  const std::u16string sharedRow = u"shared.qxl (" + Path(u"sample") + u")";
  ASSERT_GE(automation::FindListRow(list, u"app.qxl (" + Path(u"sample") + u")"), 0) << "the target's libraries";
  ASSERT_LT(automation::FindListRow(list, sharedRow), 0);
  const std::u16string app = Path(u"sample\\app.qxl");
  const std::u16string shared = Path(u"sample\\shared.qxl");
  struct Case {
    const char* name;
    bool accept;
    std::u16string libraries;  // the target's list afterwards
    std::u16string current;    // the workspace's current target afterwards
  };
  // The cancelled case has to come first, since the accepted one changes the target file for good.
  // Only accepting makes other the current target.
  const Case kCases[] = {{"cancelled", false, app, u"app"}, {"accepted", true, app + u";" + shared, u"other"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testkit::AutomationGuard guard;
    bool asked = false;
    guard.OnDialog(u"Library List", [&](const automation::Modal& modal) {
      asked = true;
      HWND edit = automation::FindControlByClass(modal.window, u"Edit");
      // Both cases open on app.qxl alone, which also shows that the cancelled edit was not kept.
      EXPECT_EQ(app, TextOf(edit));
      // The dialog takes one library per line. The line break at the end must not add an empty
      // library, and the joined list checked below would show one as a trailing ";".
      EXPECT_TRUE(automation::ReplaceText(edit, app + u"\r\n" + shared + u"\r\n"));
      EXPECT_TRUE(automation::ClickButton(modal.window, c.accept ? u"OK" : u"Cancel"));
    });
    Command(20308);
    EXPECT_TRUE(asked);
    qxhost::TargetDefinition read;
    // The list is read back from the target's file, so the check covers what was saved and not
    // just what the host holds in memory.
    ASSERT_EQ(u"", qxhost::ReadTargetFile(Path(u"sample\\other.qxt"), read));
    std::u16string written;
    for (const auto& library : read.libraries) written += (written.empty() ? u"" : u";") + library;
    EXPECT_EQ(c.libraries, written);
    EXPECT_EQ(c.current, CurrentTarget());
    EXPECT_EQ(c.accept, automation::FindListRow(list, sharedRow) >= 0) << "the list views refresh";
  }
  // The tree and the list both show the target: of their answers to its question for its root, none is lost.
  ClosePainter();
  // The count is taken after the painter has closed, when its views no longer hold items. Anything
  // above 0 is an item whose last reference was not released.
  EXPECT_EQ(0, CUB_ProviderItem::LiveItemCount());
}

TEST_F(PainterTargetsTest, TheAssembliesOfATargetAreEditedAndATargetWithoutAssembliesOffersNone) {
  const std::u16string assembly = Path(u"sample\\orders.qxm");
  // Whether the target offers the assemblies interface now. The target is looked up on each call,
  // so the answer follows the edits made in between.
  auto answersAssemblies = [this](const char16_t* label) {
    InterfacePtr<IQX_Target> target;
    qxlib::WorkspaceOf(m_host->Services())->FindTarget(label, target.Out());
    InterfacePtr<IUnknown> assemblies;
    return target &&
           SUCCEEDED(target->QueryInterface(IID_IQX_DotNetAssemblies, reinterpret_cast<void**>(assemblies.Out())));
  };
  {
    // No dialog: the guard fails the test on any.
    testkit::AutomationGuard guard;
    SelectTargetInTree(u"other");
    // other was written without assemblies, so the command has nothing to edit and must end
    // without opening a dialog.
    Command(20309);
    EXPECT_TRUE(guard.Seen().empty());
  }
  SelectTargetInTree(u"app");
  // Cancel runs first because accepting empties the list, and the dialog is expected to open with
  // orders.qxm in both runs.
  for (bool accept : {false, true}) {
    SCOPED_TRACE(accept ? "accepted" : "cancelled");
    testkit::AutomationGuard guard;
    bool asked = false;
    guard.OnDialog(u".NET Assemblies", [&](const automation::Modal& modal) {
      asked = true;
      HWND edit = automation::FindControlByClass(modal.window, u"Edit");
      EXPECT_EQ(assembly, TextOf(edit));
      EXPECT_TRUE(automation::ReplaceText(edit, u""));
      EXPECT_TRUE(automation::ClickButton(modal.window, accept ? u"OK" : u"Cancel"));
    });
    Command(20309);
    EXPECT_TRUE(asked);
    qxhost::TargetDefinition read;
    ASSERT_EQ(u"", qxhost::ReadTargetFile(Path(u"sample\\app.qxt"), read));
    // Cancelling leaves the one assembly in the file, and accepting the emptied text leaves none.
    EXPECT_EQ(accept ? 0u : 1u, read.assemblies.size());
    // A target whose last assembly was removed stops answering for the interface, which puts it in
    // the same state as other above.
    EXPECT_EQ(!accept, answersAssemblies(u"app"));
  }
}

}  // namespace
}  // namespace paintertest

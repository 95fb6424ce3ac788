// painter_edit_test.cpp - Edit, Edit Source, Inherit and the workspace switch from the painter's menus and
// double clicks on the sample workspace: what the IDE is asked to open, and what is refused with which words.
#include <qxhost/workspace_files.h>
#include <qxsys190/ide_messages.h>

#include <algorithm>
#include <filesystem>

#include "fakes/browser_test_items.h"
#include "librarypainter/painter_texts.h"
#include "librarypainter/view_support.h"
#include "painter_fixture.h"
#include "testkit/automation_guard.h"
#include "testkit/fake_object_painter.h"

namespace paintertest {
namespace {

// The view's running-build marker, as the build commands set it while they run.
struct EditTestBuildMarker : CPL_View {
  // Naming m_building through the derived struct meets the rule for protected access, while the
  // pointer's type still belongs to CPL_View. It therefore applies to the painter's real list view
  // without a cast.
  static constexpr LONG CPL_View::*kMarker = &EditTestBuildMarker::m_building;
};

// The helpers bring the painter to a known selection. The recorders of opened entries and IDE
// events are emptied on reading, so a test takes and drops what the setup left before it acts, and
// its counts then cover that action alone.
class PainterEditTest : public PainterTest {
 protected:
  // An empty folderPath selects the drive itself; "sample/app.qxl" becomes "Computer/Local Disk
  // (T:)/sample/app.qxl". A failed ASSERT leaves this helper but not the test that called it.
  void ShowLibrary(const std::u16string& folderPath) {
    HTREEITEM library =
        ExpandPath(TreeControl(), u"Computer/Local Disk (T:)" + (folderPath.empty() ? u"" : u"/" + folderPath));
    ASSERT_NE(nullptr, library) << automation::RenderUtf8(TreeControl());
    ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), library));
    automation::PumpMessages();
    // The selection was made in the tree, so the list is made the active view before a command
    // that is meant for a list row.
    Painter()->SetActiveView(Painter()->GetListView());
  }
  // A fatal ASSERT cannot be used in a function that returns a value, so a missing label is
  // recorded as a failure and the negative row goes back to the caller.
  int RowOf(const std::u16string& label) {
    int row = automation::FindListRow(ListControl(), label);
    EXPECT_GE(row, 0) << text::ToUtf8(label) << "\n" << automation::RenderUtf8(ListControl());
    return row;
  }
  void SelectRow(const std::u16string& label) {
    ASSERT_TRUE(automation::SelectListRow(ListControl(), RowOf(label)));
    automation::PumpMessages();
    Painter()->SetActiveView(Painter()->GetListView());
  }
  void DoubleClick(const std::u16string& label) {
    int row = RowOf(label);
    // RowOf has already reported a missing label; this stops the double click from being sent to a
    // negative row.
    ASSERT_GE(row, 0);
    ASSERT_TRUE(automation::DoubleClickListRow(ListControl(), row));
    automation::PumpMessages();
  }
  // This takes all recorded events and drops those of other calls. A second EventsOf for the same
  // action would find nothing, so a test that needs two kinds of call must take the list once and
  // search it itself.
  std::vector<qxsys::IdeEvent> EventsOf(const std::string& call) {
    std::vector<qxsys::IdeEvent> found;
    for (auto& event : qxsys::TakeIdeEvents())
      if (event.call == call) found.push_back(event);
    return found;
  }
};

TEST_F(PainterEditTest, ADoubleClickOpensTheEntryInItsPainterAndTheMenuDoesTheSame) {
  StartHost();
  OpenPainter();
  ShowLibrary(u"sample/app.qxl");
  m_host->TakeOpenedEntries();
  DoubleClick(u"w_main");
  auto opened = m_host->TakeOpenedEntries();
  ASSERT_EQ(1u, opened.size());
  // The message number varies with the entry: w_main is opened with 1002, f_total below with 1018.
  EXPECT_EQ(1002u, opened[0].message);
  EXPECT_EQ(u"w_main", opened[0].entryName);
  EXPECT_EQ(Path(u"sample\\app.qxl"), opened[0].libraryPath);
  EXPECT_EQ(0, opened[0].value) << "Edit, not Edit Source";
  EXPECT_GE(automation::FindListRow(ListControl(), u"w_main"), 0) << "an entry does not open in the list";

  SelectRow(u"f_total");
  Command(1630);
  opened = m_host->TakeOpenedEntries();
  ASSERT_EQ(1u, opened.size());
  EXPECT_EQ(1018u, opened[0].message);
  EXPECT_EQ(u"f_total", opened[0].entryName);

  SelectRow(u"f_total");
  Command(20109);
  opened = m_host->TakeOpenedEntries();
  ASSERT_EQ(1u, opened.size());
  // The value tells the requests apart: 0 for Edit above, 7 here, and 6 for Inherit in a later
  // test.
  EXPECT_EQ(7, opened[0].value) << "Edit Source";
}

TEST_F(PainterEditTest, NothingOpensDuringABuild) {
  StartHost();
  OpenPainter();
  ShowLibrary(u"sample/app.qxl");
  SelectRow(u"w_main");
  m_host->TakeOpenedEntries();
  CPL_View* list = Painter()->GetListView();
  // No build runs here; a nonzero marker on the list view is enough to make Edit refuse.
  list->*EditTestBuildMarker::kMarker = 1;
  {
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"Cannot edit an object when a full or incremental build is in progress.", IDOK);
    Command(1630);
  }
  // The marker is cleared before the check, so the painter is not left marked as building when the
  // test ends.
  list->*EditTestBuildMarker::kMarker = 0;
  EXPECT_TRUE(m_host->TakeOpenedEntries().empty());
}

TEST_F(PainterEditTest, EditSourceOfAnEntryOpenInAPainterIsRefused) {
  StartHost();
  OpenPainter();
  ShowLibrary(u"sample/app.qxl");
  // The fake painter holds w_main of this library until the test ends, so both commands below meet
  // the same open entry.
  testkit::FakeObjectPainter open(m_context->clientWindow, {u"w_main", Path(u"sample\\app.qxl")});
  SelectRow(u"w_main");
  m_host->TakeOpenedEntries();
  {
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"Either the edit source window or object painter window is open.", IDOK);
    Command(20109);
  }
  EXPECT_TRUE(m_host->TakeOpenedEntries().empty());
  // The same entry and the same open painter: Edit Source asked for nothing, while Edit still
  // sends one request.
  Command(1630);
  EXPECT_EQ(1u, m_host->TakeOpenedEntries().size()) << "Edit itself brings the painter up";
}

TEST_F(PainterEditTest, AGridletInTheSqlSelectPainterIsNotReopened) {
  StartHost();
  OpenPainter();
  ShowLibrary(u"sample/shared.qxl");
  testkit::FakeObjectPainter open(m_context->clientWindow, {u"d_orders", Path(u"sample\\shared.qxl")});
  open.SetSqlSelectMode(true);
  m_host->TakeOpenedEntries();
  {
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"This Gridlet object is open in the SQL Select painter.", IDOK);
    DoubleClick(u"d_orders");
  }
  EXPECT_TRUE(m_host->TakeOpenedEntries().empty());
  // At least one query shows that the painter was asked for its mode; the exact number is left
  // free.
  EXPECT_GE(open.SqlModeQueries(), 1);
  // The Gridlet stays open and just the mode changes, which ties the refusal to the mode and not
  // to the open painter.
  open.SetSqlSelectMode(false);
  DoubleClick(u"d_orders");
  EXPECT_EQ(1u, m_host->TakeOpenedEntries().size());
}

TEST_F(PainterEditTest, AnApplicationNoTargetHoldsIsOfferedAsATargetAndOpensThereOnceAdded) {
  StartHost();
  std::filesystem::create_directories(HostPath() / "other");
  // The copy lies in a folder that no target of the workspace names, though its application has
  // the same name as the sample's.
  ASSERT_TRUE(CopyFileW(Path(u"sample\\app.qxl").c_str(), Path(u"other\\app.qxl").c_str(), FALSE));
  OpenPainter();
  ShowLibrary(u"other/app.qxl");
  m_host->TakeOpenedEntries();
  {
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"orvdemo is not a target in your current workspace.", IDNO);
    DoubleClick(u"orvdemo");
  }
  EXPECT_TRUE(m_host->TakeOpenedEntries().empty());
  // Answering No must leave neither an open request nor a target file behind.
  EXPECT_FALSE(std::filesystem::exists(HostPath() / "other" / "orvdemo.qxt"));
  {
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"orvdemo is not a target in your current workspace.", IDYES);
    DoubleClick(u"orvdemo");
  }
  qxhost::TargetDefinition made;
  // ReadTargetFile reports success with an empty text, so a failure prints its reason here.
  ASSERT_EQ(u"", qxhost::ReadTargetFile(Path(u"other\\orvdemo.qxt"), made));
  EXPECT_EQ(Path(u"other\\app.qxl"), made.applicationLibrary);
  InterfacePtr<IQX_Target> target;
  // The file alone does not prove the target was added; the open workspace must find it too.
  EXPECT_EQ(S_OK, qxlib::WorkspaceOf(m_host->Services())->FindTarget(Path(u"other\\orvdemo.qxt").c_str(), target.Out()));
  auto opened = m_host->TakeOpenedEntries();
  ASSERT_EQ(1u, opened.size()) << "the edit ran again and opened the application";
  EXPECT_EQ(u"orvdemo", opened[0].entryName);
  EXPECT_EQ(Path(u"other\\app.qxl"), opened[0].libraryPath);
}

TEST_F(PainterEditTest, AFileOpensInTheIde) {
  StartHost();
  OpenPainter();
  // The file is made before the drive is shown, so that the list has a row for it.
  MakeFile("readme.txt", "r");
  ShowLibrary(u"");
  qxsys::TakeIdeEvents();
  DoubleClick(u"readme.txt");
  auto handed = EventsOf("SysSetOutputText");
  ASSERT_EQ(1u, handed.size());
  EXPECT_EQ(Path(u"readme.txt"), handed[0].text);
  EXPECT_EQ(1u, handed[0].message);
}

TEST_F(PainterEditTest, InheritAsksTheIdeForAWindowMenuOrUserObjectAndNothingForOtherKinds) {
  StartHost();
  OpenPainter();
  ShowLibrary(u"sample/app.qxl");
  struct Case {
    const char16_t* label;
    UINT message;
    WPARAM parameter;
  };
  // A message of 0 means that no request is expected: f_total must leave the events empty, and the
  // loop goes on to the next case.
  for (const Case& c : {Case{u"w_main", 1002, 1003}, Case{u"u_toolbar", 1022, 1023}, Case{u"f_total", 0, 0}}) {
    SCOPED_TRACE(text::ToUtf8(c.label));
    SelectRow(c.label);
    qxsys::TakeIdeEvents();
    Command(1116);
    auto asked = EventsOf("SysSendIdeMessage");
    if (!c.message) {
      EXPECT_TRUE(asked.empty());
      continue;
    }
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(c.message, asked[0].message);
    EXPECT_EQ(c.parameter, asked[0].wParam);
    // The event holds the record's address as a plain lParam, so it is cast back before its fields
    // are read.
    auto* request = reinterpret_cast<const SysOpenEntryRequest*>(asked[0].lParam);
    ASSERT_NE(nullptr, request);
    EXPECT_EQ(std::u16string(c.label), request->entryName);
    EXPECT_EQ(Path(u"sample\\app.qxl"), request->libraryPath);
    EXPECT_EQ(6, request->value);
    // The record is packed: its text pointer is copied out before a check binds a reference to it.
    const LPWSTR extraText = request->extraText;
    ASSERT_NE(nullptr, extraText);
    EXPECT_NE(std::u16string::npos, std::u16string(extraText).find(u"action=open"));
  }
}

TEST_F(PainterEditTest, OpeningTheOpenWorkspaceDoesNothingAndAnotherOneSwitches) {
  StartHost();
  OpenPainter();
  // Writing the file does not open it; the sample workspace stays the open one until the second
  // item is opened below.
  ASSERT_TRUE(qxhost::WriteWorkspaceFile({Path(u"sample\\second.qxw"), {Path(u"sample\\app.qxt")}, {}}));
  CPL_View* tree = Painter()->GetTreeView();
  Painter()->SetActiveView(tree);
  auto workspaceItem = [&](const std::u16string& file, const std::u16string& label) {
    return browsertest::MakeNode(Painter()->Services(), (u"file://" + Path(file) + u"?type=Workspaces").c_str(),
                                 label.c_str(), u"Workspaces");
  };
  qxsys::TakeIdeEvents();
  auto open = workspaceItem(u"sample\\sample.qxw", u"sample");
  tree->OpenWorkspaceItem(static_cast<IUB_ProviderItem*>(open.Get()));
  // This call stands for a switch, so its absence shows that nothing was reopened. Reading it also
  // empties the events, and those taken later belong to the second workspace.
  EXPECT_TRUE(EventsOf("SysGetObjectName").empty()) << "already open";

  auto second = workspaceItem(u"sample\\second.qxw", u"second");
  tree->OpenWorkspaceItem(static_cast<IUB_ProviderItem*>(second.Get()));
  InterfacePtr<IStringObject> file;
  // The workspace is fetched after the switch, so that its file is that of the workspace now open.
  auto workspace = qxlib::WorkspaceOf(m_host->Services());
  ASSERT_TRUE(workspace) << "the second workspace did not open";
  ASSERT_EQ(S_OK, workspace->GetFileObject(file.Out()));
  EXPECT_EQ(Path(u"sample\\second.qxw"), std::u16string(text::View(StringObjectPtr::Share(file.Get()).GetText())));
  // Two different calls are looked for, so the events are taken once and searched twice.
  auto events = qxsys::TakeIdeEvents();
  auto shown = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.call == "SysReleaseObject"; });
  ASSERT_NE(events.end(), shown);
  // The text is the workspace's name followed by its folder in parentheses, without the file name.
  EXPECT_EQ(u"second (" + Path(u"sample") + u")", shown->text);
  auto kept = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.call == "SysGetObjectName"; });
  ASSERT_NE(events.end(), kept);
  // The call that was absent for the open workspace now carries the full path of the new one.
  EXPECT_EQ(Path(u"sample\\second.qxw"), kept->text);
}

}  // namespace
}  // namespace paintertest

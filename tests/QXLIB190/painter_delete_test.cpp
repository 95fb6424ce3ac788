// painter_delete_test.cpp - Delete from the painter's menus on the sample workspace, as a person does it: the
// questions and their answers, the entries and files that go and those that stay, what the IDE and the
// source-control engine are told.
#include <qxhost/workspace_files.h>
#include <qxshr190.h>
#include <qxsys190/ide_messages.h>

#include <algorithm>
#include <filesystem>

#include "browser_fixture.h"
#include "fakeengine/fake_engine.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/painter_texts.h"
#include "painter_fixture.h"
#include "testkit/automation_guard.h"
#include "testkit/fake_object_painter.h"

namespace paintertest {
namespace {

// Looks in a list of names that was read earlier, so several checks can share one reading of the
// library. The list must be read after the command it is meant to judge.
bool DeleteTestHas(const std::vector<std::u16string>& names, const std::u16string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Fixture for the delete tests. ShowLibrary fills the list from a library, SelectRows picks its
// rows as clicks would, and the test sends the command under a guard that answers the boxes. The
// outcome is read from the library, the host's notices and the fake engine.
class PainterDeleteTest : public PainterTest {
 protected:
  void OpenSample(bool prompt = true) {
    StartHost();
    // The setting is written once the host has a context and before the painter opens. With "0" an
    // entry is deleted without a question, so such tests need no answer unless something is
    // refused or fails.
    if (!prompt) SysWriteSettingInt(m_context, u"Library", u"DeletePrompt", u"0");
    OpenPainter();
  }
  // The library's entries in the list view, which becomes the active view.
  void ShowLibrary(const std::u16string& name) {
    // The library is reached by the labels of the tree, as a person would open it. The messages
    // are pumped after the click so that the list has followed the tree before a test looks for
    // rows in it.
    HTREEITEM library = ExpandPath(TreeControl(), u"Computer/Local Disk (T:)/sample/" + name);
    ASSERT_NE(nullptr, library) << automation::RenderUtf8(TreeControl());
    ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), library));
    automation::PumpMessages();
    Painter()->SetActiveView(Painter()->GetListView());
  }
  // Clicks the rows by their labels, the later ones with Ctrl held.
  void SelectRows(const std::vector<std::u16string>& labels) {
    // The first click carries no key and so replaces whatever was selected before; from the second
    // label on, Ctrl adds to the selection. A label that is not in the list gives a negative row
    // and ends the helper with the rendered list as its message.
    UINT keys = 0;
    for (const std::u16string& label : labels) {
      int row = automation::FindListRow(ListControl(), label);
      ASSERT_GE(row, 0) << text::ToUtf8(label) << "\n" << automation::RenderUtf8(ListControl());
      ASSERT_TRUE(automation::SelectListRow(ListControl(), row, keys));
      keys = MK_CONTROL;
    }
    automation::PumpMessages();
    Painter()->SetActiveView(Painter()->GetListView());
  }
  std::u16string App() const { return Path(u"sample\\app.qxl"); }
  // s_order is deleted through another handle, then the selection is deleted, going on past the failure.
  void DeleteWithOneGoneBehindTheList() {
    // The caller must have selected s_order beforehand, because its row has to be there to be
    // clicked. Both its entries are deleted and the handle is closed before the command runs, so
    // the painter meets a selected object that is gone.
    HLIBRARY other = ShrLibraryOpen(nullptr, App().c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(0, ShrEntryDelete(other, u"s_order.srs"));
    EXPECT_EQ(0, ShrEntryDelete(other, u"s_order.str"));
    ShrLibraryClose(other);
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"Deletion of library entry failed. Continue?", IDYES);
    Command(1266);
  }
  std::u16string Shared() const { return Path(u"sample\\shared.qxl"); }
};

// Asks twice for the same selection: No must leave the entry, the host and the engine untouched,
// and Yes must then delete it and tell both.
TEST_F(PainterDeleteTest, OneEntryIsAskedYesNoCancelWithNoAsDefaultAndGoesWithYes) {
  OpenSample();
  fakeengine::FakeEngine engine(m_context);
  ShowLibrary(u"app.qxl");
  SelectRows({u"f_total"});
  engine->Reset();
  {
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"Delete library entry f_total?", IDNO);
    Command(1266);
  }
  EXPECT_TRUE(DeleteTestHas(LibraryEntryNames(App()), u"f_total.fun")) << "No keeps it";
  // Taking the notices also empties the host's record, so the later count of one belongs to the
  // second command alone.
  EXPECT_TRUE(m_host->TakeDeletedObjects().empty());
  EXPECT_EQ(0, engine->CountOf("DeleteObjectSource"));

  std::u16string shown, caption;
  UINT style = 0;
  {
    testkit::AutomationGuard guard;
    guard.On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& box) {
      shown = box.text;
      caption = box.caption;
      ASSERT_TRUE(automation::Click(GetDlgItem(box.window, IDYES)));
    });
    // The events gathered so far are taken and dropped first, so the loop below sees just those of
    // this command.
    qxsys::TakeIdeEvents();
    Command(1266);
    // The handler can read the box's text and caption, but the buttons and the default come from
    // the recorded call. If that call is not found, the style remains 0 and the check on it fails.
    for (const auto& event : qxsys::TakeIdeEvents())
      if (event.call == "SysMessageBoxRes" && event.message == 30090) style = static_cast<UINT>(event.wParam);
  }
  EXPECT_EQ(u"Delete library entry f_total?", shown);
  EXPECT_EQ(u"Library", caption) << "the painter's parent has no text";
  EXPECT_EQ(UINT(MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2), style) << "No is the default";
  auto entries = LibraryEntryNames(App());
  // f_total has two entries, and both must go with the single Yes. The notice and the engine's
  // removal come once for the object, not once per entry.
  EXPECT_FALSE(DeleteTestHas(entries, u"f_total.fun"));
  EXPECT_FALSE(DeleteTestHas(entries, u"f_total.srf"));
  EXPECT_TRUE(DeleteTestHas(entries, u"s_order.str")) << "only the selected entry";

  auto notices = m_host->TakeDeletedObjects();
  ASSERT_EQ(1u, notices.size());
  EXPECT_EQ(u"f_total", notices[0].label);
  EXPECT_EQ(App(), notices[0].path);
  EXPECT_EQ(1018, notices[0].kind);
  auto removals = engine->CallsOf("DeleteObjectSource");
  ASSERT_EQ(1u, removals.size());
  EXPECT_EQ(App() + u"|f_total.fun", removals[0].text);
  // The engine's compiler object is given back through its own last operation, after the removal.
  auto& calls = engine->calls;
  auto removal = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.name == "DeleteObjectSource"; });
  ASSERT_NE(calls.end(), removal);
  ASSERT_NE(calls.end(), removal + 1);
  EXPECT_EQ("Compiler.Release", (removal + 1)->name);
  EXPECT_LT(automation::FindListRow(ListControl(), u"f_total"), 0) << "the list shows it gone";
}

TEST_F(PainterDeleteTest, SeveralEntriesGoWithYesToAllAndEachNoticeNamesItsOwnObject) {
  OpenSample();
  ShowLibrary(u"app.qxl");
  SelectRows({u"f_total", u"s_order", u"m_orders"});
  int asked = 0;
  {
    testkit::AutomationGuard guard;
    // With several rows the question comes in a dialog that offers Yes to All, where a single row
    // gets a plain message box. The counter proves that one answer served for the three objects.
    guard.OnDialog(u"Confirm library object delete", [&](const automation::Modal& box) {
      ++asked;
      EXPECT_NE(std::u16string::npos, box.text.find(u"Delete library entry ")) << text::ToUtf8(box.text);
      EXPECT_TRUE(automation::ClickButton(box.window, u"Yes to &All"));
    });
    Command(1266);
  }
  EXPECT_EQ(1, asked) << "Yes to All asks no more";
  auto entries = LibraryEntryNames(App());
  for (const char16_t* gone : {u"f_total.fun", u"s_order.str", u"m_orders.men"})
    EXPECT_FALSE(DeleteTestHas(entries, gone)) << text::ToUtf8(gone);
  EXPECT_TRUE(DeleteTestHas(entries, u"w_main.win"));
  auto notices = m_host->TakeDeletedObjects();
  ASSERT_EQ(3u, notices.size());
  // Label and kind are kept as pairs and then sorted. The order of the walk does not matter that
  // way, while a notice with another object's kind would still be found.
  std::vector<std::pair<std::u16string, WORD>> seen;
  for (const auto& notice : notices) seen.emplace_back(notice.label, notice.kind);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ((std::vector<std::pair<std::u16string, WORD>>{{u"f_total", 1018}, {u"m_orders", 1004}, {u"s_order", 1008}}),
            seen);
}

// The list loses the deleted rows and keeps every other row as it was: the library is not read again for it,
// while the IDE's other browsers are still told to refresh.
TEST_F(PainterDeleteTest, TheListLosesTheDeletedRowsAndKeepsTheOthersWhileTheIdeStillRefreshes) {
  // The prompt is off, so the command below can run without a guard: nothing is expected to ask.
  OpenSample(false);
  ShowLibrary(u"app.qxl");
  const LRESULT rows = SendMessageW(ListControl(), LVM_GETITEMCOUNT, 0, 0);
  // w_main is not part of the selection. Its record value is compared after the command: a list
  // read again from the library could show the same text, but this tells whether the row itself
  // was kept.
  const LPARAM kept = RowRecord(u"w_main");
  ASSERT_NE(0, kept) << automation::RenderUtf8(ListControl());
  SelectRows({u"f_total", u"s_order"});
  EXPECT_EQ(1, RefreshesDuring(1266)) << "the other browsers refresh";
  auto entries = LibraryEntryNames(App());
  EXPECT_FALSE(DeleteTestHas(entries, u"f_total.fun"));
  EXPECT_FALSE(DeleteTestHas(entries, u"s_order.str"));
  EXPECT_LT(automation::FindListRow(ListControl(), u"f_total"), 0);
  EXPECT_LT(automation::FindListRow(ListControl(), u"s_order"), 0);
  // Two objects were selected, so exactly two rows must be missing. Together with the two lookups
  // above this rules out that a third row was lost or a new one added.
  EXPECT_EQ(rows - 2, SendMessageW(ListControl(), LVM_GETITEMCOUNT, 0, 0)) << automation::RenderUtf8(ListControl());
  EXPECT_EQ(kept, RowRecord(u"w_main")) << "a row that stays is not made again";
}

// A deletion that failed leaves the library otherwise than the rows say: the list reads it again.
TEST_F(PainterDeleteTest, AfterAFailedDeletionTheListShowsWhatTheLibraryHolds) {
  OpenSample(false);
  ShowLibrary(u"app.qxl");
  // f_total can be deleted normally and s_order cannot, so one command holds a success and a
  // failure. Both rows must be gone afterwards, the second one because the list was read again.
  SelectRows({u"f_total", u"s_order"});
  // Gone behind the list's back: its deletion fails, and its row must go all the same.
  DeleteWithOneGoneBehindTheList();
  auto entries = LibraryEntryNames(App());
  EXPECT_FALSE(DeleteTestHas(entries, u"f_total.fun"));
  EXPECT_LT(automation::FindListRow(ListControl(), u"f_total"), 0);
  EXPECT_LT(automation::FindListRow(ListControl(), u"s_order"), 0) << automation::RenderUtf8(ListControl());
}

// One No is given for two selected objects, and neither may be deleted. A No that merely skipped
// the current object would bring up a second question or delete the other one.
TEST_F(PainterDeleteTest, NoInTheYesToAllBoxStopsTheWholeWalk) {
  OpenSample();
  ShowLibrary(u"app.qxl");
  SelectRows({u"f_total", u"s_order"});
  {
    testkit::AutomationGuard guard;
    guard.OnDialog(u"Confirm library object delete",
                   [](const automation::Modal& box) { EXPECT_TRUE(automation::ClickButton(box.window, u"&No")); });
    Command(1266);
  }
  auto entries = LibraryEntryNames(App());
  EXPECT_TRUE(DeleteTestHas(entries, u"f_total.fun"));
  EXPECT_TRUE(DeleteTestHas(entries, u"s_order.str"));
}

TEST_F(PainterDeleteTest, WithoutThePromptNothingIsAskedButAnOpenObjectIsStillRefused) {
  OpenSample(false);
  ShowLibrary(u"app.qxl");
  testkit::FakeObjectPainter open(m_context->clientWindow, {u"F_TOTAL", App()});
  SelectRows({u"f_total", u"s_order"});
  {
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"The object cannot be deleted while it is open in a painter.", IDOK);
    Command(1266);
  }
  // Shows that the open painter was really asked, so that the refusal did not come from somewhere
  // else. The walk goes on after OK, and s_order is deleted in the same command.
  EXPECT_GE(open.ObjectQueries(), 1);
  auto entries = LibraryEntryNames(App());
  EXPECT_TRUE(DeleteTestHas(entries, u"f_total.fun")) << "open in a painter";
  EXPECT_FALSE(DeleteTestHas(entries, u"s_order.str")) << "deleted without a question";
}

TEST_F(PainterDeleteTest, AnEntryThatFailsIsReportedAloneAndTheOthersStillGo) {
  OpenSample(false);
  ShowLibrary(u"app.qxl");
  // Three objects are selected and s_order is the one that will fail. Both others must go
  // whichever side of it they stand on in the walk, so stopping at the failure would be noticed.
  SelectRows({u"f_total", u"s_order", u"m_orders"});
  // Gone behind the list's back: its deletion fails when its turn comes.
  DeleteWithOneGoneBehindTheList();
  auto entries = LibraryEntryNames(App());
  for (const char16_t* gone : {u"f_total.fun", u"f_total.srf", u"m_orders.men", u"m_orders.srm"})
    EXPECT_FALSE(DeleteTestHas(entries, gone)) << text::ToUtf8(gone);
  EXPECT_TRUE(DeleteTestHas(entries, u"w_main.win"));
  // The notices are compared as a whole, sorted by label, so s_order being announced would fail
  // the test as surely as one of the others being left out.
  std::vector<std::u16string> told;
  for (const auto& notice : m_host->TakeDeletedObjects()) told.push_back(notice.label);
  std::sort(told.begin(), told.end());
  EXPECT_EQ((std::vector<std::u16string>{u"f_total", u"m_orders"}), told) << "only what went is announced";
}

TEST_F(PainterDeleteTest, AGridletTakesItsSourceAndCompanionEntriesAndDataEntriesReportAMissingSource) {
  OpenSample(false);
  fakeengine::FakeEngine engine(m_context);
  ShowLibrary(u"shared.qxl");
  // Makes sure the entry exists at the start; without this its absence after the command would
  // prove nothing.
  ASSERT_TRUE(DeleteTestHas(LibraryEntryNames(Shared()), u"d_orders.gto"));
  SelectRows({u"d_orders"});
  engine->Reset();
  Command(1266);
  auto entries = LibraryEntryNames(Shared());
  for (const char16_t* gone : {u"d_orders.gto", u"d_orders.srd", u"d_orders.bin"})
    EXPECT_FALSE(DeleteTestHas(entries, gone)) << text::ToUtf8(gone);
  EXPECT_EQ(1u, m_host->TakeDeletedObjects().size());
  EXPECT_EQ(1, engine->CountOf("DeleteObjectSource"));

  // The row is selected while p_copy is still complete, and p_copy.srp is removed afterwards. The
  // command then fails for the object it was given, and Yes just means that the walk may continue.
  SelectRows({u"p_copy"});
  // Its source goes behind the painter's back: only the companion entry is left to delete.
  {
    HLIBRARY library = ShrLibraryOpen(nullptr, Shared().c_str(), SHR_LIBRARY_WRITE, 0);
    ASSERT_NE(nullptr, library);
    ASSERT_EQ(0, ShrEntryDelete(library, u"p_copy.srp"));
    ShrLibraryClose(library);
  }
  engine->Reset();
  {
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"Deletion of library entry failed. Continue?", IDYES);
    Command(1266);
  }
  EXPECT_TRUE(m_host->TakeDeletedObjects().empty()) << "nothing was deleted: nobody hears of a deletion";
  EXPECT_EQ(0, engine->CountOf("DeleteObjectSource"));
}

TEST_F(PainterDeleteTest, AFolderGoesWithEverythingInItAndALinkInItIsRemovedNotFollowed) {
  OpenSample();
  // The folder has an ordinary file, one whose name starts with a dot and a folder below it.
  // Besides these it gets two links into kept, one to the folder and one to a file, so that
  // following either would destroy precious.txt.
  MakeFile("old/readme.txt", "x");
  MakeFile("old/.hidden", "h");
  MakeFile("old/deeper/notes.txt", "n");
  MakeFile("kept/precious.txt", "keep");
  std::filesystem::create_directory_symlink(HostPath() / "kept", HostPath() / "old" / "link");
  std::filesystem::create_symlink(HostPath() / "kept" / "precious.txt", HostPath() / "old" / "filelink");
  HTREEITEM folder = ExpandPath(TreeControl(), u"Computer/Local Disk (T:)/old");
  ASSERT_NE(nullptr, folder) << automation::RenderUtf8(TreeControl());
  ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), folder));
  automation::PumpMessages();
  Painter()->SetActiveView(Painter()->GetTreeView());
  int asked = 0;
  {
    testkit::AutomationGuard guard;
    // One answer is registered for old and one for old/deeper. The link to kept must not count as
    // a level: following it would ask a third time.
    for (int level = 0; level < 2; ++level)
      guard.On(automation::ModalKind::MessageBox, u"and all of its contents?", [&](const automation::Modal& box) {
        ++asked;
        EXPECT_TRUE(automation::Click(GetDlgItem(box.window, IDYES)));
      });
    Command(1266);
  }
  EXPECT_EQ(2, asked) << "once per directory level";
  EXPECT_FALSE(std::filesystem::exists(HostPath() / "old"));
  EXPECT_EQ("keep", HostContents("kept/precious.txt")) << "what the links named is intact";
  EXPECT_TRUE(std::filesystem::exists(HostPath() / "sample" / "app.qxl"));
}

TEST_F(PainterDeleteTest, TheCurrentDirectoryAndATargetOfTheWorkspaceAreRefused) {
  // A second target of the workspace in a folder of its own, whose library list names a library in another.
  std::filesystem::create_directories(HostPath() / "libs");
  std::filesystem::copy_file(HostPath() / "sample" / "shared.qxl", HostPath() / "libs" / "extra.qxl");
  qxhost::TargetDefinition second{Path(u"other\\other.qxt"), u"other", Path(u"libs\\extra.qxl"),
                                  {Path(u"libs\\extra.qxl")}};
  std::filesystem::create_directories(HostPath() / "other");
  // Both files are written before the sample is opened, because starting the host is what loads
  // the workspace. The folder other then holds just a target file and libs just a library from
  // that target's list, so each reason for a refusal is tried by itself.
  ASSERT_TRUE(qxhost::WriteTargetFile(second));
  ASSERT_TRUE(qxhost::WriteWorkspaceFile(
      {Path(u"sample\\sample.qxw"), {Path(u"sample\\app.qxt"), second.path}, Path(u"sample\\app.qxt")}));
  OpenSample();
  MakeFile("inuse/a.txt", "a");
  MakeFile("plain/a.txt", "a");
  struct Case {
    const char* name;
    const char16_t* folder;
    const char* kept;    // a file that must still be there; none when the folder goes
    bool current;        // the folder is made the current directory first
  };
  // The last case is the counterpart to the refusals: an ordinary folder must still be deleted,
  // which shows that the refusals depend on what a folder holds. Its missing kept file selects
  // both the other question and the opposite check.
  const Case cases[] = {
      {"the current directory", u"inuse", "inuse/a.txt", true},
      {"the folder of the workspace, its targets and libraries", u"sample", "sample/app.qxl", false},
      {"a folder holding only a listed library", u"libs", "libs/extra.qxl", false},
      {"a folder holding only a target file", u"other", "other/other.qxt", false},
      {"a folder holding nothing of the workspace", u"plain", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HTREEITEM folder = ExpandPath(TreeControl(), u"Computer/Local Disk (T:)/" + std::u16string(c.folder));
    ASSERT_NE(nullptr, folder);
    ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), folder));
    automation::PumpMessages();
    Painter()->SetActiveView(Painter()->GetTreeView());
    // The folder is made current after it was selected, just before the command, and nothing of
    // the workspace lies in it. Being the current directory is thus the one reason left to refuse
    // it.
    if (c.current) ASSERT_TRUE(SetCurrentDirectoryW(Path(c.folder).c_str()));
    {
      testkit::AutomationGuard guard;
      if (c.kept)
        guard.OnMessageBox(u"has been loaded into current workspace.", IDOK);
      else
        guard.OnMessageBox(u"and all of its contents?", IDYES);
      Command(1266);
    }
    if (c.kept)
      EXPECT_TRUE(std::filesystem::exists(HostPath() / c.kept));
    else
      EXPECT_FALSE(std::filesystem::exists(HostPath() / text::ToUtf8(c.folder)));
    // Leaves the folder again, so that being current plays no part in the cases that follow.
    ASSERT_TRUE(SetCurrentDirectoryW(Drive().c_str()));
  }

  // The tree rooted at the workspace's target file, as a person who set that root clicks it.
  StringObjectPtr state((u"[file://" + Path(u"sample\\app.qxt") + u"?type=Targets]").c_str());
  // The saved state names one root in brackets, here the target file itself. Loading it replaces
  // the tree of the computer, so this comes after the folder cases, which look up their paths from
  // the computer's root.
  ASSERT_EQ(S_OK, Painter()->GetTreeView()->LoadState(state.Get()));
  automation::PumpMessages();
  ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), TreeView_GetRoot(TreeControl())));
  automation::PumpMessages();
  Painter()->SetActiveView(Painter()->GetTreeView());
  {
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"Cannot delete a target that is in the current workspace.", IDOK);
    Command(20105);
  }
  EXPECT_TRUE(std::filesystem::exists(HostPath() / "sample" / "app.qxt"));
}

// Adds the selection of any node by its path and a tree that is active afterwards. The tests here
// deal with names and links through which a deletion could reach something other than the node
// chosen.
class PainterDeleteReachTest : public PainterDeleteTest {
 protected:
  // Selects the node of the computer's tree (a path below drive T:) and makes the tree active.
  void SelectNode(const std::u16string& path) {
    HTREEITEM node = ExpandPath(TreeControl(), u"Computer/Local Disk (T:)/" + path);
    ASSERT_NE(nullptr, node) << text::ToUtf8(path) << "\n" << automation::RenderUtf8(TreeControl());
    ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), node));
    automation::PumpMessages();
    Painter()->SetActiveView(Painter()->GetTreeView());
  }
};

// A folder chosen that is itself a link goes as a link: the folder it names keeps everything in it.
TEST_F(PainterDeleteReachTest, ASelectedFolderThatIsALinkIsRemovedAndWhatItNamesStays) {
  MakeFile("outside/keep1.txt", "one");
  MakeFile("outside/sub/keep2.txt", "two");
  std::filesystem::create_directories(HostPath() / "beside");
  std::filesystem::create_directory_symlink(HostPath() / "outside", HostPath() / "beside" / "linkout");
  OpenSample();
  ASSERT_NO_FATAL_FAILURE(SelectNode(u"beside/linkout"));
  {
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"and all of its contents?", IDYES);
    Command(1266);
  }
  // Asks about the link itself. A check that follows links would look at the folder outside, which
  // has to exist in either case.
  EXPECT_FALSE(std::filesystem::is_symlink(HostPath() / "beside" / "linkout")) << "the link goes";
  EXPECT_EQ("one", HostContents("outside/keep1.txt"));
  EXPECT_EQ("two", HostContents("outside/sub/keep2.txt"));
}

// The workspace's file, its targets' files and their listed libraries stay whatever item or path reaches
// them: a folder target bound to the workspace's folder, or a link to that folder.
TEST_F(PainterDeleteReachTest, TheWorkspacesFilesStayWhicheverPathReachesThem) {
  // The folder alias gives each workspace file a second path that does not begin with the sample
  // folder. Comparing path texts alone would not recognise the files, so the refusals show that
  // the link is resolved.
  std::filesystem::create_directory_symlink(HostPath() / "sample", HostPath() / "alias");
  OpenSample(false);
  struct Case {
    const char* name;
    const char16_t* node;
    WORD command;
    const char16_t* refusal;
  };
  const Case cases[] = {
      {"the application's library through a link to its folder", u"alias/app.qxl", 20012,
       u"library list cannot be deleted."},
      {"a listed library through a link to its folder", u"alias/shared.qxl", 20012,
       u"library list cannot be deleted."},
      {"the workspace's folder through a link to it", u"alias", 1266, u"has been loaded into current workspace."},
  };
  // The four files are checked under their real paths after each case, not just the one the case
  // selects. Deleting the folder through its link would otherwise empty sample without the link's
  // own case noticing which file went.
  const std::vector<const char*> kept = {"sample/app.qxl", "sample/shared.qxl", "sample/app.qxt", "sample/sample.qxw"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(SelectNode(c.node));
    {
      testkit::AutomationGuard guard;
      guard.OnMessageBox(c.refusal, IDOK);
      Command(c.command);
    }
    for (const char* file : kept) EXPECT_TRUE(std::filesystem::exists(HostPath() / file)) << file;
  }
}

// Names ending in "." or " " beside the same names without that ending: each is listed with its own facts,
// and Delete takes the one chosen, never its sibling.
TEST_F(PainterDeleteReachTest, ANameEndingInADotOrABlankIsActedOnAsItIsOnDisk) {
  // Each pair holds contents of different length: 6 bytes against 10 for tdot. and tdot, 5 against
  // 10 for the names with and without the blank. If a row took its facts from the sibling, its
  // size would give it away.
  MakeFile("ends/tdot.", "dotted");
  MakeFile("ends/tdot", "plain file");
  MakeFile("ends/tblank ", "blank");
  MakeFile("ends/tblank", "plain file");
  MakeFile("ends/dot./inner.txt", "dotted folder");
  MakeFile("ends/dot/inner.txt", "plain folder");
  OpenSample(false);
  ASSERT_NO_FATAL_FAILURE(SelectNode(u"ends"));
  // The list shows each file with its own size.
  const std::string rendered = automation::RenderUtf8(ListControl());
  const std::pair<const char*, const char*> sizes[] = {
      {"tdot.", "6 bytes"}, {"tdot", "10 bytes"}, {"tblank ", "5 bytes"}, {"tblank", "10 bytes"}};
  // The name is searched with its closing quote, so looking for tdot cannot stop at the row of
  // tdot. with the dot. The row is then cut off at its line end, and the size must be found within
  // that line.
  for (const auto& [name, size] : sizes) {
    const size_t row = rendered.find("- \"" + std::string(name) + "\" |");
    ASSERT_NE(std::string::npos, row) << name << "\n" << rendered;
    const std::string line = rendered.substr(row, rendered.find('\n', row) - row);
    EXPECT_NE(std::string::npos, line.find("\"" + std::string(size) + "\"")) << line;
  }

  struct Case {
    const char* name;
    const char16_t* row;  // a file in the list; none for the folder in the tree
    const char* gone;
    const char* kept;
  };
  const Case cases[] = {
      {"a file ending in a dot", u"tdot.", "ends/tdot.", "ends/tdot"},
      {"a file ending in a blank", u"tblank ", "ends/tblank ", "ends/tblank"},
      {"a folder ending in a dot", nullptr, "ends/dot.", "ends/dot/inner.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::AutomationGuard guard;
    // A row is a file chosen in the list, for which the folder ends is selected first so the list
    // shows it. Without a row the folder itself is chosen in the tree. The two take different
    // commands, 20105 and 1266, and different questions.
    if (c.row) {
      ASSERT_NO_FATAL_FAILURE(SelectNode(u"ends"));
      ASSERT_NO_FATAL_FAILURE(SelectRows({c.row}));
      // The expected question carries the full path with its last dot or blank, so a name
      // shortened on the way to the box is noticed before anything is deleted.
      guard.OnMessageBox(u"Delete file " + Path(u"ends\\") + c.row + u"?", IDYES);
      Command(20105);
    } else {
      ASSERT_NO_FATAL_FAILURE(SelectNode(u"ends/dot."));
      guard.OnMessageBox(u"Delete directory " + Path(u"ends\\dot.") + u" and all of its contents?", IDYES);
      Command(1266);
    }
    EXPECT_FALSE(std::filesystem::exists(HostPath() / c.gone));
    EXPECT_TRUE(std::filesystem::exists(HostPath() / c.kept));
  }
  // The siblings are read as well as found, since a file that exists could still have lost or
  // exchanged its contents.
  EXPECT_EQ("plain file", HostContents("ends/tdot"));
  EXPECT_EQ("plain folder", HostContents("ends/dot/inner.txt"));
}

TEST_F(PainterDeleteTest, APlainFileGoesAfterOneQuestion) {
  OpenSample();
  MakeFile("notes.txt", "n");
  HTREEITEM drive = ExpandPath(TreeControl(), u"Computer/Local Disk (T:)");
  ASSERT_NE(nullptr, drive);
  ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), drive));
  automation::PumpMessages();
  // The drive's node was selected above so that the list shows the file. The selection is made
  // once and serves both commands: No must leave the file and its row in place, so that the second
  // command acts on the same file.
  SelectRows({u"notes.txt"});
  {
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"Delete file " + Path(u"notes.txt") + u"?", IDNO);
    Command(20105);
  }
  EXPECT_TRUE(std::filesystem::exists(HostPath() / "notes.txt"));
  {
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"Delete file " + Path(u"notes.txt") + u"?", IDYES);
    Command(20105);
  }
  EXPECT_FALSE(std::filesystem::exists(HostPath() / "notes.txt"));
}

}  // namespace
}  // namespace paintertest

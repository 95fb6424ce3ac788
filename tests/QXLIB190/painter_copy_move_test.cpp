// painter_copy_move_test.cpp - Copy and Move of library entries from the painter's menus on the sample
// workspace, as a person does it: the destination chosen in the file dialog, the questions and refusals, the
// entries read back from the library files, and what the source-control engine is told.
#include <qxshr190.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fakeengine/fake_engine.h"
#include "browser_fixture.h"
#include "fakes/scc_fakes.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/browser_views.h"
#include "librarypainter/entry_modification_time.h"
#include "librarypainter/painter.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"
#include "providers/library_item.h"
#include "painter_fixture.h"
#include "testkit/automation_guard.h"

namespace paintertest {
namespace {

// The entry's time as the replace question shows it, its block given back to the IDE context's pool.
std::u16string CopyMoveModifiedText(HLIBRARY library, LPCWSTR entry) {
  // The block comes back from a formatter that can also return null, which becomes an empty text
  // here. A result equal to what the call with null arguments returns is left alone, and any other
  // pointer goes back to the pool it is freed from on this line's successor but one.
  LPWSTR shown = FormatEntryModificationTime(entry, library);
  std::u16string text = shown ? reinterpret_cast<const char16_t*>(shown) : u"";
  if (shown != FormatEntryModificationTime(nullptr, nullptr)) ShrHeapFree(SysGetContext()->pool, shown);
  return text;
}

// These are the ids handed to Command for the two menu commands. The first test also uses them as
// its trace value, so a failure there reads 1262 for the copy and 1618 for the move.
constexpr WORD kCopyMoveTestCopy = 1262;
constexpr WORD kCopyMoveTestMove = 1618;

// The library is read again on each call, so the answer holds for the moment of asking. The name
// must match whole, extension included: "f_total.fun" and "f_total.srf" are two different entries
// of one object.
bool CopyMoveTestHas(const std::u16string& path, const std::u16string& name) {
  const auto names = LibraryEntryNames(path);
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Serves the failure messages: each name is followed by a blank, and an empty library gives an
// empty string.
std::string CopyMoveTestListed(const std::u16string& path) {
  std::string listed;
  for (const auto& name : LibraryEntryNames(path)) listed += text::ToUtf8(name) + " ";
  return listed;
}

// Each row of the list as it reads, its cells joined by tabs, in row order.
std::vector<std::u16string> CopyMoveTestRows(HWND list) {
  std::vector<std::u16string> rows;
  // The column count comes from the list's header control. At least one column is read, so a list
  // without header items still gives its labels instead of empty lines.
  const int columns = std::max(1, static_cast<int>(SendMessageW(
                                      reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)), HDM_GETITEMCOUNT, 0, 0)));
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) {
    std::u16string line;
    for (int column = 0; column < columns; ++column) {
      // The buffer is zeroed anew for each cell, so a cell that yields no text reads as empty and
      // not as its neighbour's text. The limit of 300 counts the terminator, so a longer cell is
      // cut at 299 characters.
      WCHAR cell[300] = {};
      LVITEMW item = {};
      item.iSubItem = column;
      item.pszText = cell;
      item.cchTextMax = 300;
      SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
      // The tab goes before each cell but the first, even when the cell is empty. Two rows that
      // differ merely in which column is blank therefore still read differently.
      if (column) line += u'\t';
      line += cell;
    }
    rows.push_back(line);
  }
  return rows;
}

// Ends each row with a line break, so that comparing two lists as one string reports the lines
// that differ and not two vectors of raw UTF-16.
std::string CopyMoveTestShown(const std::vector<std::u16string>& rows) {
  std::string shown;
  for (const auto& row : rows) shown += text::ToUtf8(row) + "\n";
  return shown;
}

// Fixture for the copy and move tests. A test usually opens the sample, makes a destination with
// NewLibrary, shows a source library, selects rows and sends the command through CopyOrMoveInto.
// It then reads the library files and the list to see what happened.
class PainterCopyMoveTest : public PainterTest {
 protected:
  // The source-control fakes are reset after the base has set up and again before it tears down. A
  // test that changes their status or client flag thus neither inherits a setting nor hands one on
  // to the next test.
  void SetUp() override {
    PainterTest::SetUp();
    fakes::ResetSccFakes();
  }
  void TearDown() override {
    fakes::ResetSccFakes();
    PainterTest::TearDown();
  }
  void OpenSample(DWORD flags = kContextWorkspace, bool workspace = true) {
    StartHost(flags, workspace);
    OpenPainter();
  }
  // The list is made the active view after the selection, so the command that follows finds both
  // the rows and the view in place. Tests that run several cases call this again for each case.
  void SelectRows(const std::vector<std::u16string>& labels) {
    SelectEntries(labels);
    Painter()->SetActiveView(Painter()->GetListView());
  }
  std::u16string NewLibrary(const std::u16string& name) {
    const std::u16string path = Path(u"sample\\" + name);
    // The check is an EXPECT because a function that returns a value cannot use ASSERT. After a
    // failure the path is still returned, and the later checks on that library fail as well.
    EXPECT_EQ(0, ShrLibraryCreate(nullptr, path.c_str(), u"a destination"));
    return path;
  }
  // Copies an entry inside the sample behind the painter's back.
  static void CopyEntryAs(const std::u16string& from, const std::u16string& name, const std::u16string& to,
                          const std::u16string& as) {
    // The names go first and the libraries second, each as source then destination. The text
    // carries the new name, so a failure in a test that prepares several entries tells which one
    // was not made.
    ASSERT_EQ(0, ShrEntryCopy(nullptr, name.c_str(), as.c_str(), from.c_str(), to.c_str())) << text::ToUtf8(as);
  }
  static void DeleteEntry(const std::u16string& library, const std::u16string& name) {
    // Works through a handle of its own, so the painter's list is not involved and keeps its row
    // for the object. One call removes one entry: an object with two entries, such as m_main with
    // m_main.srm and m_main.men, needs two calls.
    HLIBRARY handle = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_WRITE, 0);
    ASSERT_NE(nullptr, handle);
    ASSERT_EQ(0, ShrEntryDelete(handle, name.c_str())) << text::ToUtf8(name);
    ShrLibraryClose(handle);
  }
  // The command with the destination chosen in its file dialog; further answers come from the caller's guard.
  void CopyOrMoveInto(WORD command, const std::u16string& destination, testkit::AutomationGuard& guard) {
    // The answer has to be registered before the command is sent, because the dialog opens while
    // the command runs. The guard belongs to the caller, so answers to boxes it registered earlier
    // are in force during the same command.
    guard.OnFileDialog(u"Select Library", {destination});
    Command(command);
  }
  // For commands expected to raise nothing but the file dialog. The guard lives just as long as
  // the call, and no message box is given an answer.
  void CopyOrMoveInto(WORD command, const std::u16string& destination) {
    testkit::AutomationGuard guard;
    CopyOrMoveInto(command, destination, guard);
  }
  // Every optional column shown, so that a row that is stale in any way reads otherwise.
  void ShowEveryColumn() {
    // The flags are set directly in the painter's record, and ResetColumns then rebuilds the
    // columns from it. Call this before the rows are read: with fewer columns shown, a wrong date,
    // size or comment would go unnoticed by the comparison.
    PainterRecord* record = Painter()->Record();
    record->displayVersion = record->displayModificationDate = record->displayCompilationDate = 1;
    record->displaySizes = record->displayComments = 1;
    auto* list = dynamic_cast<CPL_ListBrowserView*>(Painter()->GetListView());
    ASSERT_NE(nullptr, list);
    list->ResetColumns();
  }
  // The rows of the list after it read the library it shows again, whole.
  std::vector<std::u16string> RowsOfAFullRead() const {
    // The refresh replaces what the list shows, and the messages are pumped so that its effects
    // arrive before the rows are read. A caller must therefore take the rows it wants to judge
    // before calling this, or it would compare the full read with itself.
    EXPECT_EQ(S_OK, Painter()->GetListView()->Browser()->Refresh(0));
    automation::PumpMessages();
    return CopyMoveTestRows(ListControl());
  }
  std::u16string App() const { return Path(u"sample\\app.qxl"); }
  std::u16string Shared() const { return Path(u"sample\\shared.qxl"); }
};

// The same two objects are first copied and then moved, in that order, because the move takes them
// out of app.qxl and would leave the copy nothing to select.
TEST_F(PainterCopyMoveTest, CopyLeavesTheEntriesWhereTheyWereAndMoveTakesThemAlongAndTheEngineHearsOfEach) {
  OpenSample();
  fakeengine::FakeEngine engine(m_context);
  const std::u16string copies = NewLibrary(u"copies.qxl");
  const std::u16string moved = NewLibrary(u"moved.qxl");
  ShowLibraryEntries(u"app.qxl");

  struct Case {
    WORD command;
    std::u16string destination;
    bool staysInSource;
  };
  for (const Case& c : {Case{kCopyMoveTestCopy, copies, true}, Case{kCopyMoveTestMove, moved, false}}) {
    SCOPED_TRACE(c.command);
    SelectRows({u"f_total", u"s_order"});
    // Clears the calls recorded so far, so that each round counts what its own command caused and
    // the copy's exports do not appear among the move's.
    engine->Reset();
    CopyOrMoveInto(c.command, c.destination);
    // Each object consists of two entries, and both must arrive: f_total.fun goes with
    // f_total.srf, s_order.str with s_order.srs. In the source both must have stayed after the
    // copy or both be gone after the move.
    for (const char16_t* name : {u"f_total.fun", u"f_total.srf", u"s_order.str", u"s_order.srs"}) {
      EXPECT_TRUE(CopyMoveTestHas(c.destination, name)) << text::ToUtf8(name) << ": " << CopyMoveTestListed(c.destination);
      EXPECT_EQ(c.staysInSource, CopyMoveTestHas(App(), name)) << text::ToUtf8(name);
    }
    EXPECT_TRUE(CopyMoveTestHas(App(), u"w_main.win")) << "only the selection";
    std::vector<std::u16string> exported, removed;
    // The recorded text is the library path, a bar and the entry name. Four entries travel but two
    // calls are expected, one for each object and under its .fun or .str name. Both lists are
    // sorted because the order of the walk is not what this test is about.
    for (const auto& call : engine->CallsOf("ExportObjects")) {
      EXPECT_EQ(1, call.value) << "an object's name";
      exported.push_back(call.text);
    }
    for (const auto& call : engine->CallsOf("DeleteObjectSource")) removed.push_back(call.text);
    std::sort(exported.begin(), exported.end());
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ((std::vector<std::u16string>{c.destination + u"|f_total.fun", c.destination + u"|s_order.str"}), exported);
    if (c.staysInSource)
      EXPECT_TRUE(removed.empty());
    else
      EXPECT_EQ((std::vector<std::u16string>{App() + u"|f_total.fun", App() + u"|s_order.str"}), removed);
  }
  EXPECT_LT(automation::FindListRow(ListControl(), u"f_total"), 0) << "the list shows the move";
}

// A copy into another library leaves the library the list shows as it was: the list keeps its rows, each
// reading as a full read of the library shows it, while the IDE's other browsers still hear of the change.
TEST_F(PainterCopyMoveTest, ACopyIntoAnotherLibraryKeepsTheListsRowsAsAFullReadShowsThem) {
  OpenSample();
  ShowEveryColumn();
  const std::u16string copies = NewLibrary(u"copies.qxl");
  ShowLibraryEntries(u"app.qxl");
  // The row's record value serves as its identity. w_main is not selected, so if the value is the
  // same after the command, the row was kept and not built again with equal text.
  const LPARAM kept = RowRecord(u"w_main");
  ASSERT_NE(0, kept) << automation::RenderUtf8(ListControl());
  SelectRows({u"f_total", u"s_order"});
  EXPECT_EQ(1, RefreshesDuring([&] { CopyOrMoveInto(kCopyMoveTestCopy, copies); })) << "the other browsers refresh";
  for (const char16_t* name : {u"f_total.fun", u"s_order.str"})
    EXPECT_TRUE(CopyMoveTestHas(copies, name)) << text::ToUtf8(name) << ": " << CopyMoveTestListed(copies);
  EXPECT_EQ(kept, RowRecord(u"w_main")) << "a row is not made again";
  // These rows are taken before the full read replaces them. The check for more than two rows
  // makes sure that the comparison is not passed by two lists that are both empty or nearly so.
  const auto rows = CopyMoveTestRows(ListControl());
  ASSERT_GT(rows.size(), 2u);
  EXPECT_EQ(CopyMoveTestShown(RowsOfAFullRead()), CopyMoveTestShown(rows));
}

// Whatever changed the library the list shows, or left it otherwise than the command meant, has the list read
// it again: afterwards it shows what a full read shows.
TEST_F(PainterCopyMoveTest, AfterAMoveOrACopyThatFailedTheListShowsWhatTheLibraryHolds) {
  OpenSample();
  ShowEveryColumn();
  struct Case {
    const char* name;
    WORD command;
    const char16_t* destination;
    std::vector<std::u16string> rows;
    const char16_t* goneBehindTheList;  // null: none
    const char16_t* failure;            // the box answered Yes; null: none
    const char16_t* unlisted;           // no row of it afterwards
  };
  // The copy has to come before the move, since the move takes f_total and s_order out of app.qxl.
  // In the first case the box is answered Yes, so the walk goes on and f_total still arrives
  // although m_main cannot be copied.
  const Case cases[] = {
      {"a copy of an entry gone behind the list", kCopyMoveTestCopy, u"copies.qxl", {u"f_total", u"s_order", u"m_main"},
       u"m_main", u"Copy of library entry failed.", u"m_main"},
      {"a move", kCopyMoveTestMove, u"moved.qxl", {u"f_total", u"s_order"}, nullptr, nullptr, u"f_total"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string destination = NewLibrary(c.destination);
    ShowLibraryEntries(u"app.qxl");
    SelectRows(c.rows);
    // The entries are deleted after the row was selected, because the row has to exist to be
    // clicked. Both entries of the object go, so the command meets a selected row with nothing
    // behind it.
    if (c.goneBehindTheList) {
      const std::u16string object(c.goneBehindTheList);
      DeleteEntry(App(), object + u".srm");
      DeleteEntry(App(), object + u".men");
    }
    {
      testkit::AutomationGuard guard;
      if (c.failure) guard.OnMessageBox(c.failure, IDYES);
      CopyOrMoveInto(c.command, destination, guard);
    }
    EXPECT_TRUE(CopyMoveTestHas(destination, u"f_total.fun")) << CopyMoveTestListed(destination);
    const auto rows = CopyMoveTestRows(ListControl());
    EXPECT_LT(automation::FindListRow(ListControl(), c.unlisted), 0) << CopyMoveTestShown(rows);
    EXPECT_EQ(CopyMoveTestShown(RowsOfAFullRead()), CopyMoveTestShown(rows));
  }
}

TEST_F(PainterCopyMoveTest, QueriesPipelinesAndProjectsGoUnderTheirExportedNameOnly) {
  OpenSample();
  fakeengine::FakeEngine engine(m_context);
  const std::u16string copies = NewLibrary(u"copies.qxl");
  ShowLibraryEntries(u"shared.qxl");
  SelectRows({u"j_build", u"p_copy", u"q_orders"});
  engine->Reset();
  CopyOrMoveInto(kCopyMoveTestCopy, copies);
  for (const char16_t* name : {u"j_build.srj", u"p_copy.srp", u"q_orders.srq"})
    EXPECT_TRUE(CopyMoveTestHas(copies, name)) << text::ToUtf8(name) << ": " << CopyMoveTestListed(copies);
  // The engine hears of each under the exported name, the one name the entry was copied by.
  std::vector<std::u16string> exported;
  // The whole list is compared, so an extra call under a second name would fail the test just as a
  // missing one would.
  for (const auto& call : engine->CallsOf("ExportObjects")) exported.push_back(call.text);
  std::sort(exported.begin(), exported.end());
  EXPECT_EQ((std::vector<std::u16string>{copies + u"|j_build.srj", copies + u"|p_copy.srp", copies + u"|q_orders.srq"}),
            exported);
}

TEST_F(PainterCopyMoveTest, AGridletTakesItsExportedSourceAndCompiledEntryWhoseAbsenceAsksNothing) {
  OpenSample();
  const std::u16string copies = NewLibrary(u"copies.qxl");
  // The second copy needs a library of its own: copies.qxl holds d_orders after the first one, and
  // copying there again would bring up the question about replacing it.
  const std::u16string more = NewLibrary(u"more.qxl");
  // A compiled companion beside the Gridlet's entries.
  CopyEntryAs(Shared(), u"d_orders.gto", Shared(), u"d_orders.bin");
  ShowLibraryEntries(u"shared.qxl");
  SelectRows({u"d_orders"});
  CopyOrMoveInto(kCopyMoveTestCopy, copies);
  // The complete contents are compared, which shows that the three entries arrived and that
  // nothing else came with them.
  EXPECT_EQ((std::vector<std::u16string>{u"d_orders.bin", u"d_orders.gto", u"d_orders.srd"}), LibraryEntryNames(copies));

  // Without its compiled entry it still counts as copied: no question.
  DeleteEntry(Shared(), u"d_orders.bin");
  SelectRows({u"d_orders"});
  CopyOrMoveInto(kCopyMoveTestCopy, more);
  EXPECT_EQ((std::vector<std::u16string>{u"d_orders.gto", u"d_orders.srd"}), LibraryEntryNames(more));
}

TEST_F(PainterCopyMoveTest, AGridletMovedWithoutItsExportedSourceIsReportedYetCountsAndTheEngineHearsOfIt) {
  OpenSample();
  fakeengine::FakeEngine engine(m_context);
  const std::u16string moved = NewLibrary(u"moved.qxl");
  // The exported source is removed before the list is shown. The move then finds d_orders.gto but
  // not d_orders.srd: it reports one failure, and the object is still treated as moved, with one
  // export and one removal told to the engine.
  DeleteEntry(Shared(), u"d_orders.srd");
  ShowLibraryEntries(u"shared.qxl");
  SelectRows({u"d_orders"});
  engine->Reset();
  {
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"Move of library entry failed.", IDYES);
    CopyOrMoveInto(kCopyMoveTestMove, moved, guard);
  }
  EXPECT_TRUE(CopyMoveTestHas(moved, u"d_orders.gto"));
  EXPECT_FALSE(CopyMoveTestHas(Shared(), u"d_orders.gto"));
  auto exported = engine->CallsOf("ExportObjects");
  ASSERT_EQ(1u, exported.size());
  EXPECT_EQ(moved + u"|d_orders.gto", exported[0].text);
  auto removed = engine->CallsOf("DeleteObjectSource");
  ASSERT_EQ(1u, removed.size());
  EXPECT_EQ(Shared() + u"|d_orders.gto", removed[0].text);
  EXPECT_LT(automation::FindListRow(ListControl(), u"d_orders"), 0) << "the list was refreshed";
}

// The destination is the sample's target file, app.qxt. A move is used because it would also take
// entries away from the source, so an unchanged list of names shows that neither half of the
// command began.
TEST_F(PainterCopyMoveTest, ADestinationThatIsNoLibraryIsRefusedBeforeAnyEntryIsTouched) {
  OpenSample();
  fakeengine::FakeEngine engine(m_context);
  ShowLibraryEntries(u"app.qxl");
  SelectRows({u"f_total"});
  const auto before = LibraryEntryNames(App());
  engine->Reset();
  {
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"The target file is not a valid Orvanta library.", IDOK);
    CopyOrMoveInto(kCopyMoveTestMove, Path(u"sample\\app.qxt"), guard);
  }
  EXPECT_EQ(before, LibraryEntryNames(App()));
  EXPECT_EQ(0, engine->CountOf("ExportObjects"));
}

TEST_F(PainterCopyMoveTest, AnEntryTheDestinationHoldsIsReplacedOnlyAfterTheQuestionWithBothDates) {
  OpenSample();
  fakeengine::FakeEngine engine(m_context);
  const std::u16string copies = NewLibrary(u"copies.qxl");
  CopyEntryAs(App(), u"f_total.fun", copies, u"f_total.fun");
  CopyEntryAs(App(), u"f_total.srf", copies, u"f_total.srf");
  std::u16string existing, incoming;
  {
    // Both times are read through separate read-only handles, which are closed again before the
    // painter runs its command. They are read up front because the expected question is put
    // together from them.
    HLIBRARY destination = ShrLibraryOpen(nullptr, copies.c_str(), SHR_LIBRARY_READ, 0);
    HLIBRARY source = ShrLibraryOpen(nullptr, App().c_str(), SHR_LIBRARY_READ, 0);
    existing = CopyMoveModifiedText(destination, u"f_total.fun");
    incoming = CopyMoveModifiedText(source, u"f_total.fun");
    ShrLibraryClose(source);
    ShrLibraryClose(destination);
  }
  // With an empty time the expected text would still match a question that shows no date, so the
  // test stops here in that case.
  ASSERT_FALSE(existing.empty());
  ShowLibraryEntries(u"app.qxl");

  struct Case {
    WORD command;
    const char16_t* caption;
    int answer;
    int exports;
  };
  // The two refusals come first because they leave both libraries as they were. The accepted copy
  // replaces the entry and may change its time, so it comes last: the expected dates were read
  // just once, before the loop.
  for (const Case& c : {Case{kCopyMoveTestCopy, u"Copy Library Entry", IDNO, 0},
                        Case{kCopyMoveTestMove, u"Move Library Entry", IDNO, 0},
                        Case{kCopyMoveTestCopy, u"Copy Library Entry", IDYES, 1}}) {
    SCOPED_TRACE(text::ToUtf8(c.caption) + (c.answer == IDYES ? " yes" : " no"));
    SelectRows({u"f_total"});
    engine->Reset();
    std::u16string asked;
    {
      testkit::AutomationGuard guard;
      // The handler is chosen by a part of the text, and the full text is kept for the comparison
      // below. If no such question appears, the kept text stays empty and that comparison fails.
      guard.On(automation::ModalKind::MessageBox, u"already contains an object called f_total",
               [&](const automation::Modal& box) {
        asked = box.text;
        EXPECT_EQ(c.caption, box.caption);
        EXPECT_TRUE(automation::Click(GetDlgItem(box.window, c.answer)));
      });
      CopyOrMoveInto(c.command, copies, guard);
    }
    EXPECT_EQ(u"The library " + copies + u" already contains an object called f_total.\n\nWould you like to replace "
                  u"the existing f_total\n\tlast modified on " + existing + u"\n\nwith this one?\n\tlast modified on " +
                  incoming,
              asked);
    EXPECT_TRUE(CopyMoveTestHas(App(), u"f_total.fun")) << "a move that was declined leaves the entry";
    EXPECT_EQ(c.exports, engine->CountOf("ExportObjects"));
  }
}

TEST_F(PainterCopyMoveTest, TheCurrentApplicationIsNotMovedAndNoStopsTheRest) {
  OpenSample();
  const std::u16string moved = NewLibrary(u"moved.qxl");
  ShowLibraryEntries(u"app.qxl");
  struct Case {
    int answer;
    const char16_t* other;
    const char16_t* entry;
  };
  // Each case pairs the application with a different object, because the one in the first case may
  // already have been moved if it came before the application in the walk.
  for (const Case& c : {Case{IDNO, u"s_order", u"s_order.str"}, Case{IDYES, u"f_total", u"f_total.fun"}}) {
    SCOPED_TRACE(c.answer);
    SelectRows({u"orvdemo", c.other});
    // The order is taken before the command, while the selection still stands; the move may remove
    // rows from the list.
    const auto order = ListSelectionOrder();
    {
      testkit::AutomationGuard guard;
      guard.OnMessageBox(u"Move of library entry failed. The current application\ncannot be moved. Continue?", c.answer);
      CopyOrMoveInto(kCopyMoveTestMove, moved, guard);
    }
    EXPECT_TRUE(CopyMoveTestHas(App(), u"orvdemo.apl"));
    EXPECT_FALSE(CopyMoveTestHas(moved, u"orvdemo.apl"));
    // The walk follows the browser's selection: what comes after the application waits for the answer.
    const bool before = std::find(order.begin(), order.end(), c.other) < std::find(order.begin(), order.end(), u"orvdemo");
    // Yes lets the other object go in either order. With No it depends: for the order s_order,
    // orvdemo the object has already been moved when the box appears, and for orvdemo, s_order it
    // stays behind.
    EXPECT_EQ(c.answer == IDYES || before, CopyMoveTestHas(moved, c.entry)) << CopyMoveTestListed(moved);
  }
}

TEST_F(PainterCopyMoveTest, SourceControlStatusDecidesWhatMayBeCopiedOrMoved) {
  OpenSample();
  fakes::Scc().workspaceHasClient = true;
  ShowLibraryEntries(u"app.qxl");
  constexpr LONG kControlled = 0x1001;
  struct Case {
    const char* name;
    LONG status;
    WORD command;
    std::vector<std::u16string> rows;
    bool ownLibrary;
    const char16_t* refusal;  // null: none
    int answer;
    int refusals;
    std::vector<std::u16string> arrived;
  };
  // The order of the cases matters, as they share app.qxl. f_total leaves it in the first case;
  // s_order is copied in the second and leaves in the third. m_orders and w_orders are refused and
  // stay, so w_orders is still there for the last copy. The statuses 0x41 and 0x1001 both have the
  // lowest bit set, yet a move passes with the first and is refused with the second.
  const Case cases[] = {
      {"not controlled, moved", -1, kCopyMoveTestMove, {u"f_total"}, false, nullptr, 0, 0, {u"f_total.fun"}},
      {"status 0, copied", 0, kCopyMoveTestCopy, {u"s_order"}, false, nullptr, 0, 0, {u"s_order.str"}},
      {"bit 0x40, moved", 0x41, kCopyMoveTestMove, {u"s_order"}, false, nullptr, 0, 0, {u"s_order.str"}},
      {"controlled, a move is refused; Yes goes on", kControlled, kCopyMoveTestMove, {u"m_orders", u"w_orders"},
       false, u" in source library is under source control. It cannot be moved.", IDYES, 2, {}},
      {"controlled, a move is refused; No stops", kControlled, kCopyMoveTestMove, {u"m_orders", u"w_orders"}, false,
       u" in source library is under source control. It cannot be moved.", IDNO, 1, {}},
      {"controlled, a copy beside itself is refused", kControlled, kCopyMoveTestCopy, {u"w_orders"}, true,
       u" is under source control. It cannot be copied to a QXL in the same directory", IDYES, 1, {}},
      {"controlled, a copy elsewhere goes", kControlled, kCopyMoveTestCopy, {u"w_orders"}, false, nullptr, 0, 0,
       {u"w_orders.win"}},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The index advances just when a new library is made. The seven cases therefore use row0.qxl
    // to row5.qxl, and the one that copies into app.qxl itself takes no number.
    const std::u16string destination =
        c.ownLibrary ? App() : NewLibrary(u"row" + text::FromUtf8(std::to_string(index++)) + u".qxl");
    const auto sourceBefore = LibraryEntryNames(App());
    fakes::Scc().status = c.status;
    SelectRows(c.rows);
    const auto order = ListSelectionOrder();
    int refused = 0;
    {
      testkit::AutomationGuard guard;
      // One handler is registered for each expected box, and the counter shows how many were
      // really used: two when Yes goes on to the second object, one when No ends the walk.
      for (int i = 0; i < c.refusals; ++i)
        guard.On(automation::ModalKind::MessageBox, c.refusal, [&](const automation::Modal& box) {
          ++refused;
          WCHAR title[512] = {};
          GetWindowTextW(m_host->Frame(), title, 512);
          EXPECT_EQ(std::u16string(title), box.caption) << "the IDE frame's title";
          EXPECT_EQ(box.owner, m_host->Frame());
          // The box must begin with the object's name and a blank. The counter was raised first,
          // so box 1 looks at position 0 of the selection order and box 2 at position 1.
          EXPECT_EQ(0u, box.text.find(order[static_cast<size_t>(refused - 1)] + u" ")) << text::ToUtf8(box.text);
          EXPECT_TRUE(automation::Click(GetDlgItem(box.window, c.answer)));
        });
      CopyOrMoveInto(c.command, destination, guard);
    }
    EXPECT_EQ(c.refusals, refused);
    if (c.refusal) {
      EXPECT_EQ(sourceBefore, LibraryEntryNames(App()));
    }
    if (!c.ownLibrary) {
      std::vector<std::u16string> arrived;
      // Leaves out the exported sources, so that a case lists one name per object. From
      // f_total.srf the three characters ".sr" are cut out and the name is dropped; f_total.fun
      // gives ".fu" and is kept. The length check keeps the start position from going below zero.
      for (const auto& name : LibraryEntryNames(destination))
        if (name.size() > 4 && name.compare(name.size() - 4, 3, u".sr") != 0) arrived.push_back(name);
      EXPECT_EQ(c.arrived, arrived);
    }
  }
}

TEST_F(PainterCopyMoveTest, ADroppedEntryGoesIntoTheLibraryOfTheTargetItem) {
  OpenSample();
  fakeengine::FakeEngine engine(m_context);
  ShowLibraryEntries(u"app.qxl");
  CPL_View* view = Painter()->GetListView();
  // The drop target: the library item of another library of the target.
  InterfacePtr<IUB_ProviderItem> target;
  const std::u16string url = u"file://" + Shared() + u"?type=Library";
  ASSERT_EQ(S_OK, UB_CreateLibraryItem(Painter()->Services(), StringObjectPtr(url.c_str()).Get(), 0,
                                       IID_IUB_ProviderItem, reinterpret_cast<void**>(target.Out())));
  struct Case {
    const char16_t* row;
    bool move;
  };
  // Two different objects are used, since shared.qxl holds s_order after the first round. The view
  // is called directly with the target and the dragged item, so no file dialog takes part.
  for (const Case& c : {Case{u"s_order", false}, Case{u"f_total", true}}) {
    SCOPED_TRACE(text::ToUtf8(c.row));
    SelectRows({c.row});
    InterfacePtr<IUB_ProviderItem> entry;
    ASSERT_EQ(S_OK, view->GetFirstSelectedItem(entry.Out()));
    engine->Reset();
    EXPECT_EQ(1, c.move ? view->MoveEntryTo(target.Get(), entry.Get()) : view->CopyEntryTo(target.Get(), entry.Get()));
    // The extension is derived from the move flag, which works because the moved row is f_total
    // and the copied one s_order. A further case needs an extension of its own.
    const std::u16string name = std::u16string(c.row) + (c.move ? u".fun" : u".str");
    EXPECT_TRUE(CopyMoveTestHas(Shared(), name));
    EXPECT_EQ(!c.move, CopyMoveTestHas(App(), name));
    EXPECT_EQ(c.move ? 1 : 0, engine->CountOf("DeleteObjectSource"));
  }
}

}  // namespace
}  // namespace paintertest

// Objects copied and moved with their companion entries, libraries deleted and taken off the list, and the
// library's property page.
#include <automation.h>
#include <qxhost/host.h>
#include <qxhost/workspace_files.h>
#include <qxsys190.h>
#include <qxvm190.h>
#include <win/text.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "entry_test_support.h"
#include "entrydialogs/maintenance/library_maintenance.h"
#include "entrydialogs/painter/painter_record.h"
#include "painter_windows.h"
#include "testkit/automation_guard.h"

namespace {

// Runs the maintenance calls on real library files made for each test and then reads the files
// back, so that results are judged by what is stored and not only by return codes. Message boxes
// and dialogs are answered by guards registered before the call that raises them. The painter
// record carries context, pool and owner window into the calls; notices to the owner are collected
// by m_windows and compared with the notify fields of the record.
class LibraryMaintenanceTest : public entrytest::EntryFixture {
 protected:
  void SetUp() override {
    EntryFixture::SetUp();
    m_painter.context = &m_context;
    m_painter.pool = m_context.pool;
    m_painter.owner = m_windows.Owner();
  }
  void TearDown() override {
    // Only the delete test opens a session here; the others may leave the pointer null.
    if (m_context.vm) ShrHeapFree(m_context.pool, m_context.vm);
    EntryFixture::TearDown();
  }

  std::vector<std::u16string> Entries(const std::u16string& library) { return entrytest::EntryNames(library); }

  paintertest::PainterWindows m_windows;
  PainterRecord m_painter{};
  // Only its address is used, as the caller argument, which must not be null.
  int m_caller = 0;
};

TEST_F(LibraryMaintenanceTest, CopyAndMoveCarryTheKindsCompanions) {
  struct Case {
    const char* name;
    LONG kind;
    const char16_t* object;
    std::vector<entrytest::EntrySpec> source;
    LONG result;
    std::vector<std::u16string> copied;  // in the target afterwards
  };
  // Result 0 is a full copy, -1 a missing companion, -2 a refused call. A form takes its .srw and
  // .win plus a .srd and .gto for each numbered part; w_other.srw stays behind. A copy that fails
  // midway is not undone: without its .win the form still leaves w_main.srw in the target. A
  // pipeline or project ends up with its .pip or .jjj in the target although the source holds only
  // the .srp or .srj.
  const std::vector<Case> kCases = {
      {"form with parts 1 and 2",
       23,
       u"w_main",
       {{u"w_main.srw", u""},
        {u"w_main.win", u""},
        {u"w_main@1.srd", u""},
        {u"w_main@1.gto", u""},
        {u"w_main@2.srd", u""},
        {u"w_main@2.gto", u""},
        {u"w_other.srw", u""}},
       0,
       {u"w_main.srw", u"w_main.win", u"w_main@1.gto", u"w_main@1.srd", u"w_main@2.gto", u"w_main@2.srd"}},
      {"form without its .win", 23, u"w_main", {{u"w_main.srw", u""}}, -1, {u"w_main.srw"}},
      {"report", 25, u"d_rep", {{u"d_rep.srd", u""}, {u"d_rep.gto", u""}}, 0, {u"d_rep.gto", u"d_rep.srd"}},
      {"pipeline", 34, u"p_copy", {{u"p_copy.srp", u""}}, 0, {u"p_copy.pip", u"p_copy.srp"}},
      {"project", 35, u"j_build", {{u"j_build.srj", u""}}, 0, {u"j_build.jjj", u"j_build.srj"}},
      {"a kind without a rule", 16, u"f_new", {{u"f_new.srf", u""}}, -2, {}},
  };
  int round = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The number gives each case its own pair of files, so every target starts empty.
    ++round;
    std::u16string source = MakeLibrary(text::Format(u"from%d.qxl", round), c.source);
    std::u16string target = MakeLibrary(text::Format(u"to%d.qxl", round), {});
    EXPECT_EQ(c.result, PL_ObjectCopy(&m_context, &m_caller, c.object, source.c_str(), target.c_str(), c.kind));
    EXPECT_EQ(c.copied, Entries(target));
  }
  std::u16string library = MakeLibrary(u"one.qxl", {{u"q_orders.srq", u""}});
  // Clears one pointer argument per round. The entry exists and the other arguments are set, so
  // the -2 can only come from the null one.
  for (int missing = 0; missing < 5; ++missing) {
    SCOPED_TRACE(missing);
    const void* arguments[5] = {&m_context, &m_caller, u"q_orders", library.c_str(), library.c_str()};
    arguments[missing] = nullptr;
    EXPECT_EQ(-2, PL_ObjectCopy(static_cast<IdeContext*>(const_cast<void*>(arguments[0])), const_cast<void*>(arguments[1]),
                                static_cast<LPCWSTR>(arguments[2]), static_cast<LPCWSTR>(arguments[3]),
                                static_cast<LPCWSTR>(arguments[4]), 26));
  }
}

TEST_F(LibraryMaintenanceTest, AMoveEitherFinishesOrLeavesTheObjectWhole) {
  std::u16string source = MakeLibrary(u"from.qxl", {{u"w_main.srw", u""},
                                                   {u"w_main.win", u""},
                                                   {u"w_main@1.srd", u""},
                                                   {u"w_main@1.gto", u""},
                                                   {u"w_main@2.srd", u""}});  // part 2 lacks its object
  std::u16string target = MakeLibrary(u"to.qxl", {});
  // Read back from the library instead of reusing the list above, because Entries gives its own
  // order and not the order of creation.
  std::vector<std::u16string> before = Entries(source);
  // Unlike a copy, a move that fails must be undone: part 2 has a .srd but no .gto, so the entries
  // of w_main must be neither missing from the source nor left over in the target.
  EXPECT_EQ(-1, PL_ObjectMove(&m_context, &m_caller, u"w_main", source.c_str(), target.c_str(), 23));
  EXPECT_EQ(before, Entries(source));
  EXPECT_TRUE(Entries(target).empty());

  HLIBRARY handle = ShrLibraryOpen(m_context.pool, source.c_str(), SHR_LIBRARY_READWRITE, 0);
  // Without the lone .srd there is no part 2 any more, which makes the object complete with part 1
  // alone. The handle is closed before the move opens the same file by its path.
  ASSERT_EQ(0, ShrEntryDelete(handle, u"w_main@2.srd"));
  ShrLibraryClose(handle);
  EXPECT_EQ(0, PL_ObjectMove(&m_context, &m_caller, u"w_main", source.c_str(), target.c_str(), 23));
  EXPECT_TRUE(Entries(source).empty());
  EXPECT_EQ((std::vector<std::u16string>{u"w_main.srw", u"w_main.win", u"w_main@1.gto", u"w_main@1.srd"}),
            Entries(target));
  // Onto itself the object stays.
  EXPECT_EQ(0, PL_ObjectMove(&m_context, &m_caller, u"w_main", target.c_str(), target.c_str(), 23));
  // Copying and then deleting the source would empty the library here, since source and target are
  // one file.
  EXPECT_EQ(4u, Entries(target).size());
}

TEST_F(LibraryMaintenanceTest, AMoveThatCannotFinishLeavesTheTargetsOwnEntries) {
  // The entries have the same names on both sides, so their comments, "moving" and "kept", tell
  // which side an entry came from.
  std::u16string source = MakeLibrary(u"from.qxl", {{u"w_main.srw", u"moving"},
                                                   {u"w_main.win", u"moving"},
                                                   {u"w_main@1.srd", u"moving"}});  // part 1 lacks its object
  std::u16string target = MakeLibrary(u"to.qxl", {{u"w_main.srw", u"kept"}, {u"w_main.win", u"kept"}});
  EXPECT_EQ(-1, PL_ObjectMove(&m_context, &m_caller, u"w_main", source.c_str(), target.c_str(), 23));
  EXPECT_EQ((std::vector<std::u16string>{u"w_main.srw", u"w_main.win"}), Entries(target));
  HLIBRARY handle = ShrLibraryOpen(m_context.pool, target.c_str(), SHR_LIBRARY_READ, 0);
  ASSERT_NE(nullptr, handle);
  // Equal names would not show an overwrite; only the comment proves that the target's own entries
  // were neither replaced nor deleted when the move was taken back.
  for (const char16_t* name : {u"w_main.srw", u"w_main.win"}) {
    ShrEntryInfo info{};
    ASSERT_EQ(0, ShrEntryGetInfo(handle, name, &info));
    EXPECT_EQ(u"kept", std::u16string(info.comment)) << text::ToUtf8(name);
  }
  ShrLibraryClose(handle);
  EXPECT_EQ(3u, Entries(source).size());
}

TEST_F(LibraryMaintenanceTest, DeleteAsksThenDeletesAndTellsThePainter) {
  std::u16string listed = MakeLibrary(u"App.qxl", {});
  std::u16string spare = MakeLibrary(u"Spare.qxl", {});
  const LPCWSTR paths[] = {listed.c_str()};
  LONG error = 0;
  // Only App.qxl is in the session's list, so Spare.qxl is the one that may be deleted.
  m_context.vm = VmOpenSession(nullptr, 0, paths, 1, m_context.pool, 0, nullptr, &error);
  ASSERT_NE(nullptr, m_context.vm);
  m_painter.confirmOnDelete = 1;
  m_painter.notify = 1;
  struct Case {
    const char* name;
    std::u16string path;
    std::u16string message;  // the box shown
    int answer;
    LONG result;
    bool spareStays;
    const char16_t* failure;  // the message that follows, or null
  };
  // The cases share Spare.qxl and must run in this order: "No" needs the file still there, "Yes"
  // deletes it, and "gone already" relies on that deletion. The question shows the path in lower
  // case, so the expected text is lowered too. A refusal, a "No" and a failure all return 0; only
  // a real deletion returns 1.
  const Case kCases[] = {
      {"on the library list", listed, u"Libraries in the current", IDOK, 0, true, nullptr},
      {"No", spare, text::Format(u"Delete library %s?", text::ToLower(spare).c_str()), IDNO, 0, true, nullptr},
      {"Yes", spare, text::Format(u"Delete library %s?", text::ToLower(spare).c_str()), IDYES, 1, false, nullptr},
      {"gone already", spare, u"Delete library", IDYES, 0, false, u"1 - Library does not exist"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testkit::AutomationGuard guard;
    guard.OnMessageBox(c.message, c.answer);
    // The failure text comes in a second box after the question was answered, so it needs its own
    // answer.
    if (c.failure) guard.OnMessageBox(c.failure, IDOK);
    EXPECT_EQ(c.result, PL_LibDelete(&m_painter, c.path.c_str()));
    EXPECT_EQ(c.spareStays, ShrFileExists(spare.c_str()) != FALSE);
    auto commands = m_windows.TakeCommands();
    if (c.result == 1) {
      ASSERT_EQ(1u, commands.size());
      EXPECT_EQ(qxlib::kLibraryNoticeCommand, commands[0].wParam);
      EXPECT_EQ(LPARAM{qxlib::kLibraryDeletedNotice}, commands[0].lParam);
      // The notice carries the path as it was passed in, with its capital S, not the lower-case
      // form of the question.
      EXPECT_EQ(spare, text::View(m_painter.notifyLibraryPath));
      EXPECT_FALSE(ShrFileExists(spare.c_str()));
    } else {
      EXPECT_TRUE(commands.empty());
    }
  }
  EXPECT_TRUE(ShrFileExists(listed.c_str()));

  // A file that is not a library is not deleted for one.
  MakeFile("notes.qxl", "not a library");
  testkit::AutomationGuard guard;
  // The name has the right extension, so the refusal has to come from the content. The question is
  // still asked first, and "Delete failed" follows the Yes.
  guard.OnMessageBox(u"Delete library", IDYES).OnMessageBox(u"Delete failed", IDOK);
  EXPECT_EQ(0, PL_LibDelete(&m_painter, Path(u"notes.qxl").c_str()));
  EXPECT_TRUE(ShrFileExists(Path(u"notes.qxl").c_str()));
}

TEST_F(LibraryMaintenanceTest, RemoveTakesTheLibraryOffTheTargetsList) {
  // A removal changes the target file, so this test needs a host with a workspace and a target on
  // disk instead of the fixture's plain context.
  auto host = qxhost::IdeHost::Create({kContextWorkspace});
  ASSERT_TRUE(host);
  std::filesystem::create_directories(HostPath() / "work");
  std::u16string app = MakeLibrary(u"app.qxl", {});
  std::u16string common = MakeLibrary(u"common.qxl", {});
  std::u16string target = Path(u"work\\app.qxt");
  ASSERT_TRUE(qxhost::WriteTargetFile({target, u"app", app, {app, common}}));
  ASSERT_TRUE(qxhost::WriteWorkspaceFile({Path(u"work\\demo.qxw"), {target}, {}}));
  ASSERT_EQ(u"", host->OpenWorkspace(Path(u"work\\demo.qxw")));
  m_painter.context = qxlib::FirstWorkspaceTarget(host->Context());
  ASSERT_NE(nullptr, m_painter.context);
  // Reads the target file anew on each call, so it shows what was stored and not what the host
  // holds in memory.
  auto listed = [&] {
    qxhost::TargetDefinition read;
    EXPECT_EQ(u"", qxhost::ReadTargetFile(target, read));
    return read.libraries;
  };
  {
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"Cannot Remove Main Library", IDOK);
    // The upper-case path shows that the main library is recognised whatever the case of its
    // letters.
    PL_LibRemove(&m_painter, text::ToUpper(app).c_str());
  }
  {
    testkit::AutomationGuard guard;
    guard.OnMessageBox(text::Format(u"Remove library %s?", text::ToLower(common).c_str()), IDNO);
    PL_LibRemove(&m_painter, common.c_str());
  }
  // Neither the refusal for the main library nor the "No" may have touched the file.
  EXPECT_EQ((std::vector<std::u16string>{app, common}), listed());
  {
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"Remove library", IDYES);
    PL_LibRemove(&m_painter, common.c_str());
  }
  EXPECT_EQ(std::vector<std::u16string>{app}, listed());
  // The host and its context end with this test while the painter is a member that outlives it, so
  // the painter is pointed back at the fixture's context.
  m_painter.context = &m_context;
}

TEST_F(LibraryMaintenanceTest, PropertyPageShowsAndStoresTheComment) {
  std::u16string library = MakeLibrary(u"App.qxl", {});
  // The painter's strings come from the context's pool, which the record shares.
  m_painter.libraryPath = ShrHeapStrDup(m_context.pool, library.c_str(), 0);
  m_painter.dateFormat = ShrHeapStrDup(m_context.pool, u"yyyy-mm-dd", 0);
  qxsys::TakeIdeEvents();
  testkit::AutomationGuard guard;
  guard.OnDialog(u"Properties", [&](const automation::Modal& modal) {
    EXPECT_EQ(text::ToLower(library), entrytest::ControlText(modal.window, qxlib::kLibraryPropertyName));
    EXPECT_EQ(u"test library", entrytest::ControlText(modal.window, qxlib::kLibraryPropertyComment));
    // A date as yyyy-mm-dd has 4+1+2+1+2 = 10 characters. Only the length is checked, as the day
    // depends on when the test runs.
    EXPECT_EQ(10u, entrytest::ControlText(modal.window, qxlib::kLibraryPropertyCreated).size());
    EXPECT_TRUE(automation::ReplaceText(automation::FindControl(modal.window, qxlib::kLibraryPropertyComment),
                                        u"the orders"));
    EXPECT_TRUE(automation::ClickButton(modal.window, u"OK"));
  });
  PL_LibPropSheet(&m_painter);
  // A fresh handle, opened after the sheet has closed, shows that the comment reached the file.
  HLIBRARY handle = ShrLibraryOpen(m_context.pool, library.c_str(), SHR_LIBRARY_READ, 0);
  ShrLibraryInfo info{};
  ASSERT_EQ(0, ShrLibraryGetInfo(handle, &info));
  EXPECT_EQ(std::u16string(u"the orders"), text::View(info.comment));
  ShrLibraryClose(handle);
  auto commands = m_windows.TakeCommands();
  ASSERT_EQ(1u, commands.size());
  EXPECT_EQ(LPARAM{qxlib::kLibraryPropertiesNotice}, commands[0].lParam);
  // The owner is told of the change too, with the new comment left in the record beside the
  // notice.
  EXPECT_EQ(std::u16string(u"the orders"), text::View(m_painter.notifyComment));
}

}  // namespace

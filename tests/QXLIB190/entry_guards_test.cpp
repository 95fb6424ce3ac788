// The guards before acting on an entry: the library list and membership, whether an entry exists, and the
// check-out questions of overwriting and deleting.
#include <qxdev190.h>
#include <qxsys190/ide_messages.h>
#include <win/text.h>

#include <string>
#include <vector>

#include "entry_test_support.h"
#include "entrydialogs/guards/library_guards.h"
#include "entrydialogs/prototypes/exe_chooser.h"
#include "fakes/scc_fakes.h"
#include "fakes/scc_properties_fakes.h"
#include <qxvm190.h>
#include "testkit/automation_guard.h"
#include <automation.h>
#include <win/dlgs.h>

namespace {

constexpr UINT kOperation = 30079;  // "Library", the operation text of the messages below

// Fixture for the guards. It puts the source control properties fakes back to their start around a
// test, answers message boxes and file dialogs through m_guard, and can open a session whose
// library list the guards then consult.
class EntryGuardTest : public entrytest::EntryFixture {
 protected:
  void SetUp() override {
    EntryFixture::SetUp();
    // The fakes are state shared by the tests of the process. Without this, a user id set by one
    // test would still be the current user in the next.
    fakes::ResetSccPropertiesFakes();
    m_guard = std::make_unique<testkit::AutomationGuard>();
  }
  void TearDown() override {
    m_guard.reset();
    // The session was opened on m_context.pool and is given back to it before the base fixture is
    // torn down. Tests that never call OpenSession have nothing to free.
    if (m_context.vm) ShrHeapFree(m_context.pool, m_context.vm);
    fakes::ResetSccPropertiesFakes();
    EntryFixture::TearDown();
  }
  // Opens a session with the given libraries, in that order, and leaves it in m_context.vm for
  // TearDown to free. A failed ASSERT in here ends only this helper, not the test that called it.
  void OpenSession(std::vector<std::u16string> libraries) {
    // These pointers borrow the strings of the libraries parameter, which lives until the function
    // returns.
    std::vector<LPCWSTR> paths;
    for (const auto& library : libraries) paths.push_back(library.c_str());
    LONG error = 0;
    m_context.vm = VmOpenSession(nullptr, 0, paths.data(), static_cast<LONG>(paths.size()), m_context.pool, 0,
                                 nullptr, &error);
    ASSERT_NE(nullptr, m_context.vm);
  }
  std::unique_ptr<testkit::AutomationGuard> m_guard;
};

// Runs PL_UtilCheckOverwrite through a table of check-out states. A case without a message must
// let the action go on with result 1 and state 0. A case with one must show exactly one box, and
// its state tells the reason: -22 for an entry not checked out, -20 for one that is checked out.
TEST_F(EntryGuardTest, OverwriteAndDeleteAreGuardedByTheCheckOutState) {
  struct Case {
    const char* name;
    bool client;
    // The source control status the fake reports. As the case names show, 0x1 is under control but
    // not checked out, 0x5 is checked out by another, 0x1001 is checked out by the current user
    // and 0 is not controlled.
    LONG status;
    // With 1 the box asks "Continue?" and the button pressed is the result. With 0 it only warns:
    // the user presses OK, yet the result is IDNO, so the caller must stop.
    LONG ask;
    // This matters for overwriting: an entry with status 0x1 passes silently when it is 0.
    // Deleting the same entry still asks with 0 here.
    LONG requireCheckOut;
    LONG deleteFlag;
    const char16_t* user;     // checked out by
    const char16_t* message;  // null: no message
    int button;
    LONG result;
    LONG state;
  };
  const Case cases[] = {
      {"overwrite, not checked out, required", true, 0x1, 1, 1, 0, u"",
       u"Library failed. Entry is not checked out and therefore cannot be overwritten. Continue?", IDYES, IDYES, -22},
      {"overwrite, not checked out, required, No", true, 0x1, 1, 1, 0, u"",
       u"Library failed. Entry is not checked out and therefore cannot be overwritten. Continue?", IDNO, IDNO, -22},
      {"overwrite, not checked out, warning", true, 0x1, 0, 1, 0, u"",
       u"Library failed. Entry is not checked out and therefore cannot be overwritten.", IDOK, IDNO, -22},
      {"overwrite, not checked out, not required", true, 0x1, 1, 0, 0, u"", nullptr, 0, 1, 0},
      {"overwrite, checked out by another", true, 0x5, 1, 1, 0, u"bob", nullptr, 0, 1, 0},
      {"delete, checked out by me", true, 0x1001, 1, 0, 1, u"ANN",
       u"Library failed. Entry is checked out by user 'ANN', but cannot be deleted. Continue?", IDNO, IDNO, -20},
      {"delete, checked out by another", true, 0x5, 1, 0, 1, u"bob",
       u"Library failed. Entry is checked out by user 'bob', but cannot be overwritten. Continue?", IDYES, IDYES, -20},
      {"delete, checked out by another, warning", true, 0x5, 0, 0, 1, u"bob",
       u"Library failed. Entry is checked out by user 'bob'.", IDOK, IDNO, -20},
      {"delete, checked out by me, warning", true, 0x1001, 0, 0, 1, u"ann",
       u"Library failed. Entry is checked out by user 'ann', but cannot be overwritten.", IDOK, IDNO, -20},
      {"delete, not checked out", true, 0x1, 1, 0, 1, u"",
       u"Library failed. Entry is not checked out and therefore cannot be overwritten. Continue?", IDYES, IDYES, -22},
      {"delete, not controlled", true, 0x0, 1, 1, 1, u"", nullptr, 0, 1, 0},
      {"delete, no client", false, 0x5, 1, 1, 1, u"", nullptr, 0, 1, 0},
  };
  fakes::SccProperties().available = true;
  // The current user is "ann", while one case passes "ANN" and still gets the text for the user's
  // own check-out. User names are therefore compared without regard to case.
  fakes::SccProperties().userId = u"ann";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::Scc().workspaceHasClient = c.client;
    fakes::Scc().status = c.status;
    // Cleared for every case, so that the single refresh expected below belongs to this call.
    fakes::Scc().refreshes.clear();
    if (c.message) m_guard->OnMessageBox(c.message, c.button);
    // The guard keeps the boxes of earlier cases, so the check is on the growth of the count and
    // not on the count itself.
    size_t seen = m_guard->Seen().size();
    // A start value that no case expects. It proves that the state is written even when the action
    // is allowed, where it must become 0.
    LONG state = 99;
    EXPECT_EQ(c.result, PL_UtilCheckOverwrite(&m_context, nullptr, kOperation, c.user, u"d_emp.gto", u"T:\\app.qxl",
                                              c.ask, c.requireCheckOut, c.deleteFlag, &state));
    EXPECT_EQ(c.state, state);
    EXPECT_EQ(seen + (c.message ? 1 : 0), m_guard->Seen().size());
    // The entry is asked about by its source file.
    if (c.client) {
      // The call names d_emp.gto, but the status must be asked once and for d_emp.srd. Without a
      // client the number of refreshes is left unchecked.
      ASSERT_EQ(1u, fakes::Scc().refreshes.size());
      EXPECT_EQ(u"d_emp.srd", fakes::Scc().refreshes[0].objectName);
    }
  }
}

// The properties are not available after the reset in SetUp, so the current user is the empty
// string. The status is 0x1001 in both calls; only the user passed differs. An empty one matches
// and gets the "cannot be deleted" text, while "ann" counts as somebody else and gets "cannot be
// overwritten".
TEST_F(EntryGuardTest, WithoutPropertiesOnlyAnEmptyUserIsTheCurrentOne) {
  fakes::Scc().workspaceHasClient = true;
  fakes::Scc().status = 0x1001;
  m_guard->OnMessageBox(u"Library failed. Entry is checked out by user '', but cannot be deleted. Continue?", IDYES);
  LONG state = 0;
  EXPECT_EQ(IDYES, PL_UtilCheckOverwrite(&m_context, nullptr, kOperation, u"", u"w_main.win", u"T:\\app.qxl", 1, 0, 1,
                                         &state));
  m_guard->OnMessageBox(u"Library failed. Entry is checked out by user 'ann', but cannot be overwritten. Continue?",
                        IDNO);
  EXPECT_EQ(IDNO, PL_UtilCheckOverwrite(&m_context, nullptr, kOperation, u"ann", u"w_main.win", u"T:\\app.qxl", 1, 0, 1,
                                        &state));
}

TEST_F(EntryGuardTest, TheCurrentUserIsCutTo64Characters) {
  WCHAR user[kUserChars + 8];
  // Filled with a visible character so that a missing terminator would show up in the comparison.
  // Without properties the result must be an empty string, not an untouched buffer.
  std::fill(std::begin(user), std::end(user), u'?');
  PL_SccGetCurrentUser(m_services, &m_context, user);
  EXPECT_EQ(u"", std::u16string(user));

  fakes::SccProperties().available = true;
  // 70 characters go in and 64 must come out, followed by the terminator.
  fakes::SccProperties().userId = std::u16string(70, u'u');
  PL_SccGetCurrentUser(m_services, &m_context, user);
  EXPECT_EQ(std::u16string(64, u'u'), std::u16string(user));
  // Without services the user is empty again, although the properties are still available and the
  // buffer still holds the 64 characters of the call before.
  PL_SccGetCurrentUser(nullptr, &m_context, user);
  EXPECT_EQ(u"", std::u16string(user));
}

TEST_F(EntryGuardTest, TheLibraryListAndItsMembers) {
  std::u16string app = MakeLibrary(u"app.qxl", {});
  std::u16string common = MakeLibrary(u"common.qxl", {});
  OpenSession({app, common});

  LPWSTR list = PL_UtilGetLibraryList(&m_context);
  ASSERT_NE(nullptr, list);
  EXPECT_NE(std::u16string::npos, std::u16string(list).find(common));
  // The list is allocated from the context's pool and belongs to the caller, who has to free it
  // there.
  ShrHeapFree(m_context.pool, list);

  EXPECT_EQ(1, PL_UtilLibraryListContains(&m_context, app.c_str()));
  EXPECT_EQ(1, PL_UtilLibraryListContains(&m_context, text::ToUpper(common).c_str()));
  EXPECT_EQ(0, PL_UtilLibraryListContains(&m_context, Path(u"other.qxl").c_str()));
  // The whole path has to match. "app" is only the beginning of a listed path and does not count
  // as a member.
  EXPECT_EQ(0, PL_UtilLibraryListContains(&m_context, Path(u"app").c_str()));

  // In the Gridlet project mode membership needs the project, which this IDE does not have.
  m_context.ContextFlags = kContextWorkspace | kContextGridletProject;
  // The session still lists app.qxl, as the checks above showed. Only the context flags have
  // changed, and they alone turn the answer to 0.
  EXPECT_EQ(0, PL_UtilLibraryListContains(&m_context, app.c_str()));

  // The reduced modes have no targets: the list is the current library.
  m_context.ContextFlags = kContextReducedA;
  ASSERT_EQ(1, DevSetObjectLibrary(&m_context, common.c_str()));
  list = PL_UtilGetLibraryList(&m_context);
  ASSERT_NE(nullptr, list);
  // The list equals the one path exactly, with no separator after it. app.qxl stays in the open
  // session but is no longer a member in this mode.
  EXPECT_EQ(common, std::u16string(list));
  ShrHeapFree(m_context.pool, list);
  EXPECT_EQ(0, PL_UtilLibraryListContains(&m_context, app.c_str()));
}

TEST_F(EntryGuardTest, AnEntryExistsOnlyInALibraryThatOpens) {
  std::u16string library = MakeLibrary(u"app.qxl", {{u"w_main.win", u""}});
  // PL_EntryExists is called with a painter and not with a context. For this test a struct holding
  // nothing but the context pointer is enough.
  struct Painter {
    IdeContext* context;
  } painter{&m_context};
  EXPECT_EQ(1, PL_EntryExists(&painter, library.c_str(), u"w_main.win"));
  EXPECT_EQ(1, PL_EntryExists(&painter, library.c_str(), u"W_MAIN.WIN"));
  // The extension is part of the entry's name: the library holds w_main.win, so w_main.srw is not
  // found.
  EXPECT_EQ(0, PL_EntryExists(&painter, library.c_str(), u"w_main.srw"));
  EXPECT_EQ(0, PL_EntryExists(&painter, Path(u"missing.qxl").c_str(), u"w_main.win"));
  // A file that is there but is not a library gives 0, just like a missing file. Callers cannot
  // tell a library that fails to open from an entry that is absent.
  MakeFile("notalibrary.qxl", "plain text");
  EXPECT_EQ(0, PL_EntryExists(&painter, Path(u"notalibrary.qxl").c_str(), u"w_main.win"));
}

TEST_F(EntryGuardTest, TheNotInListMessageNamesTheLibrary) {
  // The owner exists for its title. The box that is recorded must carry "Save Window", so the
  // message takes its caption from the owner window.
  HWND owner = CreateWindowExW(0, u"static", u"Save Window", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
  m_guard->OnMessageBox(u"T:\\x.qxl is not in your current library list.", IDOK);
  PL_UtilNotInLibListMsg(owner, u"T:\\x.qxl", nullptr);
  ASSERT_EQ(1u, m_guard->Seen().size());
  EXPECT_NE(std::string::npos, m_guard->Seen()[0].find("Save Window"));
  DestroyWindow(owner);
}

TEST_F(EntryGuardTest, TheLibraryListFillsAListBox) {
  std::u16string app = MakeLibrary(u"app.qxl", {});
  std::u16string common = MakeLibrary(u"common.qxl", {});
  OpenSession({app, common});
  HWND dialog = CreateWindowExW(0, u"static", u"", WS_OVERLAPPED, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
  // The list box is 5 pixels wide so that a path is sure to be wider, and the horizontal extent
  // must then have been set beyond 5. It has no LBS_SORT, so the rows keep the order in which they
  // were added, which is the order of the session.
  HWND list = CreateWindowExW(0, u"listbox", u"", WS_CHILD, 0, 0, 5, 50, dialog,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(10070)), nullptr, nullptr);
  PL_UtilFillLibraryList(&m_context, dialog, 10070);
  std::vector<std::u16string> lines = testkit::ListBoxLines(list);
  // The list may hold more rows than the two opened here. Only the first two are fixed.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(app, lines[0]);
  EXPECT_EQ(common, lines[1]);
  EXPECT_GT(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0), 5);
  // Destroying the parent also destroys the list box.
  DestroyWindow(dialog);
}

TEST_F(EntryGuardTest, ALibraryIsInTheMachinesListByItsNormalPath) {
  std::u16string app = MakeLibrary(u"app.qxl", {});
  EXPECT_EQ(0, PL_UtilIsLibraryInList(&m_context, app.c_str())) << "no session, no list";
  OpenSession({app});
  // The current folder belongs to the whole process. It is kept here and put back at the end, so
  // that later tests do not resolve relative paths against this test's folder.
  WCHAR previous[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryW(Path(u"").c_str()));
  struct Case {
    std::u16string path;
    LONG found;
  };
  // The path is brought to its normal form before it is compared. "sub/../APP.QXL" needs its
  // slashes turned, "sub\.." removed and case ignored before it equals the path of app.qxl. The
  // test makes no folder named sub, so ".." is resolved in the text and not on the disk.
  const Case cases[] = {
      {app, 1},
      {text::ToUpper(app), 1},
      {u"app.qxl", 1},  // made absolute against the current folder
      {Path(u"sub\\..\\app.qxl"), 1},
      {Path(u"sub/../APP.QXL"), 1},
      {Path(u"sub\\other.qxl"), 0},
      {u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.path));
    EXPECT_EQ(c.found, PL_UtilIsLibraryInList(&m_context, c.path.c_str()));
  }
  SetCurrentDirectoryW(previous);
}

TEST_F(EntryGuardTest, LibraryTextsJoinIntoOneWidePath) {
  LPWSTR joined = nullptr;
  // The directory has no backslash at its end, so the join supplies the one between the two parts.
  // The result comes from the pool and is freed by the caller.
  PL_UtilLibTextToWide(m_context.pool, "T:\\libs", "app.qxl", &joined);
  ASSERT_NE(nullptr, joined);
  EXPECT_EQ(std::u16string(u"T:\\libs\\app.qxl"), joined);
  ShrHeapFree(m_context.pool, joined);

  // A marker that is never dereferenced. It shows that the out parameter is not written at all
  // when the directory is null, not even with null, so a caller must initialize it.
  LPWSTR untouched = reinterpret_cast<LPWSTR>(1);
  PL_UtilLibTextToWide(m_context.pool, nullptr, "app.qxl", &untouched);
  EXPECT_EQ(reinterpret_cast<LPWSTR>(1), untouched) << "without a directory nothing happens";

  LPWSTR accented = nullptr;
  // The narrow bytes 0xE9 and 0xFC are é and ü in the Western European code page 1252. The
  // expected text holds only where the process's code page maps them that way.
  PL_UtilLibTextToWide(m_context.pool, "T:\\caf\xe9", "m\xfcller.qxl", &accented);
  ASSERT_NE(nullptr, accented);
  EXPECT_EQ(std::u16string(u"T:\\caf\u00e9\\m\u00fcller.qxl"), accented) << "the process's code page";
  ShrHeapFree(m_context.pool, accented);
}

// The chooser opens on the drive alone, its Help shows topic 91, and Cancel gives no path.
TEST_F(EntryGuardTest, TheExecutableChooserStartsOnADriveAndOffersHelp) {
  // Throws away events left by earlier calls, so that the help events counted below come from this
  // dialog.
  qxsys::TakeIdeEvents();
  std::u16string folder;
  // Starts as "?" so that the empty name expected below proves that the handler ran and read an
  // empty edit.
  std::u16string name = u"?";
  // The handler runs while PL_UtilGetExeFile is still waiting in its modal dialog, so it can fill
  // the local variables by reference. Help has to be pressed before Cancel, which closes the
  // dialog.
  m_guard->On(automation::ModalKind::FileDialog, u"Select Executable File", [&](const automation::Modal& dialog) {
    folder = automation::FileDialogFolder(dialog.window);
    WCHAR typed[MAX_PATH] = {};
    GetDlgItemTextW(dialog.window, edt1, typed, MAX_PATH);
    name = typed;
    automation::Click(automation::FindControl(dialog.window, pshHelp));
    automation::ClickButton(dialog.window, u"Cancel");
  });
  EXPECT_EQ(nullptr, PL_UtilGetExeFile(&m_context, nullptr, u"T:"));
  // Only the drive is compared, because the folder shown may go on after "T:".
  EXPECT_EQ(u"T:", folder.substr(0, 2));
  EXPECT_EQ(u"", name);
  int helps = 0;
  // Other events may have been recorded too. Only the help calls are counted, and there must be
  // exactly one.
  for (const qxsys::IdeEvent& event : qxsys::TakeIdeEvents())
    if (event.call == "SysShowDialogHelp") {
      ++helps;
      EXPECT_EQ(kExeChooserHelpTopic, event.message);
    }
  EXPECT_EQ(1, helps);
}

TEST_F(EntryGuardTest, TheExecutableChooserGivesAPoolCopyOfTheChosenFile) {
  MakeFile("build/app.exe", "x");
  m_guard->OnFileDialog(u"Select Executable File", {u"app.exe"});
  // build\old.exe is not created here; its folder is what counts. The handler picks the bare name
  // app.exe, and the result lies in build, so the dialog must have opened there.
  LPWSTR chosen = PL_UtilGetExeFile(&m_context, nullptr, Path(u"build\\old.exe").c_str());
  ASSERT_NE(nullptr, chosen);
  EXPECT_EQ(Path(u"build\\app.exe"), std::u16string(chosen));
  ShrHeapFree(m_context.pool, chosen);
}

}  // namespace

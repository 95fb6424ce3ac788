// provider_calls_test.cpp - the provider calls outside the ordinary operations: differences of one file,
// the project's file list, text out, and deleting local files; the status letters.
#include <automation.h>
#include <qxsys190.h>
#include <win/text.h>

#include <filesystem>

#include "entrydialogs/log/sms_log.h"
#include "testkit/automation_guard.h"
#include "scc_fixture.h"

namespace scctest {
namespace {

// The names come back sorted, so a check doesn't depend on the order in which the provider
// reported the files; the expected names in a case must be sorted as well. A null list gives an
// empty vector.
std::vector<std::u16string> ListedNames(ShrList* list) {
  std::vector<std::u16string> names;
  for (ShrListNode* node = list ? list->first : nullptr; node; node = node->next)
    names.push_back(static_cast<SMS_ListItem*>(node->data)->fileName);
  std::sort(names.begin(), names.end());
  return names;
}

using ProviderCallsTest = SccFixture;

// Mode 1 is the quick comparison, the one case where flags are passed. The provider name is
// compared with regard to case: "MKS Source Integrity" gets 16, while "mks source integrity" gets
// 20 like any other name. Modes 0 and 2 pass 0.
TEST_F(ProviderCallsTest, DiffFlagsFollowTheModeAndTheProviderName) {
  struct Case {
    std::u16string provider;
    LONG mode;
    LONG flags;
  };
  const Case cases[] = {
      {u"MKS Source Integrity", 1, 16}, {u"Other SCC", 1, 20}, {u"Other SCC", 0, 0}, {u"Other SCC", 2, 0},
      {u"mks source integrity", 1, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.provider) + " mode " + std::to_string(c.mode));
    Register(c.provider);
    ASSERT_EQ(0, Connect(c.provider));
    std::u16string file = AliceFile("a.srw", "one\r\n", true);
    // Drops the calls journalled while connecting and adding the file, so that the next take holds
    // the SccDiff line alone.
    TakeJournal();
    EXPECT_EQ(1, SMS_Diff(&m_connection, file.c_str(), 0, c.mode));
    std::vector<std::string> journal = TakeJournal();
    ASSERT_EQ(1u, journal.size());
    EXPECT_EQ("SccDiff\t1\t" + std::to_string(c.flags) + "\t0", journal[0]);
    // The local copy now differs from the controlled text, which turns the result from 1 (same)
    // into 2 (different).
    MakeFile("alice/a.srw", "two\r\n");
    EXPECT_EQ(2, SMS_Diff(&m_connection, file.c_str(), 0, 1));
    // Each case adds a.srw again, so it needs a server without the file from the case before.
    RemakeServer();
  }
}

// Every failure returns -1, but the log depends on the cause. A file that isn't controlled is
// logged in both modes; a missing local file is logged in mode 0 and passed over silently in mode
// 1.
TEST_F(ProviderCallsTest, DiffFailuresAreLoggedByMode) {
  ASSERT_EQ(0, Connect());
  std::u16string loose = AliceFile("loose.srw");
  std::u16string gone = AliceFile("gone.srw", "x\r\n", true);
  // Removed only after it was put under control, so the missing local copy is the one reason for
  // the diff to fail.
  std::filesystem::remove(HostPath() / "alice" / "gone.srw");
  struct Case {
    const char* name;
    std::u16string path;
    LONG mode;
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {
      {"not controlled, visual", loose, 0, {u"SccDiff() failed because object is not under source control."}},
      {"not controlled, quick", loose, 1, {u"SccDiff() failed because object is not under source control."}},
      {"no local file, visual", gone, 0, {u"File does not exist in local project path: " + gone}},
      {"no local file, quick", gone, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pane keeps its lines from case to case, so each case compares just those added after
    // this count.
    size_t before = PaneLines().size();
    EXPECT_EQ(-1, SMS_Diff(&m_connection, c.path.c_str(), 0, c.mode));
    EXPECT_EQ(c.lines, PaneLinesSince(before));
  }
}

TEST_F(ProviderCallsTest, TheWaitBoxFollowsProvidersThatReportOnTheirOwn) {
  struct Case {
    const char* name;
    std::u16string provider;
    std::string inject;
    bool box;
  };
  // A call that comes back at once shows the box; one that took 3000 ms or more does not.
  const Case cases[] = {
      {"PVCS at once", u"PVCS", "", true},
      {"the other provider at once", u"MKS Source Integrity", "", true},
      {"PVCS after 3000 ms", u"PVCS", "SccDiff 1 delay 3000\n", false},
      {"any other provider", u"Other SCC", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Register(c.provider);
    ASSERT_EQ(0, Connect(c.provider));
    std::u16string file = AliceFile("a.srw", "one\r\n", true);
    Inject(c.inject);
    testkit::AutomationGuard guard;
    bool shown = false;
    // A handler is set only where a box is expected; in the other cases shown stays false.
    if (c.box)
      guard.On(automation::ModalKind::MessageBox, u"Click OK when you have finished with the File Differences report.",
               [&](const automation::Modal& modal) {
        shown = modal.caption == u"SCC API - " + c.provider;
        modal.cancel();
      });
    // The result is 1 with or without the box, so cancelling it doesn't change what the diff
    // reports.
    EXPECT_EQ(1, SMS_Diff(&m_connection, file.c_str(), 0, 0));
    EXPECT_EQ(c.box, shown);
    RemakeServer();
  }
}

TEST_F(ProviderCallsTest, DeleteAfterwardsNeedsThePermissionOfTheConnection) {
  for (LONG allowed : {1, 0}) {
    SCOPED_TRACE(allowed);
    ASSERT_EQ(0, Connect(kProvider, 1, allowed));
    std::u16string file = AliceFile("copy.srw", "one\r\n");
    // The read-only attribute must not keep the file from being deleted when the connection allows
    // it.
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
    // The file isn't under control, so the diff itself fails with -1. The deletion asked for by
    // the third argument must still take place, provided the connection permits it.
    EXPECT_EQ(-1, SMS_Diff(&m_connection, file.c_str(), 1, 1));
    EXPECT_EQ(allowed == 0, std::filesystem::exists(HostPath() / "alice" / "copy.srw"));
    std::u16string other = AliceFile("other.srw");
    // The result is 1 for a deleted file and 0 for a refused one, which is why it can be compared
    // with allowed directly.
    EXPECT_EQ(allowed, SMS_DeleteFile(&m_connection, other.c_str()));
    EXPECT_EQ(allowed == 0, std::filesystem::exists(HostPath() / "alice" / "other.srw"));
    SMS_Disconnect(&m_connection);
  }
}

TEST_F(ProviderCallsTest, DeleteFileAndFileErrorsAreReportedExceptAMissingFile) {
  ASSERT_EQ(0, Connect());
  size_t before = PaneLines().size();
  EXPECT_EQ(0, SMS_DeleteFile(&m_connection, Path(u"alice\\none.srw").c_str()));
  EXPECT_EQ(std::vector<std::u16string>{}, PaneLinesSince(before));
  struct Case {
    UINT operation;
    DWORD error;
    std::vector<std::u16string> lines;
  };
  // Error 2 means that the file was not found. That is no failure for a deletion, since the file
  // is gone anyway, but it is one for a write. Error 5, access denied, is reported for a deletion
  // too.
  const Case cases[] = {
      {7027, 2, {u"Operating System Error 2 occurred performing WriteFile."}},
      {7028, 2, {}},
      {7028, 5, {u"Operating System Error 5 occurred performing DeleteFile."}},
  };
  for (const Case& c : cases) {
    before = PaneLines().size();
    // The error code isn't an argument but is read from the thread's last error, so no other call
    // may come between these two lines.
    SetLastError(c.error);
    SMS_ReportFileError(&m_connection, c.operation);
    EXPECT_EQ(c.lines, PaneLinesSince(before)) << c.operation << " " << c.error;
  }
}

TEST_F(ProviderCallsTest, BuildListKeepsFilesDirectlyInsideTheFoldersThatPassTheFilter) {
  ASSERT_EQ(0, Connect());
  std::filesystem::create_directories(HostPath() / "alice" / "p" / "sub");
  for (const char* name : {"p/a.qxl", "p/b.qxt", "p/sub/c.qxl", "p2.qxl", "top.qxt"}) AliceFile(name, "x\r\n", true);
  // One folder is given without a closing separator and one with it, as both forms must work. For
  // the root, p\a.qxl and p\sub\c.qxl are left out because they lie deeper.
  const std::u16string folder = Path(u"alice\\p"), root = Path(u"alice\\");
  InterfacePtr<ICollectionObject> suffixes;
  ASSERT_EQ(S_OK, ShrCollectionCreate(suffixes.Out()));
  InterfacePtr<IStringObject> qxt;
  ShrStringCreate(u".qxt", qxt.Out());
  suffixes->Append(qxt.Get());
  struct Case {
    const char* name;
    std::u16string folder;
    ICollectionObject* filter;
    std::vector<std::u16string> names;
  };
  const Case cases[] = {
      // "p2.qxl" begins with the folder's text but lies beside it.
      {"a folder", folder, nullptr, {Path(u"alice\\p\\a.qxl"), Path(u"alice\\p\\b.qxt")}},
      {"a folder with a filter", folder, suffixes.Get(), {Path(u"alice\\p\\b.qxt")}},
      {"a folder ending in a separator", root, nullptr, {Path(u"alice\\p2.qxl"), Path(u"alice\\top.qxt")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LPCWSTR names[] = {c.folder.c_str()};
    ShrList* list = nullptr;
    // No workspace client: the names are made multibyte here.
    ASSERT_EQ(1, SMS_BuildList(&m_connection, 1, names, kSmsListDirectories, c.filter, &list));
    EXPECT_EQ(c.names, ListedNames(list));
    for (ShrListNode* node = list->first; node; node = node->next)
      EXPECT_EQ(SCC_STATUS_CONTROLLED, static_cast<SMS_ListItem*>(node->data)->status);
    // The caller owns the list and gives it back through the same connection; afterwards no build
    // context may remain on the binding.
    SMS_FreeList(&m_connection, list);
    EXPECT_EQ(nullptr, m_connection.binding->buildListContext);
  }
}

// The command is journalled ahead of the list call itself. Other case or a longer name, as in
// "lodestack" and "Lodestack 2", gives command 0.
TEST_F(ProviderCallsTest, BuildListPassesCommandElevenOnlyToAProviderNamedExactlyLodestack) {
  struct Case {
    std::u16string provider;
    const char* command;
  };
  const Case cases[] = {{u"Lodestack", "11"}, {u"lodestack", "0"}, {u"Lodestack 2", "0"}, {kProvider, "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.provider));
    Register(c.provider);
    ASSERT_EQ(0, Connect(c.provider));
    TakeJournal();
    ShrList* list = nullptr;
    ASSERT_EQ(1, SMS_BuildList(&m_connection, 0, nullptr, 0, nullptr, &list));
    SMS_FreeList(&m_connection, list);
    EXPECT_EQ((std::vector<std::string>{std::string("SccPopulateList\tcommand\t") + c.command,
                                        "SccPopulateList\t0\t0\t0"}),
              TakeJournal());
    SMS_Disconnect(&m_connection);
  }
}

TEST_F(ProviderCallsTest, BuildListWithoutTheListCapabilityOrAfterAFailureGivesNothing) {
  Register(kProvider, {{u"Capabilities", 0x04FF}});
  ASSERT_EQ(0, Connect());
  // A value other than null shows that SMS_BuildList itself clears the pointer when it fails. It
  // is never dereferenced.
  ShrList* list = reinterpret_cast<ShrList*>(1);
  EXPECT_EQ(0, SMS_BuildList(&m_connection, 0, nullptr, 0, nullptr, &list));
  EXPECT_EQ(nullptr, list);
  SMS_Disconnect(&m_connection);
  // Registering again without the reduced capabilities lets the call reach the provider, so the
  // second failure comes from the injected -8.
  Register(kProvider);
  ASSERT_EQ(0, Connect());
  Inject("SccPopulateList 1 -8\n");
  size_t before = PaneLines().size();
  EXPECT_EQ(0, SMS_BuildList(&m_connection, 0, nullptr, 0, nullptr, &list));
  EXPECT_EQ(nullptr, list);
  EXPECT_EQ(std::vector<std::u16string>{u"Nonspecific Error Performing SccPopulateList()"}, PaneLinesSince(before));
}

// SMS_TextOut takes no connection and finds its target through the bound client, so BindClient
// must come first. A kind without a label, such as 7, still writes its line, with nothing between
// the space and the colon.
TEST_F(ProviderCallsTest, TextOutWritesTheProviderNameTheKindAndTheTrimmedTextAndShowsAStatusInTheStatusBar) {
  BindClient();
  struct Case {
    DWORD kind;
    std::u16string line;
    std::vector<std::u16string> statusBar;  // the texts the status bar was given
  };
  const Case cases[] = {
      {1, u"SCC Folder Server Info: listed", {}},   {2, u"SCC Folder Server Warning: listed", {}},
      {3, u"SCC Folder Server Error: listed", {}},  {4, u"SCC Folder Server Status: listed", {u"listed"}},
      {7, u"SCC Folder Server : listed", {}},
  };
  for (const Case& c : cases) {
    size_t before = PaneLines().size();
    qxsys::TakeIdeEvents();
    EXPECT_EQ(SCC_MSG_RTN_OK, SMS_TextOut("  listed \r\n", c.kind));
    EXPECT_EQ(std::vector<std::u16string>{c.line}, PaneLinesSince(before)) << c.kind;
    std::vector<std::u16string> statusBar;
    for (const qxsys::IdeEvent& event : qxsys::TakeIdeEvents()) {
      // Other events may be recorded along the way; only the status bar calls count here.
      if (event.call != "SysShowStatus") continue;
      EXPECT_EQ(7073u, event.message) << c.kind;
      statusBar.push_back(event.text);
    }
    EXPECT_EQ(c.statusBar, statusBar) << c.kind;
  }
  // With no client bound the text is dropped, yet the provider still gets the OK result.
  qxhost::BindSccClient(nullptr);
  size_t before = PaneLines().size();
  EXPECT_EQ(SCC_MSG_RTN_OK, SMS_TextOut("nobody hears this", 1));
  EXPECT_EQ(std::vector<std::u16string>{}, PaneLinesSince(before));
}

// 0x1 alone gives r, but 0x41 gives x, so the added 0x40 outweighs it. Likewise 0x5 gives d, while
// 0x1005 gives a null character. The letters start as question marks to prove that this null is
// really written.
TEST(SccStatusLetters, EachStatusGivesItsLetter) {
  const LONG statuses[] = {-1, 0, 0x41, 0x1, 0x5, 0x1005, 0x1003};
  const WCHAR expected[] = {u'x', u'x', u'x', u'r', u'd', 0, 0};
  WCHAR letters[7] = {u'?', u'?', u'?', u'?', u'?', u'?', u'?'};
  EXPECT_EQ(1, SMS_StatusToChars(7, statuses, letters));
  for (int i = 0; i < 7; ++i) EXPECT_EQ(expected[i], letters[i]) << i;
  // A count of zero succeeds and must leave the output alone.
  WCHAR untouched = u'?';
  EXPECT_EQ(1, SMS_StatusToChars(0, statuses, &untouched));
  EXPECT_EQ(u'?', untouched);
}

}  // namespace
}  // namespace scctest

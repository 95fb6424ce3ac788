// The provider's windows through automation: options reaching the next call, the history's Get, the
// comparison report, the project chooser, the log-in window, the add from the server; none without a parent.
#include <automation.h>

#include "scc_fixture.h"
#include "testkit/automation_guard.h"

namespace scctest {
namespace {

// Gives each test a visible owner window, because the provider shows its windows only when the
// call has a parent. Those windows are modal: a provider call does not return until its window
// closes, so a test registers an OnDialog handler first, then makes the call, and the handler
// reads the controls and clicks a button while the call waits. Results are then checked through
// return codes, local files and status.
class Windows : public SccTest {
 protected:
  void SetUp() override {
    SccTest::SetUp();
    m_parent = CreateWindowExW(0, u"Static", u"Owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                               nullptr, nullptr);
    // A null parent would send the provider down its windowless path, so a failed creation has to
    // stop the test here rather than show up later as a missing dialog.
    ASSERT_NE(nullptr, m_parent);
  }
  void TearDown() override {
    DestroyWindow(m_parent);
    SccTest::TearDown();
  }
  // alice adds a.srw with "one", then checks in "two".
  void TwoVersions() {
    alice = Connect("alice");
    WriteLocal(alice, "a.srw", "one\n");
    ASSERT_EQ(SCC_OK, Add(alice, "a.srw"));
    ASSERT_EQ(SCC_OK, Checkout(alice, "a.srw"));
    WriteLocal(alice, "a.srw", "two\n");
    ASSERT_EQ(SCC_OK, Checkin(alice, "a.srw"));
  }
  static std::u16string EditText(HWND dialog, int index = 0) {
    HWND edit = automation::FindControlByClass(dialog, u"Edit", index);
    // The length excludes the terminating null, so the buffer needs one more character, and the
    // count GetWindowTextW returns trims it again: "two" has length 3, is read into 4 and is cut
    // back to 3.
    std::u16string value(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, u'\0');
    value.resize(static_cast<size_t>(GetWindowTextW(edit, value.data(), static_cast<int>(value.size()))));
    return value;
  }
  HWND m_parent = nullptr;
};

// The chosen version is kept with the context, since the Get helper takes no options. One Get uses
// it up: the first writes 1.1, which makes the status out of date, and the second is back at the
// latest, 1.2.
TEST_F(Windows, OptionsChosenInTheWindowReachTheNextCallOnly) {
  TwoVersions();
  LPCMDOPTS options = nullptr;
  // The probe without options shows nothing and says the command has options.
  EXPECT_EQ(SCC_I_ADV_SUPPORT, SccGetCommandOptions(alice.context, m_parent, SCC_COMMAND_GET, nullptr));
  {
    testkit::AutomationGuard guard;
    guard.OnDialog(u"Get Options", [](const automation::Modal& modal) {
      EXPECT_TRUE(automation::ReplaceText(automation::FindControlByClass(modal.window, u"Edit"), u"1.1"));
      EXPECT_TRUE(automation::ClickButton(modal.window, u"OK"));
    });
    ASSERT_EQ(SCC_OK, SccGetCommandOptions(alice.context, m_parent, SCC_COMMAND_GET, &options));
    EXPECT_NE(nullptr, options);
  }
  EXPECT_EQ(SCC_OK, Get(alice, "a.srw"));
  EXPECT_EQ("one\n", ReadLocal(alice, "a.srw"));
  EXPECT_EQ(SCC_STATUS_CONTROLLED | SCC_STATUS_OUTOFDATE, Status(alice, "a.srw"));
  EXPECT_EQ(SCC_OK, Get(alice, "a.srw"));
  EXPECT_EQ("two\n", ReadLocal(alice, "a.srw"));
  {
    testkit::AutomationGuard guard;
    guard.OnDialog(u"Get Options", [](const automation::Modal& modal) {
      EXPECT_TRUE(automation::ReplaceText(automation::FindControlByClass(modal.window, u"Edit"), u"9.9"));
      EXPECT_TRUE(automation::ClickButton(modal.window, u"OK"));
    });
    // The window accepts a version that does not exist. Only the Get that uses it looks the
    // version up and fails.
    ASSERT_EQ(SCC_OK, SccGetCommandOptions(alice.context, m_parent, SCC_COMMAND_GET, &options));
  }
  EXPECT_EQ(SCC_E_NOSPECIFIEDVERSION, Get(alice, "a.srw"));
  {
    // Cancelled: nothing waits for the next call.
    testkit::AutomationGuard guard;
    guard.OnDialog(u"Check Out Options", [](const automation::Modal& modal) {
      EXPECT_TRUE(automation::SetCheck(automation::FindControlByText(modal.window, u"Check out exclusively"),
                                       BST_CHECKED));
      EXPECT_TRUE(automation::ClickButton(modal.window, u"Cancel"));
    });
    EXPECT_EQ(SCC_I_OPERATIONCANCELED,
              SccGetCommandOptions(alice.context, m_parent, SCC_COMMAND_CHECKOUT, &options));
  }
}

TEST_F(Windows, AnExclusiveCheckOutChosenWhereSeveralMayCheckOut) {
  // Must come before TwoVersions, which makes the first connection.
  RemakeServer(true, false);
  TwoVersions();
  bob = Connect("bob", "b0b");
  ASSERT_EQ(SCC_OK, Get(bob, "a.srw"));
  LPCMDOPTS options = nullptr;
  testkit::AutomationGuard guard;
  guard.OnDialog(u"Check Out Options", [](const automation::Modal& modal) {
    EXPECT_TRUE(automation::SetCheck(automation::FindControlByText(modal.window, u"Check out exclusively"),
                                     BST_CHECKED));
    EXPECT_TRUE(automation::ClickButton(modal.window, u"OK"));
  });
  ASSERT_EQ(SCC_OK, SccGetCommandOptions(alice.context, m_parent, SCC_COMMAND_CHECKOUT, &options));
  ASSERT_EQ(SCC_OK, Checkout(alice, "a.srw"));
  // This server allows several check-outs of a file, so it is alice's exclusive choice that turns
  // bob away, and his status shows both flags for it.
  EXPECT_EQ(SCC_E_FILEOUTEXCLUSIVE, Checkout(bob, "a.srw"));
  EXPECT_EQ(SCC_STATUS_CONTROLLED | SCC_STATUS_OUTOTHER | SCC_STATUS_OUTEXCLUSIVE, Status(bob, "a.srw"));
}

TEST_F(Windows, HistoryGetWritesTheChosenVersion) {
  TwoVersions();
  std::string path = alice.PathOf("a.srw");
  LPCSTR names[] = {path.c_str()};
  testkit::AutomationGuard guard;
  guard.OnDialog(u"History of a.srw", [](const automation::Modal& modal) {
    HWND list = automation::FindControlByClass(modal.window, u"ListBox");
    // An ASSERT in a handler leaves only the handler, before any button is clicked.
    ASSERT_EQ(2, SendMessageW(list, LB_GETCOUNT, 0, 0));
    EXPECT_TRUE(automation::SelectRow(list, 1));  // newest first: the second row is 1.1
    EXPECT_TRUE(automation::ClickButton(modal.window, u"Get"));
  });
  // Getting a version from the history rewrites the local file, so the answer tells the caller to
  // reload it. The second call below only closes the window and answers plain SCC_OK.
  EXPECT_EQ(SCC_I_RELOADFILE, SccHistory(alice.context, m_parent, 1, names, 0, nullptr));
  EXPECT_EQ("one\n", ReadLocal(alice, "a.srw"));
  // The file is not checked out, so the old version is written read-only like any other copy from
  // the server.
  EXPECT_TRUE(IsReadOnly(alice, "a.srw"));
  guard.OnDialog(u"History of a.srw", [](const automation::Modal& modal) {
    EXPECT_TRUE(automation::ClickButton(modal.window, u"Close"));
  });
  EXPECT_EQ(SCC_OK, SccHistory(alice.context, m_parent, 1, names, 0, nullptr));
}

TEST_F(Windows, TheDifferencesReportShowsTheChangedLines) {
  TwoVersions();
  ASSERT_EQ(SCC_OK, Checkout(alice, "a.srw"));
  WriteLocal(alice, "a.srw", "two\nthree\n");
  std::string path = alice.PathOf("a.srw");
  std::u16string report;
  testkit::AutomationGuard guard;
  // The text is copied out inside the handler because the edit control exists only while SccDiff
  // is still running.
  guard.OnDialog(u"Differences", [&](const automation::Modal& modal) {
    report = EditText(modal.window);
    EXPECT_TRUE(automation::ClickButton(modal.window, u"Close"));
  });
  EXPECT_EQ(SCC_I_FILEDIFFERS, SccDiff(alice.context, m_parent, path.c_str(), 0, nullptr));
  // A line found on both sides starts with two spaces and an added one with "+ ". Line ends become
  // CR LF for the edit control, although the files use LF.
  EXPECT_EQ(u"  two\r\n+ three\r\n", report);
  // A quiet comparison shows nothing, even with a parent.
  EXPECT_EQ(SCC_I_FILEDIFFERS, SccDiff(alice.context, m_parent, path.c_str(), SCC_DIFF_QD_CONTENTS, nullptr));
  // Seen still holds just the window of the first comparison, which proves the quiet one opened
  // none.
  EXPECT_EQ(1u, guard.Seen().size());
}

TEST_F(Windows, TheProjectChooserPicksOrMakesAProject) {
  // A project is a folder directly under the server folder, so making one is enough for the
  // chooser to list it, in alphabetical order before proj.
  std::filesystem::create_directories(ServerHost() + "/other");
  LPVOID context = nullptr;
  char name[32], label[32];
  LONG caps = 0, a = 0, b = 0;
  ASSERT_EQ(SCC_OK, SccInitialize(&context, nullptr, "Orvanta", name, &caps, label, &a, &b));
  // These are writable arrays because the call writes the chosen project's name back into its
  // argument.
  char user[66] = "alice", project[261] = "", local[261] = "T:\\alice", aux[261] = "T:\\server";
  BOOL isNew = FALSE;
  testkit::AutomationGuard guard;
  guard.OnDialog(u"Choose a project", [](const automation::Modal& modal) {
    HWND list = automation::FindControlByClass(modal.window, u"ListBox");
    EXPECT_EQ((std::vector<std::u16string>{u"other", u"proj"}), testkit::ListBoxLines(list));
    EXPECT_TRUE(automation::SelectRowByText(list, u"other"));
    EXPECT_TRUE(automation::ClickButton(modal.window, u"OK"));
  });
  EXPECT_EQ(SCC_OK, SccGetProjPath(context, m_parent, user, project, local, aux, FALSE, &isNew));
  EXPECT_STREQ("other", project);
  EXPECT_FALSE(isNew);
  guard.OnDialog(u"Choose a project", [](const automation::Modal& modal) {
    EXPECT_TRUE(automation::ReplaceText(automation::FindControlByClass(modal.window, u"Edit"), u"brand-new"));
    EXPECT_TRUE(automation::ClickButton(modal.window, u"OK"));
  });
  // isNew works both ways: it goes in as TRUE for a project that may be new and comes out TRUE
  // when one was made. The project buffer still holds "other" from the first call and is
  // overwritten with the typed name.
  isNew = TRUE;
  EXPECT_EQ(SCC_OK, SccGetProjPath(context, m_parent, user, project, local, aux, FALSE, &isNew));
  EXPECT_STREQ("brand-new", project);
  EXPECT_TRUE(isNew);
  EXPECT_TRUE(std::filesystem::is_directory(ServerHost() + "/brand-new"));
  // This context belongs to no Client, so the fixture will not release it.
  SccUninitialize(context);
}

TEST_F(Windows, ThePasswordTypedInTheLogInWindow) {
  struct Case {
    const char16_t* typed;
    LONG result;
  };
  // Each case starts from a new context, so the first log-in cannot help the second. The open call
  // carries no password for bob, which is what brings up the window.
  for (const Case& c : {Case{u"b0b", SCC_OK}, Case{u"nope", SCC_E_NOTAUTHORIZED}}) {
    LPVOID context = nullptr;
    char name[32], label[32];
    LONG caps = 0, a = 0, b = 0;
    ASSERT_EQ(SCC_OK, SccInitialize(&context, nullptr, "Orvanta", name, &caps, label, &a, &b));
    char user[66] = "bob", project[261] = "proj", aux[261] = "T:\\server";
    testkit::AutomationGuard guard;
    // Capturing c by reference works because the handler runs inside the SccOpenProject call of
    // the same round.
    guard.OnDialog(u"Log in to the server", [&](const automation::Modal& modal) {
      EXPECT_TRUE(automation::Type(automation::FindControlByClass(modal.window, u"Edit"), c.typed));
      EXPECT_TRUE(automation::ClickButton(modal.window, u"OK"));
    });
    EXPECT_EQ(c.result, SccOpenProject(context, m_parent, user, project, "T:\\bob", aux, nullptr, nullptr, 0));
    SccUninitialize(context);
  }
}

TEST_F(Windows, AddFromTheServerGetsTheChosenFiles) {
  TwoVersions();
  bob = Connect("bob", "b0b");
  testkit::AutomationGuard guard;
  guard.OnDialog(u"Add from the server", [](const automation::Modal& modal) {
    HWND list = automation::FindControlByClass(modal.window, u"ListBox");
    EXPECT_TRUE(automation::SelectRow(list, 0));
    EXPECT_TRUE(automation::ClickButton(modal.window, u"OK"));
  });
  // No count or name list is asked for, so the test looks at bob's folder instead. He never
  // fetched a.srw before, and the call itself writes the latest version there.
  EXPECT_EQ(SCC_OK, SccAddFromScc(bob.context, m_parent, nullptr, nullptr));
  EXPECT_EQ("two\n", ReadLocal(bob, "a.srw"));
  EXPECT_EQ(SCC_STATUS_CONTROLLED, Status(bob, "a.srw"));
}

TEST_F(Windows, PropertiesAndTheProjectWindowShowTheServersView) {
  TwoVersions();
  bob = Connect("bob", "b0b");
  // bob holds the check-out while alice asks, so the text can only come from the server's record,
  // not from alice's own state. It is exclusive without any option because this server does not
  // allow several check-outs.
  ASSERT_EQ(SCC_OK, Checkout(bob, "a.srw"));
  std::string path = alice.PathOf("a.srw");
  std::u16string shown;
  testkit::AutomationGuard guard;
  guard.OnDialog(u"Properties of a.srw", [&](const automation::Modal& modal) {
    shown = EditText(modal.window);
    EXPECT_TRUE(automation::ClickButton(modal.window, u"Close"));
  });
  EXPECT_EQ(SCC_OK, SccProperties(alice.context, m_parent, path.c_str()));
  EXPECT_EQ(u"Name: a.srw\r\nLatest version: 1.2\r\nChecked out by bob to T:\\bob (exclusive)\r\n", shown);
  guard.OnDialog(u"Project proj", [&](const automation::Modal& modal) {
    shown = EditText(modal.window);
    EXPECT_TRUE(automation::ClickButton(modal.window, u"Close"));
  });
  LPCSTR names[] = {path.c_str()};
  EXPECT_EQ(SCC_OK, SccRunScc(alice.context, m_parent, 1, names));
  // The handler for the project window has replaced the properties text in shown; each row is a
  // file's name and its latest version.
  EXPECT_EQ(u"a.srw  1.2\r\n", shown);
}

TEST_F(Windows, NoneWithoutAParent) {
  // The test program fails any modal window nobody expects.
  TwoVersions();
  std::string path = alice.PathOf("a.srw");
  LPCSTR names[] = {path.c_str()};
  LPCMDOPTS options = nullptr;
  // Calls that need a choice answer as if cancelled, while those that only show something still
  // succeed.
  EXPECT_EQ(SCC_I_OPERATIONCANCELED, SccGetCommandOptions(alice.context, nullptr, SCC_COMMAND_GET, &options));
  EXPECT_EQ(SCC_OK, SccHistory(alice.context, nullptr, 1, names, 0, nullptr));
  // SCC_OK here means no difference: TwoVersions leaves the local copy equal to 1.2.
  EXPECT_EQ(SCC_OK, SccDiff(alice.context, nullptr, path.c_str(), 0, nullptr));
  EXPECT_EQ(SCC_OK, SccProperties(alice.context, nullptr, path.c_str()));
  EXPECT_EQ(SCC_OK, SccRunScc(alice.context, nullptr, 1, names));
  EXPECT_EQ(SCC_I_OPERATIONCANCELED, SccAddFromScc(alice.context, nullptr, nullptr, nullptr));
  char user[66] = "alice", project[261] = "", local[261] = "T:\\alice", aux[261] = "T:\\server";
  BOOL isNew = FALSE;
  EXPECT_EQ(SCC_I_OPERATIONCANCELED, SccGetProjPath(alice.context, nullptr, user, project, local, aux, FALSE, &isNew));
  LONG opened = 0;
  // bob needs a password, and with no window to ask for it the opening is refused.
  Client noPassword = Connect("bob", nullptr, &opened);
  EXPECT_EQ(SCC_E_NOTAUTHORIZED, opened);
  // The context was initialised even though the opening failed, so it still has to be released.
  Disconnect(noPassword);
}

}  // namespace
}  // namespace scctest

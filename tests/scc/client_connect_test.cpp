// client_connect_test.cpp - the workspace's SCC client on the folder-server provider: made by the host when
// a configured workspace opens, the online/offline choice, the log header and connection block, the
// provider quirks, a failed connection, another project, the new-connection reset and disconnecting.
#include <ide_services.h>
#include <qxsys190.h>
#include <win/text.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "fakes/counted.h"
#include "framework/utilities/service_query.h"
#include "scc/source_control.h"
#include "scc_fixture.h"
#include "testkit/automation_guard.h"

namespace scctest {
namespace {

// Adapts the typed factory to the IUnknown signature that the host's entry table takes. The client
// pointer starts null and is copied out whatever the result, so a factory that fails without
// setting it leaves the caller with null and not with garbage.
HRESULT ConnectTestCreateClient(IUnknown* workspace, IUnknown** out) {
  IQX_SourceControl* client = nullptr;
  HRESULT result = QX_CreateSourceControl(workspace, &client);
  *out = client;
  return result;
}

// The defaults describe a plain online connection that appends to its log and stores no previous
// provider. Tests pass them as Configure({}) and change just the field under test, so a changed
// default reaches nearly every test here.
struct ConnectTestOptions {
  std::u16string provider = u"SCC Folder Server";
  LONG offline = 0;
  LONG logging = 1;
  LONG logAppend = 1;
  // Stored as "ClobberFiles". With 1, WriteLocalFile replaces a read-only file without asking,
  // provided its flags allow replacing.
  LONG clobber = 0;
  // Null leaves both LastProvider and LastProject out of the settings. A name stores that provider
  // together with the project "proj", the same project as the current one, so the provider alone
  // differs.
  const char16_t* lastProvider = nullptr;  // none stored
};

class ClientConnectTest : public SccFixture {
 protected:
  void SetUp() override {
    SccFixture::SetUp();
    // The host makes its client through these entries while a workspace opens, so they have to be
    // set before the first OpenConfigured.
    qxhost::SetSccClientEntries({ConnectTestCreateClient, QX_LaunchProcessSccQueue});
  }
  void TearDown() override {
    // Closed first, while the client entries and the base fixture's state still exist, since
    // closing is what disconnects the client. A test that has closed the workspace itself comes
    // through here a second time.
    m_host->CloseWorkspace();
    qxhost::SetSccClientEntries({});
    SccFixture::TearDown();
  }

  // Writes the workspace's "SourceControl" settings: alice on "proj", her folder given with a trailing
  // backslash, the log in T:\log\scc.log.
  void Configure(const ConnectTestOptions& options, const std::u16string& workspace = {}) {
    InterfacePtr<IQX_WorkspaceSettings> store;
    ASSERT_EQ(S_OK, SysOpenWorkspaceSettings((workspace.empty() ? m_workspace : workspace).c_str(), nullptr, KEY_WRITE,
                                             store.Out()));
    // Starts from an empty key, so values left by an earlier round of the same test, such as the
    // LastProvider a successful connection stores, cannot leak into the next. The result is
    // ignored because the first call may find no key to delete.
    store->DeleteKey(u"SourceControl");
    InterfacePtr<IQX_WorkspaceSettingsKey> key;
    ASSERT_EQ(S_OK, store->CreateKey(u"SourceControl", KEY_WRITE, key.Out()));
    key->SetText(u"Provider", options.provider.c_str());
    key->SetText(u"UserID", u"alice");
    key->SetText(u"Project", u"proj");
    key->SetText(u"AuxProject", Path(u"server").c_str());
    // The trailing backslash is deliberate: the connection test expects the client to drop it both
    // in the log and in the LocalRoot it stores back.
    key->SetText(u"LocalRoot", Path(u"alice\\").c_str());
    key->SetNumber(u"Logging", options.logging);
    key->SetText(u"LogFile", Path(u"log\\scc.log").c_str());
    key->SetNumber(u"LogAppend", options.logAppend);
    key->SetNumber(u"Offline", options.offline);
    key->SetNumber(u"DelGenFiles", 1);
    key->SetNumber(u"ClobberFiles", options.clobber);
    // Written just on request, because a stored provider that differs from the current one makes
    // the client ask whether to clear the old local data, a message box most tests have no handler
    // for.
    if (options.lastProvider) {
      key->SetText(u"LastProvider", options.lastProvider);
      key->SetText(u"LastProject", u"proj");
    }
  }

  // Opens the workspace again, as the IDE does: the host makes its client and connects it.
  InterfacePtr<IQX_SourceControl> OpenConfigured(const std::u16string& workspace = {}) {
    // Opening reports problems as text, so an empty string is the success case. A failure is
    // recorded but does not stop the test, which is why callers assert the returned client before
    // using it.
    EXPECT_EQ(u"", m_host->OpenWorkspace(workspace.empty() ? m_workspace : workspace));
    return Client();
  }

  // Online: idle, or the first status refresh that an interactive connection starts still running.
  static bool Online(IQX_SourceControl* client) {
    // Read once, so all three comparisons look at the same value even if the refresh moves on
    // between them.
    const LONG state = StateOf(client);
    return state == kSccStateIdle || state == kSccStateRefreshing || state == kSccStateRefreshed;
  }

  // Reads one value back from the fixture's own workspace, m_workspace; a workspace passed to
  // Configure by name is not consulted.
  std::u16string SettingText(LPCWSTR name) {
    InterfacePtr<IQX_WorkspaceSettings> store;
    InterfacePtr<IQX_WorkspaceSettingsKey> key;
    InterfacePtr<IStringObject> text;
    LPCWSTR buffer = nullptr;
    if (FAILED(SysOpenWorkspaceSettings(m_workspace.c_str(), nullptr, KEY_READ, store.Out())) ||
        FAILED(store->OpenKey(u"SourceControl", KEY_READ, key.Out())) || FAILED(key->GetText(name, text.Out())) ||
        !text || FAILED(text->GetBuffer(&buffer)))
      return u"<none>";
    // The buffer belongs to the text object. The returned string is built from it before the local
    // pointers are released, so the caller gets its own copy.
    return buffer;
  }

  // Compares whole lines, not parts: the expected text must include the leading tab or spaces, and
  // anything extra at the end of the logged line makes the match fail.
  bool LogHas(std::u16string_view line) {
    std::vector<std::u16string> lines = LogLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

// Runs the dialog three ways and, for each, checks the resulting state, that a second Connect is
// harmless, and whether closing the workspace reaches the provider.
TEST_F(ClientConnectTest, TheConnectDialogChoosesOnlineOrOffline) {
  struct Case {
    const char* name;
    int button;  // 1000 online, 1001 offline
    int end;     // IDOK or IDCANCEL
    LONG state;
  };
  // The third case picks the online button and then cancels, and must still end offline: Cancel
  // outweighs the button chosen.
  const Case cases[] = {{"online", 1000, IDOK, kSccStateIdle},
                        {"offline", 1001, IDOK, kSccStateOffline},
                        {"cancelled", 1000, IDCANCEL, kSccStateOffline}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConnectTestOptions options;
    // The stored offline setting brings the dialog up, yet the dialog is expected to open with
    // online checked.
    options.offline = 1;
    Configure(options);
    testkit::AutomationGuard guard;
    bool onlineCheckedFirst = false;
    // Registered before the workspace opens, because the dialog runs inside that call. The handler
    // reads the check mark before it clicks, as the click on the offline button would change it.
    guard.OnDialog(u"Connect to Source Control", [&](const automation::Modal& dialog) {
      onlineCheckedFirst = IsDlgButtonChecked(dialog.window, 1000) == BST_CHECKED;
      automation::Click(GetDlgItem(dialog.window, c.button));
      automation::Click(GetDlgItem(dialog.window, c.end));
    });
    InterfacePtr<IQX_SourceControl> client = OpenConfigured();
    ASSERT_TRUE(client);
    EXPECT_TRUE(onlineCheckedFirst);
    // Online accepts three states because a first refresh may be under way, so comparing the state
    // with kSccStateIdle directly would depend on timing. In the online case these two lines
    // expect true and then false; in the offline cases false and then true.
    EXPECT_EQ(c.state == kSccStateIdle, Online(client.Get()));
    EXPECT_EQ(c.state == kSccStateOffline, StateOf(client.Get()) == kSccStateOffline);
    LONG connected = 0;
    EXPECT_EQ(S_OK, client->IsConnected(&connected));
    // An offline client counts as connected too; offline is a mode of the connection, not the lack
    // of one.
    EXPECT_EQ(1, connected);
    // Connecting again changes nothing.
    QX_SccConnection* pair = nullptr;
    // The pair is kept across the second Connect and its provider pointer compared before and
    // after, so a replaced connection record shows up as a different address.
    client->GetConnection(&pair);
    SMS_Connection* record = pair ? pair->provider : nullptr;
    EXPECT_EQ(S_OK, client->Connect());
    EXPECT_EQ(c.state == kSccStateOffline, StateOf(client.Get()) == kSccStateOffline);
    EXPECT_EQ(record, pair ? pair->provider : nullptr) << "no second connection";
    // Throws away the calls recorded while connecting, so the journal taken after the close holds
    // just what closing caused.
    TakeJournal();
    m_host->CloseWorkspace();
    // The test's own reference keeps the client alive after the host has closed the workspace, so
    // its final state can still be read.
    EXPECT_EQ(kSccStateNotConnected, StateOf(client.Get()));
    EXPECT_EQ(c.state == kSccStateOffline, TakeJournal().empty()) << "offline, the provider is not called";
  }
}

// Starts each case with a log that already has content and tells from the first lines whether it
// was replaced or extended.
TEST_F(ClientConnectTest, TheLogHeaderAsksBeforeOverwritingTheLog) {
  struct Case {
    const char* name;
    LONG logAppend;
    int answer;  // 0: no question
    bool fresh;
  };
  const Case cases[] = {{"overwrite", 0, IDYES, true}, {"keep", 0, IDNO, false}, {"append", 1, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The ten bytes are "old" and a line end in UTF-16LE without a byte order mark. The length is
    // given because the zero bytes would otherwise end the string at its first character.
    MakeFile("log/scc.log", std::string("o\0l\0d\0\r\0\n\0", 10));
    ConnectTestOptions options;
    options.logAppend = c.logAppend;
    Configure(options);
    testkit::AutomationGuard guard;
    std::u16string asked;
    // With appending on, no handler is set and the recorded text stays empty, which is what the
    // comparison below expects for that case.
    if (c.answer) {
      guard.On(automation::ModalKind::MessageBox, u"Do you want to overwrite the source control log", [&](const automation::Modal& box) {
        asked = box.text;
        automation::Click(GetDlgItem(box.window, c.answer));
      });
    }
    ASSERT_TRUE(OpenConfigured());
    m_host->CloseWorkspace();
    EXPECT_EQ(c.answer ? u"Do you want to overwrite the source control log file, " + Path(u"log\\scc.log") + u"?"
                       : std::u16string(),
              asked);
    std::vector<std::u16string> lines = LogLines();
    ASSERT_GE(lines.size(), 3u);
    // A replaced log starts with a line holding the byte order mark alone. A kept one still has
    // "old" first, then an empty line and a rule of 50 dashes before the new session.
    if (c.fresh) {
      EXPECT_EQ(u"\xFEFF", lines[0]);
    } else {
      EXPECT_EQ(u"old", lines[0]);
      EXPECT_EQ(u"", lines[1]);
      EXPECT_EQ(std::u16string(50, u'-'), lines[2]);
    }
    const auto initialized = std::find_if(lines.begin(), lines.end(), [](const std::u16string& line) {
      // The message itself is 35 characters long, so a length over 36 demands at least two
      // characters in front of it. A bare message without a prefix would not count.
      return line.size() > 36 && line.ends_with(u"Source Management Initialization...");
    });
    EXPECT_NE(lines.end(), initialized);
  }
}

// Follows one connection through its log block, the settings it stores and its end, and shows that
// a second connection made directly through SMS_Connect leaves the workspace's settings alone.
TEST_F(ClientConnectTest, AConnectionLogsItsBlockAndKeepsItsSettingsForThisClientOnly) {
  Configure({});
  InterfacePtr<IQX_SourceControl> client = OpenConfigured();
  ASSERT_TRUE(client);
  EXPECT_TRUE(Online(client.Get()));
  QX_SccConnection* pair = nullptr;
  ASSERT_EQ(S_OK, client->GetConnection(&pair));
  // Checked with an assertion because the next line goes through both pointers; an offline client
  // has no provider record to follow.
  ASSERT_TRUE(pair->provider && pair->provider->binding);
  const std::u16string provider = pair->provider->binding->providerName;
  EXPECT_TRUE(LogHas(u"\tScc Provider: " + provider)) << "no capabilities at log level 1";
  EXPECT_TRUE(LogHas(u"\tUserID: alice"));
  EXPECT_TRUE(LogHas(u"\tProject Path: proj"));
  EXPECT_TRUE(LogHas(u"\tAux Project Path: " + Path(u"server")));
  EXPECT_TRUE(LogHas(u"\tLocal Project Path: " + Path(u"alice"))) << "without the trailing backslash";
  EXPECT_EQ(u"SCC Folder Server", SettingText(u"LastProvider"));
  EXPECT_EQ(u"proj", SettingText(u"LastProject"));
  EXPECT_EQ(Path(u"alice"), SettingText(u"LocalRoot")) << "the client's connection stores its settings";
  // Another connection of the same provider is not the workspace's: the settings stay.
  ASSERT_GE(SMS_Connect(&m_connection, kProvider, u"alice", u"proj", Path(u"server").c_str(), Path(u"alice2").c_str(), 1, 1),
            0);
  EXPECT_EQ(Path(u"alice"), SettingText(u"LocalRoot"));
  HWND window = nullptr;
  EXPECT_EQ(S_OK, client->GetIdeWindow(&window));
  EXPECT_EQ(m_host->Frame(), window);
  m_host->CloseWorkspace();
  // Read again after the close, since the termination line is written by the disconnect.
  const std::vector<std::u16string> lines = LogLines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::u16string& line) { return line.ends_with(u"Source control terminated"); }));
}

// Each case registers a provider under a given name, sets profile keys, and compares the client's
// four flags and two log lines. The flags start from what the name implies, and valid profile
// values override them.
TEST_F(ClientConnectTest, ProviderQuirksFollowTheNameAndTheProfile) {
  struct Case {
    const char16_t* provider;
    std::vector<std::pair<const char16_t*, const char16_t*>> profile;
    LONG multiCheckout, noLock, caseSensitive, multithreaded;
    const char16_t* diffLine;
    const char16_t* threadLine;
  };
  // The cases show the rules. "CM Synergy" is case sensitive but "cm synergy" is not, so the name
  // must match exactly. For sccmultithread, 0 and 1 are obeyed while 5 falls back to the default,
  // and scccheckoutnolock 7 leaves that flag at 0. The strategy 30 is 16+8+4+2, four bits, and its
  // log line names four strategies.
  const Case cases[] = {
      {u"Perforce SCM", {}, 0, 0, 0, 0, u"Diff_Strategy: VersionNumber | OutofdateFlag | TempVsLocalPP", u"Scc multi-threading set to FALSE"},
      {u"ClearCase Remote", {{u"sccmultithread", u"1"}}, 0, 0, 0, 1, u"Diff_Strategy: VersionNumber | OutofdateFlag | TempVsLocalPP",
       u"Scc multi-threading set to TRUE"},
      {u"DU Dovezi", {{u"sccmultithread", u"0"}}, 0, 0, 0, 0, u"Diff_Strategy: VersionNumber | SccDiff", u"Scc multi-threading set to FALSE"},
      {u"MKS Source Integrity", {{u"sccmultithread", u"5"}}, 0, 1, 0, 1, u"Diff_Strategy: VersionNumber | SccDiff",
       u"Scc multi-threading defaulting to TRUE"},
      {u"CM Synergy", {}, 0, 0, 1, 1, u"Diff_Strategy: VersionNumber | SccDiff", u"Scc multi-threading defaulting to TRUE"},
      {u"cm synergy", {}, 0, 0, 0, 1, u"Diff_Strategy: VersionNumber | SccDiff", u"Scc multi-threading defaulting to TRUE"},
      {u"CM Synergy", {{u"scccasesensitive", u"0"}, {u"sccmulticheckout", u"1"}, {u"scccheckoutnolock", u"1"}},
       1, 1, 0, 1, u"Diff_Strategy: VersionNumber | SccDiff", u"Scc multi-threading defaulting to TRUE"},
      {u"SCC Folder Server", {{u"sccdiffstrategy", u"30"}, {u"scccasesensitive", u"1"}, {u"scccheckoutnolock", u"7"}}, 0,
       0, 1, 1, u"Diff_Strategy: VersionNumber | OutofdateFlag | TempVsLocalPP | SccDiff",
       u"Scc multi-threading defaulting to TRUE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.provider));
    // Clears all five keys before the case sets its own, so a value from the case before cannot
    // decide this one.
    for (const char16_t* key : {u"sccdiffstrategy", u"scccasesensitive", u"sccmulticheckout", u"scccheckoutnolock",
                                u"sccmultithread"})
      SysWriteProfileString(nullptr, u"library", key, nullptr);
    SysWriteProfileString(nullptr, u"library", u"sccloglevel", u"2");
    for (const auto& [key, value] : c.profile) SysWriteProfileString(nullptr, u"library", key, value);
    Register(c.provider);
    // The log is opened for appending by default, so without this a line from an earlier case
    // could satisfy LogHas. The previous round has closed its workspace by now.
    std::filesystem::remove(HostPath() / "log" / "scc.log");
    ConnectTestOptions options;
    options.provider = c.provider;
    Configure(options);
    InterfacePtr<IQX_SourceControl> client = OpenConfigured();
    ASSERT_TRUE(client);
    ASSERT_TRUE(Online(client.Get()));
    // None of the expected values is -1, so a getter that reports S_OK without writing its result
    // is caught.
    LONG multiple = -1, noLock = -1, sensitive = -1, threaded = -1;
    EXPECT_EQ(S_OK, client->IsMultiCheckout(&multiple));
    EXPECT_EQ(S_OK, client->IsCheckoutNoLock(&noLock));
    EXPECT_EQ(S_OK, client->IsCaseSensitive(&sensitive));
    EXPECT_EQ(S_OK, client->IsMultiThreaded(&threaded));
    EXPECT_EQ(c.multiCheckout, multiple);
    EXPECT_EQ(c.noLock, noLock);
    EXPECT_EQ(c.caseSensitive, sensitive);
    EXPECT_EQ(c.multithreaded, threaded);
    EXPECT_TRUE(LogHas(c.diffLine));
    EXPECT_TRUE(LogHas(c.threadLine));
    EXPECT_EQ(E_FAIL, client->IsMultiCheckout(nullptr));
    EXPECT_EQ(E_FAIL, client->IsCaseSensitive(nullptr));
    m_host->CloseWorkspace();
  }
}

// Makes the provider's initialization fail and checks what remains: a client that exists but is
// offline, a connection pair without a provider record, a log line, and no LastProvider stored.
TEST_F(ClientConnectTest, AFailedConnectionGoesOfflineAndNamesTheProvider) {
  Register(kProvider, {{u"InitializeResult", static_cast<unsigned>(SCC_E_INITIALIZEFAILED)}});
  Configure({});
  InterfacePtr<IQX_SourceControl> client = OpenConfigured();
  ASSERT_TRUE(client);
  EXPECT_EQ(kSccStateOffline, StateOf(client.Get()));
  QX_SccConnection* pair = nullptr;
  ASSERT_EQ(S_OK, client->GetConnection(&pair));
  EXPECT_EQ(nullptr, pair->provider);
  EXPECT_TRUE(LogHas(u"Initialization of SCC Folder Server Failed"));
  EXPECT_EQ(u"<none>", SettingText(u"LastProvider"));
  // The size is in bytes: 2 is the single UTF-16 character.
  EXPECT_EQ(kSccWriteCancelled, client->WriteLocalFile(Path(u"alice\\a.txt").c_str(), u"x", 2, 0))
      << "no connection record";
}

// Hears the IDE's events.
class ConnectTestSubscriber final : public fakes::Counted<IQX_Subscriber> {
 public:
  // Answers every interface id with the subscriber itself, which suffices for an object with one
  // interface, and adds a reference for the pointer it hands out as COM requires.
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = static_cast<IQX_Subscriber*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return Counted::AddRef(); }
  ULONG Release() override { return Counted::Release(); }
  HRESULT OnNotify(LONG event, LPARAM, LPARAM) override {
    events.push_back(event);
    return S_OK;
  }
  HRESULT Reserved4() override { return S_OK; }
  // Event numbers in order of arrival; the two parameters of each event are dropped.
  std::vector<LONG> events;
};

// Opens another local folder through the workspace object. Unlike a direct SMS_Connect, this path
// must store the new settings, so LocalRoot changes from alice to alice2.
TEST_F(ClientConnectTest, OpenProjectStoresTheConnectionAndAsksForARefresh) {
  Configure({});
  InterfacePtr<IQX_SourceControl> client = OpenConfigured();
  ASSERT_TRUE(client);
  auto events = qxlib::QueryServiceAs<IQX_Publisher>(m_host->Services(), IID_IQX_IdeEventSource);
  ASSERT_TRUE(events);
  auto* subscriber = new ConnectTestSubscriber;
  events->Subscribe(subscriber);
  auto workspace = qxlib::QueryServiceAs<IQX_Workspace>(m_host->Services(), IID_IQX_IdeWorkspace);
  ASSERT_TRUE(workspace);
  testkit::AutomationGuard guard;
  // Set before the call because the question would come up inside it.
  guard.OnMessageBox(u"You have chosen to change SCC provider or SCC project.", IDNO);
  EXPECT_EQ(S_OK, workspace->OpenSourceControlProject(1, kProvider, u"alice", u"proj", Path(u"server").c_str(),
                                                      Path(u"alice2").c_str()));
  // Comparing the whole list also rejects a second or a different event, not just a missing one.
  EXPECT_EQ(std::vector<LONG>{0x70000057}, subscriber->events);
  EXPECT_EQ(Path(u"alice2"), SettingText(u"LocalRoot"));
  EXPECT_EQ(u"proj", SettingText(u"LastProject"));
  // Unsubscribed before the test gives up its own reference, so the event source is not left with
  // a pointer to a deleted object.
  events->Unsubscribe(subscriber);
  subscriber->Release();
}

TEST_F(ClientConnectTest, ReconnectingMakesANewClient) {
  Configure({});
  // Held until the end of the test. If the old client were freed on reconnecting, the new one
  // could be given the same address and the comparison of the two pointers would mean nothing.
  InterfacePtr<IQX_SourceControl> first = OpenConfigured();
  ASSERT_TRUE(first);
  auto workspace = qxlib::QueryServiceAs<IQX_Workspace>(m_host->Services(), IID_IQX_IdeWorkspace);
  ASSERT_EQ(S_OK, workspace->ReconnectSourceControl());
  InterfacePtr<IQX_SourceControl> second = Client();
  ASSERT_TRUE(second);
  EXPECT_NE(first.Get(), second.Get());
  EXPECT_EQ(kSccStateNotConnected, StateOf(first.Get()));
  EXPECT_TRUE(Online(second.Get()));
}

// Builds a target on disk, claims that another provider was used last, and checks that the old
// source control data goes on Yes and stays on No.
TEST_F(ClientConnectTest, ANewProviderOrProjectClearsTheOldLocalDataWhenTheUserAgrees) {
  // A target with two libraries: one whose entries record versions and has a map file, one missing.
  MakeFile("ws/app.qxw", "Save Format v1.0\r\n@begin Targets\r\n 0 \"app.qxt\";\r\n@end;\r\n");
  MakeFile("ws/app.qxt", "appname \"app\";\r\napplib \"app.QXL\";\r\nliblist \"app.QXL;gone.qxl\";\r\n");
  const std::u16string library = Path(u"ws\\app.QXL");
  ASSERT_EQ(0, ShrLibraryCreate(nullptr, library.c_str(), u""));
  HLIBRARY handle = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_TRUE(handle);
  ASSERT_EQ(0, ShrEntryOpen(handle, u"w_main.srw", SHR_ENTRY_WRITE, nullptr));
  ASSERT_EQ(4, ShrEntryWrite(handle, "text", 4));
  ShrLibraryClose(handle);
  // Set once, outside the loop, after the library handle is closed. This version is the metadata
  // whose removal is checked.
  ASSERT_EQ(0, ShrEntrySetSccVersion(nullptr, library.c_str(), u"w_main.srw", u"1.3"));
  struct Case {
    const char* name;
    int answer;
    bool deleted;
  };
  // The order matters: "no" has to leave version 1.3 in place for "yes" to delete, and the library
  // is not rebuilt between the two. The map and backup files are made anew each round.
  for (const Case& c : {Case{"no", IDNO, false}, Case{"yes", IDYES, true}}) {
    SCOPED_TRACE(c.name);
    MakeFile("ws/app.qxg", "map");
    MakeFile("ws/app.qxc", "backup");
    std::filesystem::remove(HostPath() / "log" / "scc.log");
    ConnectTestOptions options;
    options.lastProvider = u"Another Provider";
    Configure(options);
    testkit::AutomationGuard guard;
    std::u16string caption;
    guard.On(automation::ModalKind::MessageBox, u"You have chosen to change SCC provider", [&](const automation::Modal& box) {
      caption = box.caption;
      automation::Click(GetDlgItem(box.window, c.answer));
    });
    ASSERT_TRUE(OpenConfigured());
    EXPECT_EQ(u"New SCC Connection: " + m_workspace, caption);
    // Starts empty, so an entry without a version reads as an empty string even if the call writes
    // nothing.
    WCHAR version[MAX_PATH] = {};
    ShrEntryGetSccVersion(nullptr, library.c_str(), u"w_main.srw", version);
    EXPECT_EQ(c.deleted ? u"" : u"1.3", std::u16string(version));
    EXPECT_EQ(!c.deleted, std::filesystem::exists(HostPath() / "ws" / "app.qxg"));
    // Covers the missing library as well: gone.qxl is logged as a failure, and the reset carries
    // on with the rest.
    const std::vector<std::u16string> expected = {u"------  New SCC provider or New SCC project ------",
                                                  u"   Deleted " + Path(u"ws\\app.qxc"),
                                                  u"   Deleted SCC metadata in " + library,
                                                  u"   Deleted " + Path(u"ws\\app.qxg"),
                                                  u"   Unable to delete SCC metadata in " + Path(u"ws\\gone.qxl")};
    // After "no", none of these lines may appear, the heading included. The log was removed at the
    // start of the round, so the answer concerns this round alone.
    for (const std::u16string& line : expected) EXPECT_EQ(c.deleted, LogHas(line)) << text::ToUtf8(line);
    m_host->CloseWorkspace();
  }
}

// The backup's name replaces the workspace's extension, as app.qxw gives app.qxc above. This
// workspace has no extension to replace, and the reset must still ask its question and go on to
// connect.
TEST_F(ClientConnectTest, AWorkspaceWithoutAnExtensionHasNoBackupAndStillResets) {
  MakeFile("plain/work", "Save Format v1.0\r\n@begin Targets\r\n@end;\r\n");
  const std::u16string workspace = Path(u"plain\\work");
  ConnectTestOptions options;
  options.lastProvider = u"Another Provider";
  Configure(options, workspace);
  testkit::AutomationGuard guard;
  std::u16string caption;
  guard.On(automation::ModalKind::MessageBox, u"You have chosen to change SCC provider", [&](const automation::Modal& box) {
    caption = box.caption;
    automation::Click(GetDlgItem(box.window, IDYES));
  });
  InterfacePtr<IQX_SourceControl> client = OpenConfigured(workspace);
  ASSERT_TRUE(client);
  EXPECT_EQ(u"New SCC Connection: " + workspace, caption);
  EXPECT_TRUE(Online(client.Get()));
}

TEST_F(ClientConnectTest, FormatStatusTextNamesTheBits) {
  Configure({});
  InterfacePtr<IQX_SourceControl> client = OpenConfigured();
  ASSERT_TRUE(client);
  struct Case {
    LONG status;
    LONG size;
    const char16_t* text;
  };
  // 0x4003 is 16384 + 3 and names three bits. 0x2000 has no name, so the brackets stay empty.
  // 0x1FFC sets bits 2 to 12 and gives eleven names. In the last case the size 20 leaves room for
  // 19 characters and the terminator, which cuts the text after "CONTROL".
  const Case cases[] = {
      {0x4003, 100, u" Status: 16387 (CONTROLLED | CHECKED OUT | DIFF NOT DONE)"},
      {0, 100, u" Status: 0 (NOT CONTROLLED)"},
      {-1, 100, u" Status: -1 (INVALID)"},
      {0x2000, 100, u" Status: 8192 ()"},
      {0x1FFC, 200,
       u" Status: 8188 (OUT OTHER | OUT EXCLUSIVE | OUT MULTIPLE | OUTOFDATE | DELETED | LOCKED | MERGED | SHARED | "
       u"PINNED | MODIFIED | OUTBYUSER)"},
      {0x3, 20, u" Status: 3 (CONTROL"},
  };
  for (const Case& c : cases) {
    // One element more than the largest size passed, 200, so that buffer[c.size] exists in every
    // case. The '#' fill shows whether the call wrote there.
    WCHAR buffer[201];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(S_OK, client->FormatStatusText(c.status, buffer, c.size));
    EXPECT_EQ(std::u16string(c.text), std::u16string(buffer)) << c.status;
    EXPECT_EQ(u'#', buffer[c.size]) << "nothing past the buffer";
  }
}

// Checks by counting that the window handling the message gives up the reference that travels with
// it.
TEST_F(ClientConnectTest, TheFrameReleasesTheReferenceARefreshPostHolds) {
  Configure({});
  InterfacePtr<IQX_SourceControl> client = OpenConfigured();
  ASSERT_TRUE(client);
  client->AddRef();
  // With n references before, the first AddRef makes n+1, the one the message will own, and this
  // one returns n+2; the Release below goes back to n+1. Once the frame has released its reference
  // n remain, so the later AddRef returns n+1, which is held - 1.
  const ULONG held = client->AddRef();
  client->Release();
  PostMessageW(m_host->Frame(), kSccMessageStatusRefreshed, reinterpret_cast<WPARAM>(client.Get()), 3);
  // The message was posted, not sent, so the frame handles it just when messages are pumped;
  // counting earlier would miss the release.
  automation::PumpMessages();
  const ULONG after = client->AddRef();
  client->Release();
  EXPECT_EQ(held - 1, after);
}

// The text of a local file as the client wrote it; "<none>" when there is none.
std::u16string ConnectTestReadLocal(const std::u16string& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return u"<none>";
  std::u16string text;
  DWORD encoding = SHR_ENCODING_DETECT;
  void* block = nullptr;
  // The same block is handed back on each round and freed once after the loop. The count returned
  // is in characters, and zero or a negative value ends the reading, so an error looks like the
  // end of the file.
  for (int n; (n = ShrFileReadText(nullptr, 0, file, &block, 4096, 1, &encoding, 0)) > 0;)
    text.append(static_cast<const char16_t*>(block), static_cast<size_t>(n));
  ShrHeapFree(nullptr, block);
  CloseHandle(file);
  return text;
}

bool ConnectTestReadOnly(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // The first test is needed because INVALID_FILE_ATTRIBUTES has all bits set: without it a
  // missing file would pass as read-only.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// Covers who may replace a local file. A writable or missing file is simply written; a read-only
// one needs kSccWriteMayReplace and then an OK, unless clobbering or unattended mode skips the
// question. A replaced read-only file is read-only again afterwards.
TEST_F(ClientConnectTest, WriteLocalFileReplacesOnlyWhatItMayAndKeepsTheAttributes) {
  struct Case {
    const char* name;
    const char* existing;  // null: no file
    bool readOnly;
    LONG flags;
    LONG clobber;
    bool unattended;
    int answer;  // 0: no question
    HRESULT result;
    bool replaced;
    bool readOnlyAfter;
  };
  const Case cases[] = {
      {"new", nullptr, false, 0, 0, false, 0, kSccWriteCreated, true, false},
      {"writable", "old", false, 0, 0, false, 0, kSccWriteCreated, true, false},
      {"read-only, not allowed", "old", true, kSccWriteReportErrors, 0, false, 0, kSccWriteCannotCreate, false, true},
      {"read-only, confirmed", "old", true, kSccWriteMayReplace, 0, false, IDOK, kSccWriteReplaced, true, true},
      {"read-only, cancelled", "old", true, kSccWriteMayReplace, 0, false, IDCANCEL, kSccWriteCancelled, false, true},
      {"read-only, clobber", "old", true, kSccWriteMayReplace, 1, false, 0, kSccWriteReplaced, true, true},
      {"read-only, unattended", "old", true, kSccWriteMayReplace, 0, true, 0, kSccWriteReplaced, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConnectTestOptions options;
    options.clobber = c.clobber;
    Configure(options);
    InterfacePtr<IQX_SourceControl> client = OpenConfigured();
    ASSERT_TRUE(client);
    InterfacePtr<IQX_SourceControlProperties> properties;
    ASSERT_EQ(S_OK, client->QueryInterface(IID_IQX_SourceControlProperties, reinterpret_cast<void**>(properties.Out())));
    properties->SetUnattended(c.unattended ? 1 : 0, 0);
    const std::u16string path = Path(u"alice\\w_main.srw");
    // Clears a read-only mark before the file is removed. If there is no file the call just fails,
    // which does no harm.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    std::filesystem::remove(HostPath() / "alice" / "w_main.srw");
    if (c.existing) {
      MakeFile("alice/w_main.srw", c.existing);
      if (c.readOnly) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
    }
    // Taken after the case has set up its file, so a refused write can be compared with exactly
    // what was there.
    const std::u16string before = ConnectTestReadLocal(path);
    testkit::AutomationGuard guard;
    std::u16string asked;
    if (c.answer) {
      guard.On(automation::ModalKind::MessageBox, u"already exists in the local project path", [&](const automation::Modal& box) {
        asked = box.text;
        automation::Click(GetDlgItem(box.window, c.answer));
      });
    }
    const std::u16string text = u"forward w_main\r\nend forward\r\n";
    EXPECT_EQ(c.result, client->WriteLocalFile(path.c_str(), text.c_str(), static_cast<LONG>(text.size() * 2), c.flags));
    EXPECT_EQ(c.replaced ? text : before, ConnectTestReadLocal(path));
    EXPECT_EQ(c.readOnlyAfter, ConnectTestReadOnly(path));
    if (c.answer) {
      EXPECT_EQ(path + u" already exists in the local project path.\r\nPress OK to overwrite or press Cancel to cancel the "
                       u"operation.",
                asked);
    }
    // The new text is first written to a neighbouring file with ".~qx" in its name. After success,
    // refusal or cancelling alike, none may remain.
    for (const auto& entry : std::filesystem::directory_iterator(HostPath() / "alice"))
      EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".~qx")) << "no file left beside";
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    m_host->CloseWorkspace();
  }
  // Error 5 is the system's "access denied", from the read-only case without permission to
  // replace. The log is appended to across the cases, so the line is still there after the loop.
  EXPECT_TRUE(LogHas(u"Operating System Error 5 occurred performing CreateFile."));
}

// Kills a process in the middle of a write and checks that the file's name leads to a complete
// text, never to a partial one.
TEST_F(ClientConnectTest, AWriteKilledHalfwayLeavesTheOldFile) {
  Configure({});
  InterfacePtr<IQX_SourceControl> client = OpenConfigured();
  ASSERT_TRUE(client);
  MakeFile("alice/big.srw", "old text");
  const std::u16string path = Path(u"alice\\big.srw");
  // 8,388,608 characters, or 16 MiB as UTF-16, so that the write lasts long enough for the parent
  // to see it under way.
  const std::u16string text(8u << 20, u'x');
  const pid_t child = fork();
  if (child == 0) {
    client->WriteLocalFile(path.c_str(), text.c_str(), static_cast<LONG>(text.size() * 2), 0);
    // Leaves without running destructors or exit handlers, so the child neither closes the
    // workspace nor reports test results a second time.
    _exit(0);
  }
  // Has to come before the kill: a failed fork returns -1, and kill with -1 signals every process
  // the user may signal.
  ASSERT_GT(child, 0);
  // Killed as soon as the new text is being written beside the file.
  const auto started = std::chrono::steady_clock::now();
  bool writing = false;
  // Looks about once a millisecond for at most 20 seconds. If the child finishes before its side
  // file is seen, the flag stays false and the test fails instead of passing without having
  // interrupted anything.
  while (!writing && std::chrono::steady_clock::now() - started < std::chrono::seconds(20)) {
    for (const auto& entry : std::filesystem::directory_iterator(HostPath() / "alice"))
      writing = writing || entry.path().filename().string().find(".~qx") != std::string::npos;
    if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill(child, SIGKILL);
  int status = 0;
  // Collects the child and makes sure it is gone before the file is read.
  waitpid(child, &status, 0);
  EXPECT_TRUE(writing);
  const std::u16string now = ConnectTestReadLocal(path);
  // The new text is accepted too, since the kill may land just after the finished file has taken
  // the old one's place.
  EXPECT_TRUE(now == u"old text" || now == text) << "whole, old or new; " << now.size() << " characters";
}

// Asks for paths in the wrong case and expects the folders spelled as on disk, including folders
// created after the connection was made.
TEST_F(ClientConnectTest, TheCaseMapSpellsFoldersAsTheDiskDoes) {
  SysWriteProfileString(nullptr, u"library", u"scccasesensitive", u"1");
  SysWriteProfileString(nullptr, u"library", u"sccloglevel", u"3");
  std::filesystem::create_directories(HostPath() / "alice" / "Src" / "MixedCase" / "Deep");
  // The link points back to the folder that contains it, so a scan that followed links would go
  // round in circles.
  std::filesystem::create_directory_symlink(HostPath() / "alice", HostPath() / "alice" / "Src" / "Loop");
  Configure({});
  InterfacePtr<IQX_SourceControl> client = OpenConfigured();
  ASSERT_TRUE(client);
  LONG sensitive = 0;
  ASSERT_EQ(S_OK, client->IsCaseSensitive(&sensitive));
  ASSERT_EQ(1, sensitive);
  // Created after the client has connected, so a map built at connect time alone could not answer
  // for these folders.
  std::filesystem::create_directories(HostPath() / "alice" / "Later" / "Sub");
  const std::u16string deep(200, u'a');
  std::filesystem::create_directories(HostPath() / "alice" / "Later" / text::ToUtf8(deep));
  WCHAR before[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, before);
  struct Case {
    std::u16string name;
    HRESULT result;
    std::u16string answer;
  };
  // Just the folders are corrected: File.TXT does not exist and keeps the spelling it was asked
  // with. A missing folder or a name without one fails and hands the name back unchanged. The last
  // path is over the limit even without its beginning, 200 + 1 + 90 + 23 = 314 characters, and its
  // folder exists, so length is what refuses it.
  const Case cases[] = {
      {Path(u"ALICE\\src\\mixedcase\\deep\\File.TXT"), S_OK, Path(u"alice\\Src\\MixedCase\\Deep\\File.TXT")},
      {Path(u"alice\\later\\SUB\\x.srw"), S_OK, Path(u"alice\\Later\\Sub\\x.srw")},
      {Path(u"alice\\missing\\x.srw"), E_FAIL, Path(u"alice\\missing\\x.srw")},
      {u"x.srw", E_FAIL, u"x.srw"},
      // Over 299 characters: refused whole, never answered for the first 299.
      {Path(u"alice\\later\\" + deep + u"\\" + std::u16string(90, u'w') + u"_main_window_object.srw"), E_FAIL, u""},
  };
  for (const Case& c : cases) {
    // Zeroed for each case, so the empty answer expected for the long path also holds when nothing
    // is written. The 300 elements are 299 characters and the terminator.
    WCHAR buffer[300] = {};
    EXPECT_EQ(c.result, client->GetCaseSensitiveFileName(c.name.c_str(), buffer)) << text::ToUtf8(c.name);
    EXPECT_EQ(c.answer, std::u16string(buffer));
  }
  WCHAR after[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, after);
  // The current directory belongs to the whole process, so a lookup that changed it would have to
  // put it back.
  EXPECT_EQ(std::u16string(before), std::u16string(after));
  EXPECT_TRUE(LogHas(u"Adding Case Sensitivity Path: " + Path(u"alice\\Src\\MixedCase\\Deep")));
  EXPECT_TRUE(LogHas(u"GetCaseSensitiveFileName: " + Path(u"alice\\Later\\Sub\\x.srw")));
  EXPECT_TRUE(LogHas(u"GetCaseSensitiveFileName error: " + Path(u"alice\\missing\\x.srw")));
  EXPECT_TRUE(LogHas(u"GetCaseSensitiveFileName error: The path is too long to be used here: " +
                     Path(u"alice\\later\\" + deep + u"\\" + std::u16string(90, u'w') + u"_main_window_object.srw")));
  for (const std::u16string& line : LogLines())
    EXPECT_EQ(std::u16string::npos, line.find(u"Loop")) << "a link is not followed: " << text::ToUtf8(line);
}

}  // namespace
}  // namespace scctest

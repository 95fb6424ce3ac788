// settings_exports_test.cpp - Orvalang reading and storing the workspace's SCC settings, called as the
// virtual machine calls it, on the workspace's real client of the folder-server provider.
#include <automation.h>
#include <gtest/gtest.h>
#include <ide_services.h>
#include <qxsys190.h>
#include <win/text.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "framework/utilities/service_query.h"
#include "orvalang_frame.h"
#include "scc/settings_exports.h"
#include "scc/source_control.h"
#include "scc_fixture.h"
#include "testkit/automation_guard.h"
#include "testkit/scc_server.h"

namespace scctest {
namespace {

using Text = std::optional<std::u16string>;

// Calls the get, set and advanced-options exports through OrvalangCall frames and checks the
// answer, its null mark, the stored settings and the client the workspace holds afterwards. The
// set tests write a starting configuration with Configure, let the host make and connect a real
// client with Open, then alter fields of Unchanged and pass them to Set. Configure must come
// before Open, because the client takes its settings when the workspace is opened. Setting reads
// the stored values back apart from the client, so a test can tell a stored change from one the
// client merely remembers. Dialogs raised on the way are answered by handlers that have to be
// registered before the call.
constexpr char16_t kReopenQuestion[] = u"You have chosen to change SCC provider or SCC project.";

// The fourteen SCC settings in Orvalang's order.
struct SccArguments {
  // An empty optional reaches the export as a null argument. The option values given below match
  // those ExpectDefaultOptions checks, so a test differs from a new client's options just in the
  // fields it assigns.
  Text provider, userId, project, auxProject, localRoot;
  std::optional<bool> logging = true;
  Text logFile;
  std::optional<LONG> logAppend = 1;
  std::optional<bool> checkinComments = false, offline = false, deleteGenerated = true;
  std::optional<LONG> refreshRate = 5;
  std::optional<bool> diffFiles = false, clobberFiles = false;
};

// Runs the fixture with the program's own client maker installed in the host, so opening a
// configured workspace yields a real client instead of a BoundClient.
class SccSettingsExportsTest : public SccFixture {
 protected:
  void SetUp() override {
    SccFixture::SetUp();
    // The base set-up has already opened the workspace without these entries, so a test that needs
    // a client opens it again through Open.
    qxhost::SetSccClientEntries({CreateWorkspaceClient, QX_LaunchProcessSccQueue});
    std::filesystem::create_directories(HostPath() / "alice2");
  }
  void TearDown() override {
    // Closing comes first so that the workspace gives up its client while the entries that made it
    // are still installed and the host is still alive.
    m_host->CloseWorkspace();
    qxhost::SetSccClientEntries({});
    SccFixture::TearDown();
  }

  // alice on "proj" in T:\alice; the auxiliary project only when asked.
  void Configure(bool withAuxProject = true, LONG offline = 0) {
    InterfacePtr<IQX_WorkspaceSettings> store;
    ASSERT_EQ(S_OK, SysOpenWorkspaceSettings(m_workspace.c_str(), nullptr, KEY_WRITE, store.Out()));
    // Clears what an earlier case stored, such as the project "proj2", and makes a left-out
    // AuxProject truly absent. The result is not checked, since there may be no key to delete the
    // first time.
    store->DeleteKey(u"SourceControl");
    InterfacePtr<IQX_WorkspaceSettingsKey> key;
    ASSERT_EQ(S_OK, store->CreateKey(u"SourceControl", KEY_WRITE, key.Out()));
    key->SetText(u"Provider", kProvider);
    key->SetText(u"UserID", u"alice");
    key->SetText(u"Project", u"proj");
    if (withAuxProject) key->SetText(u"AuxProject", Path(u"server").c_str());
    key->SetText(u"LocalRoot", Path(u"alice").c_str());
    key->SetNumber(u"Logging", 1);
    key->SetText(u"LogFile", Path(u"log\\scc.log").c_str());
    key->SetNumber(u"Offline", offline);
    key->SetNumber(u"DelGenFiles", 1);
  }
  // Opens the workspace as the IDE does: the host makes its client and connects it.
  InterfacePtr<IQX_SourceControl> Open() {
    // This function returns a value, so it cannot use a fatal assertion. Callers check the
    // returned pointer instead.
    EXPECT_EQ(u"", m_host->OpenWorkspace(m_workspace));
    return Client();
  }
  // The stored "SourceControl" value, "<none>" when missing.
  std::u16string Setting(LPCWSTR name) {
    // Opens the store anew on each call, so the answer is what was written and not what a client
    // holds in memory.
    InterfacePtr<IQX_WorkspaceSettings> store;
    InterfacePtr<IQX_WorkspaceSettingsKey> key;
    InterfacePtr<IStringObject> value;
    LPCWSTR buffer = nullptr;
    if (FAILED(SysOpenWorkspaceSettings(m_workspace.c_str(), nullptr, KEY_READ, store.Out())) ||
        FAILED(store->OpenKey(u"SourceControl", KEY_READ, key.Out())))
      return u"<none>";
    LONG number = 0;
    // Text is tried first and a number second, which is returned as its digits: a stored number 30
    // comes back as "30". The string is copied before value lets go of the buffer.
    if (SUCCEEDED(key->GetText(name, value.Out())) && value && SUCCEEDED(value->GetBuffer(&buffer)) && buffer)
      return buffer;
    if (SUCCEEDED(key->GetNumber(name, &number))) return text::FromUtf8(std::to_string(number));
    return u"<none>";
  }

  // Arguments 6 to 14 of a get: the options as a new client has them, with the log file given.
  static void ExpectDefaultOptions(const OrvalangCall& call, const std::u16string& logFile) {
    // Argument index i is checked against numbers[i - 5]: index 7, the append mode, against
    // numbers[2] = 1, and index 11, the refresh rate, against numbers[6] = 5. The second entry
    // just keeps the places aligned, because index 6 is the log file and is compared as text.
    const LONG numbers[] = {1, 0, 1, 0, 0, 1, 5, 0, 0};  // logging, log file (a text), append, ...
    for (size_t i = 5; i < 14; ++i) {
      if (i == 6) {
        EXPECT_EQ(logFile, call.TextAt(i));
        continue;
      }
      EXPECT_EQ(numbers[i - 5], call.NumberAt(i)) << "argument " << i + 1;
      EXPECT_FALSE(call.NullAt(i)) << "argument " << i + 1;
    }
  }

  // The arguments that change nothing of alice's configuration.
  SccArguments Unchanged() const {
    // The texts repeat what Configure writes by default, so a test that alters one field knows
    // that field caused the effect. Change both together.
    SccArguments a;
    a.provider = kProvider;
    a.userId = u"alice";
    a.project = u"proj";
    a.auxProject = Path(u"server");
    a.localRoot = Path(u"alice");
    a.logFile = Path(u"log\\scc.log");
    return a;
  }

  // Appends five texts, then five and four options, in the order the export reads them, and runs
  // it. The result and its null mark are left to the caller, since they vary between tests.
  void Set(OrvalangCall& call, const SccArguments& a) {
    call.Text(a.provider).Text(a.userId).Text(a.project).Text(a.auxProject).Text(a.localRoot);
    call.Boolean(a.logging).Text(a.logFile).Long(a.logAppend).Boolean(a.checkinComments).Boolean(a.offline);
    call.Boolean(a.deleteGenerated).Long(a.refreshRate).Boolean(a.diffFiles).Boolean(a.clobberFiles);
    call.Run(pl_setsourcecontrolinfo);
    EXPECT_EQ(1, call.Answered());
    EXPECT_TRUE(call.Returned());
    // No misreads and fourteen reads together show that the export took each argument once as its
    // proper type, including when it goes on to fail or finds nothing to change.
    EXPECT_EQ(0, call.Misreads());
    EXPECT_EQ(14, call.Read());
  }
};

// What a set did to the connected client: nothing, a reopen of the project (the client stays, the user is
// asked about the local data), or a reconnect (a new client).
enum class Effect { kNothing, kReopen, kReconnect };

TEST_F(SccSettingsExportsTest, TheChangeTableDecidesBetweenNothingReopenAndReconnect) {
  // The second project and the second provider name have to exist, or the cases that move to them
  // could not connect.
  testkit::MakeSccServer((HostPath() / "server").string(), {"alice", "bob:secret"}, "proj2");
  Register(u"Second Server");
  Register(kProvider);  // the default again
  struct Case {
    const char* name;
    std::function<void(SccArguments&)> change;
    Effect effect;
    bool asked;  // whether the old project's local data may go
    bool resultNull;
    // Null skips the check of the stored folder, for the cases where its exact spelling after the
    // set is not part of what is tested.
    const char16_t* storedLocalRoot;  // below the test drive
    const char16_t* storedProject;
  };
  const Case cases[] = {
      {"letter case only",
       [](SccArguments& a) {
         // Provider, user and local folder are compared without regard to letter case, so these
         // three changes together still leave the client in place.
         a.provider = text::ToUpper(*a.provider);
         a.userId = u"ALICE";
         a.localRoot = text::ToUpper(*a.localRoot);
       },
       Effect::kNothing, false, false, nullptr, u"proj"},
      {"one trailing backslash", [](SccArguments& a) { *a.localRoot += u"\\"; }, Effect::kNothing, false, false, u"alice",
       u"proj"},
      {"two trailing backslashes", [](SccArguments& a) { *a.localRoot += u"\\\\"; }, Effect::kReconnect, false, false,
       nullptr, u"proj"},
      {"project only", [](SccArguments& a) { a.project = u"proj2"; }, Effect::kReopen, true, false, u"alice", u"proj2"},
      {"provider and project",
       [](SccArguments& a) {
         // The provider change outweighs the project change: the client is replaced instead of
         // reopened. The question still comes, because the project is a different one.
         a.provider = u"Second Server";
         a.project = u"proj2";
       },
       Effect::kReconnect, true, false, u"alice", u"proj2"},
      {"null over a stored user", [](SccArguments& a) { a.userId.reset(); }, Effect::kReconnect, false, true, u"alice",
       u"proj"},
      {"null clobber flag only", [](SccArguments& a) { a.clobberFiles.reset(); }, Effect::kNothing, false, false, u"alice",
       u"proj"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the same stored settings and a newly made client, so the order of the
    // table does not matter.
    Configure();
    InterfacePtr<IQX_SourceControl> before = Open();
    ASSERT_TRUE(before);
    // State 2 is offline. An offline client is reconnected even without a change, which would hide
    // the difference between the effects.
    ASSERT_NE(2, StateOf(before.Get())) << "online";
    SccArguments arguments = Unchanged();
    c.change(arguments);
    OrvalangCall call(m_pool);
    {
      // Another project asks whether to clear the old one's local data; nothing else asks anything.
      testkit::AutomationGuard guard;
      if (c.asked) guard.OnMessageBox(kReopenQuestion, IDNO);
      Set(call, arguments);
    }
    // The result is 0 in all cases, including the one whose result is also marked null, and its
    // type stays integer there too.
    EXPECT_EQ(0, call.Result());
    EXPECT_EQ(c.resultNull, call.ResultIsNull());
    EXPECT_EQ(VM_TYPE_INTEGER, call.ResultType());
    InterfacePtr<IQX_SourceControl> after = Client();
    // before still holds a reference, so the old client's address cannot be reused and unequal
    // pointers do mean a new client. kNothing and kReopen both keep the client; the question and
    // the stored project tell them apart.
    EXPECT_EQ(c.effect == Effect::kReconnect, after.Get() != before.Get());
    if (c.storedLocalRoot) {
      EXPECT_EQ(Path(c.storedLocalRoot), Setting(u"LocalRoot"));
    }
    EXPECT_EQ(c.storedProject, Setting(u"Project"));
    // The next Configure has to write to a closed workspace, and the next Open has to make a
    // client from it.
    m_host->CloseWorkspace();
  }
}

TEST_F(SccSettingsExportsTest, AnOfflineClientIsReconnectedAndNullOverAbsentIsNoChange) {
  Configure(/*withAuxProject=*/false, /*offline=*/1);
  testkit::AutomationGuard guard;
  // The handler is registered before Open and stays for the whole test, so it answers the dialog
  // whether opening the workspace or the set raises it.
  guard.OnDialog(u"Connect to Source Control", [](const automation::Modal& dialog) {
    automation::Click(GetDlgItem(dialog.window, 1001));
    automation::Click(GetDlgItem(dialog.window, IDOK));
  });
  InterfacePtr<IQX_SourceControl> before = Open();
  ASSERT_TRUE(before);
  ASSERT_EQ(2, StateOf(before.Get()));
  // The connection texts match the stored ones, so no change of text can explain the new client.
  // The default offline = false is what ends up stored as 0.
  SccArguments arguments = Unchanged();
  arguments.auxProject.reset();  // absent before: no change, but a null result
  OrvalangCall call(m_pool);
  Set(call, arguments);
  EXPECT_EQ(0, call.Result());
  EXPECT_TRUE(call.ResultIsNull());
  InterfacePtr<IQX_SourceControl> after = Client();
  ASSERT_TRUE(after);
  // The old client is still held here, so a different pointer proves a new object.
  EXPECT_NE(before.Get(), after.Get());
  EXPECT_EQ(u"0", Setting(u"Offline"));
}

TEST_F(SccSettingsExportsTest, OptionsAreStoredAndNoneRemovesTheSettings) {
  Configure();
  ASSERT_TRUE(Open());
  SccArguments arguments = Unchanged();
  // Each option from here on is set away from its default, for example a refresh rate of 30
  // instead of 5. A value that was never stored therefore cannot pass as stored.
  arguments.logging = false;
  arguments.logFile = Path(u"log\\other.log");
  arguments.logAppend = 0;
  arguments.checkinComments = true;
  arguments.deleteGenerated = false;
  arguments.refreshRate = 30;
  arguments.diffFiles = true;
  arguments.clobberFiles = true;
  {
    OrvalangCall call(m_pool);
    Set(call, arguments);
    EXPECT_EQ(0, call.Result());
  }
  // Setting returns numbers as text, so a true flag is expected as "1" and a false one as "0".
  for (auto [name, value] : {std::pair{u"Logging", u"0"}, {u"LogAppend", u"0"}, {u"CheckinComments", u"1"},
                             {u"DelGenFiles", u"0"}, {u"RefreshRate", u"30"}, {u"DiffFiles", u"1"},
                             {u"ClobberFiles", u"1"}})
    EXPECT_EQ(value, Setting(name)) << text::ToUtf8(name);
  EXPECT_EQ(Path(u"log\\other.log"), Setting(u"LogFile"));

  // The other arguments stay filled in, which shows that the provider name alone decides that the
  // settings are removed.
  arguments.provider = u"(none)";
  // Set appends fourteen arguments to the frame it is given, so a second set needs a new one.
  OrvalangCall none(m_pool);
  Set(none, arguments);
  EXPECT_EQ(0, none.Result());
  EXPECT_FALSE(Client()) << "the reconnect finds no provider";
  EXPECT_EQ(0, QX_IsSourceControlConfigured(m_host->Context())) << "no options left behind either";
  EXPECT_EQ(u"<none>", Setting(u"Logging"));
}

TEST_F(SccSettingsExportsTest, AFailedStoreIsMinusOneAndWritesNothing) {
  Configure();
  ASSERT_TRUE(Open());
  m_host->CloseWorkspace();  // no current workspace: nowhere to store
  SccArguments arguments = Unchanged();
  arguments.refreshRate = 42;
  OrvalangCall call(m_pool);
  Set(call, arguments);
  EXPECT_EQ(-1, call.Result());
  // A failed store differs from a null argument: the result is -1 but not null, because all the
  // arguments had values.
  EXPECT_FALSE(call.ResultIsNull());
  EXPECT_EQ(u"<none>", Setting(u"RefreshRate"));
}

TEST_F(SccSettingsExportsTest, GetReadsTheClientsSettings) {
  Configure();
  ASSERT_TRUE(Open());
  OrvalangCall call(m_pool);
  // The starting values all differ from the expected ones, such as 9 against a refresh rate of 5,
  // so an argument the export fails to write is noticed.
  call.RefText(u"x").RefText(u"x").RefText(u"x").RefText(u"x").RefText(u"x").RefBoolean(false).RefText(u"x");
  call.RefLong(9).RefBoolean(true).RefBoolean(true).RefBoolean(false).RefLong(9).RefBoolean(true).RefBoolean(true);
  call.Run(pl_getsourcecontrolinfo);
  EXPECT_EQ(1, call.Answered());
  EXPECT_EQ(0, call.Result());
  EXPECT_FALSE(call.ResultIsNull());
  EXPECT_EQ(kProvider, call.TextAt(0));
  EXPECT_EQ(u"alice", call.TextAt(1));
  EXPECT_EQ(u"proj", call.TextAt(2));
  EXPECT_EQ(Path(u"server"), call.TextAt(3));
  EXPECT_EQ(Path(u"alice"), call.TextAt(4));
  ExpectDefaultOptions(call, Path(u"log\\scc.log"));
}

TEST_F(SccSettingsExportsTest, GetWithoutAClientGivesTheDefaultsAndLeavesTheConnectionTextsAlone) {
  {
    // This workspace has no SCC settings, so opening it gives no client, while its folder is still
    // there for the defaults.
    MakeFile("ws/plain.qxw", "Save Format v1.0\r\n@begin Targets\r\n@end;\r\n");
    ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"ws\\plain.qxw")));
    OrvalangCall call(m_pool);
    // The null user checks two things at once: it makes the result null, and the export leaves it
    // null instead of putting a text there.
    call.RefText(u"p").RefText(std::nullopt).RefText(u"j").RefText(u"a").RefText(u"x").RefBoolean(false);
    call.RefText(u"x").RefLong(9).RefBoolean(true).RefBoolean(true).RefBoolean(false).RefLong(9);
    call.RefBoolean(true).RefBoolean(std::nullopt);
    call.Run(pl_getsourcecontrolinfo);
    // The answer is -1 for want of a client, yet the local folder and the options are still filled
    // in. A caller cannot take -1 to mean that its arguments are untouched.
    EXPECT_EQ(-1, call.Result());
    EXPECT_TRUE(call.ResultIsNull()) << "the second argument was null";
    EXPECT_EQ(u"p", call.TextAt(0));
    EXPECT_EQ(u"(null)", call.TextAt(1));
    EXPECT_EQ(u"j", call.TextAt(2));
    EXPECT_EQ(u"a", call.TextAt(3));
    // The defaults come from the workspace's place: T:\ws\plain.qxw gives the folder T:\ws and the
    // log file T:\ws\qxsms.log.
    EXPECT_EQ(Path(u"ws"), call.TextAt(4));
    ExpectDefaultOptions(call, Path(u"ws\\qxsms.log"));
    m_host->CloseWorkspace();
  }
  // Without any workspace nothing is stored.
  OrvalangCall call(m_pool);
  call.RefText(u"p").RefText(u"u").RefText(u"j").RefText(u"a").RefText(u"x").RefBoolean(false).RefText(u"x");
  call.RefLong(9).RefBoolean(true).RefBoolean(true).RefBoolean(false).RefLong(9).RefBoolean(true).RefBoolean(true);
  call.Run(pl_getsourcecontrolinfo);
  EXPECT_EQ(-1, call.Result());
  // The local folder and the append mode keep the values passed in, where the call above replaced
  // both.
  EXPECT_EQ(u"x", call.TextAt(4));
  EXPECT_EQ(9, call.NumberAt(7));
}

// The settings dialog as the user-interface object would show it, recorded.
class RecordingUserUI final : public SourceControlNS::ISourceControlUserUI {
 public:
  // The methods other than ShowSettingsDialog are here because the interface demands them, and
  // they answer without doing anything.
  HRESULT GetPubWorkspaceMenu(IUnknown*, IUnknown*) override { return E_NOTIMPL; }
  HRESULT GetGitMenu(IUnknown*, IUnknown*) override { return E_NOTIMPL; }
  HRESULT GetSvnMenu(IUnknown*, IUnknown*) override { return E_NOTIMPL; }
  LONG SelectSystemType(LONG*, LONG*, IUnknown*) override { return 0; }
  LONG ShowLoginDialog(IUnknown*, LONG, SourceControlNS::USER_INFO_LIST*, LPCWSTR) override { return 0; }
  LONG ShowConnectWorkspaceDialog(IUnknown*, LONG, SourceControlNS::USER_INFO_LIST*, LPCWSTR) override { return 0; }
  LONG ShowCommitDialog(LPWSTR, LONG, LONG*, IUnknown*, SourceControlNS::ITaskData*, LPCWSTR, LPCWSTR, LONG) override {
    return 0;
  }
  LONG ShowCommitDialogNoComment(IUnknown*, SourceControlNS::ITaskData*, LPCWSTR, LPCWSTR, LONG) override { return 0; }
  // Keeps the arguments and returns the prepared answer without opening a window, so the choice of
  // system can be checked without a dialog.
  LONG ShowSettingsDialog(IUnknown* ideObject, LONG system, LONG ignored, LPCWSTR caption) override {
    shownFor = ideObject;
    this->system = system;
    third = ignored;
    this->caption = caption ? caption : u"(null)";
    return answer;
  }
  LONG ShowGitUserInfoDialog(IUnknown*, LPWSTR, LONG, LPWSTR, LONG, LONG) override { return 0; }
  LONG LoadString(LPWSTR, LONG, LONG) override { return 0; }
  // Empty because the object is a local variable of the test and must not be deleted through the
  // interface.
  void Release() override {}

  LONG answer = 0;
  IUnknown* shownFor = nullptr;
  // -1 is kept until the dialog is asked for, which is how a test sees that nothing was shown.
  LONG system = -1, third = -1;
  std::u16string caption;
};

TEST_F(SccSettingsExportsTest, AdvancedOptionsPickTheSystemByName) {
  struct Case {
    const char16_t* name;
    LONG system;  // -1: no dialog
  };
  // The names must match exactly, letter case included: "Git" picks system 2 while "git" picks
  // none.
  const Case cases[] = {{u"Subversion (SVN)", 1}, {u"Git", 2}, {u"git", -1}, {u"svn", -1}, {u"SCC Folder Server", -1}};
  // Adopt takes over the reference that came with the pointer. The workspace is the one the base
  // set-up opened, and the dialog has to be given the same object.
  InterfacePtr<IUnknown> workspace = InterfacePtr<IUnknown>::Adopt(SysGetWorkspace(nullptr));
  ASSERT_TRUE(workspace);
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.name));
    RecordingUserUI ui;
    // 0x10001 is 65537; its low 16 bits are 1, which is the result expected below when a dialog is
    // shown.
    ui.answer = 0x10001;  // only the low 16 bits come back
    LONG result = qxlib::ShowAdvancedOptions(ui, c.name);
    EXPECT_EQ(c.system, ui.system);
    EXPECT_EQ(c.system < 0 ? 0 : 1, result);
    if (c.system < 0) continue;
    EXPECT_EQ(u"Source Control Advanced Settings", ui.caption);
    EXPECT_EQ(0, ui.third);
    EXPECT_EQ(workspace.Get(), ui.shownFor);
  }
  // Called as the machine calls it: a name that picks no system shows nothing; a null name is a null 0.
  for (Text name : {Text(u"git"), Text()}) {
    OrvalangCall call(m_pool);
    call.Text(name).Run(pl_sourcecontroladvancedoptions);
    EXPECT_EQ(1, call.Answered());
    EXPECT_EQ(0, call.Result());
    // Both names answer 0, so the null mark is the one thing that tells a null name from an
    // unknown one.
    EXPECT_EQ(!name, call.ResultIsNull());
  }
}

// Called as the machine calls it, the real settings dialog opens on the open workspace: OK answers 1 and
// writes the chosen tool, Cancel answers 0 and writes nothing.
TEST_F(SccSettingsExportsTest, AdvancedOptionsOpenTheSettingsDialogOnTheWorkspace) {
  MakeFile("tools/diff.exe", "program");
  const std::u16string program = Path(u"tools\\diff.exe");
  auto stored = [](LPCWSTR key) {
    WCHAR value[520] = {};
    SysReadProfileString(SysGetContext(), u"SourceControl", key, u"<none>", value, 520);
    return std::u16string(value);
  };
  struct Case {
    const char16_t* name;
    bool ok;
    const char16_t* key;  // the diff program of the system shown
  };
  // The two cases use different keys, so the program stored by the OK case cannot show up in the
  // cancelled one.
  for (const Case& c : {Case{u"Git", true, u"GitDiffProgram"}, Case{u"Subversion (SVN)", false, u"SvnDiffProgram"}}) {
    SCOPED_TRACE(text::ToUtf8(c.name));
    bool shown = false;
    testkit::AutomationGuard guard;
    // The handler runs while the call below has the dialog open, so the locals it captures by
    // reference are still alive.
    guard.OnDialog(u"Source Control Advanced Settings", [&](const automation::Modal& modal) {
      shown = true;
      HWND diffPage = nullptr;
      // GetDlgItem looks at direct children alone, so each child of the dialog is asked in turn.
      // The diff page is recognised by having a control 125.
      for (HWND child = GetWindow(modal.window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgItem(child, 125)) diffPage = child;
      ASSERT_NE(nullptr, diffPage);
      ASSERT_TRUE(automation::SelectRow(GetDlgItem(diffPage, 125), 5));
      ASSERT_TRUE(automation::ReplaceText(GetDlgItem(diffPage, 121), program));
      // The click comes last, because it closes the dialog and the controls used above go with it.
      ASSERT_TRUE(automation::ClickButton(modal.window, c.ok ? u"OK" : u"Cancel"));
    });
    OrvalangCall call(m_pool);
    call.Text(std::u16string(c.name)).Run(pl_sourcecontroladvancedoptions);
    EXPECT_TRUE(shown);
    EXPECT_EQ(1, call.Answered());
    EXPECT_EQ(c.ok ? 1 : 0, call.Result());
    EXPECT_EQ(c.ok ? program : u"<none>", stored(c.key));
  }
}

}  // namespace
}  // namespace scctest

// engine_settings_exports_test.cpp - Orvalang storing and reading the workspace's Git and Subversion settings
// through the real engine, tested against a bare Git repository and an svnadmin repository on the test drive.
#include <gtest/gtest.h>
#include <module_export.h>
#include <qxsys190.h>
#include <win/paths.h>
#include <win/text.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvalang_frame.h"
#include "scc/provider_list.h"
#include "scc/query_exports.h"
#include "scc/settings_exports.h"
#include "scc/source_control_exports.h"
#include "scc/source_control.h"
#include "scc_fixture.h"
#include "testkit/sample_repositories.h"

namespace scctest {
namespace {

using Text = std::optional<std::u16string>;
// AttachEngine passes this path to CreateRegInfo together with HKEY_CURRENT_USER, so it is
// relative to that root and must not name it again.
constexpr char16_t kEngineSettingsKey[] = u"Software\\Orvanta\\190\\SourceControl";
// These are the property ids that GetProperty takes. They have gaps, so each number is spelled
// out; a changed number would make a test read a different setting.
enum : LONG { kType = 0, kName = 1, kServerUrl = 3, kLocalPath = 4, kLogAll = 5, kRefreshRate = 9, kAuthor = 10 };

// One value of the Git or Subversion settings, in Orvalang's order.
struct Value {
  // The kind decides which field below counts and which OrvalangCall method Pass and ReadBack use
  // for the value.
  enum Kind { kText, kBoolean, kLong } kind = kText;
  std::u16string text;
  // Holds a long as it is and a boolean as 1 or 0, so Expected can print both in the same way.
  LONG number = 0;
  // Makes Pass send a null of the value's own kind. Expected ignores the flag and still prints the
  // text or number.
  bool isNull = false;
};
// These three makers fill Value by position, so reordering its fields means changing them too.
// B(true), for instance, gives an empty text and the number 1.
Value T(std::u16string text) { return {Value::kText, std::move(text), 0, false}; }
Value B(bool on) { return {Value::kBoolean, u"", on ? 1 : 0, false}; }
Value L(LONG number) { return {Value::kLong, u"", number, false}; }

// A test attaches the engine, passes a row of values to one of Orvalang's set functions, and
// checks the outcome along two routes: through the matching get function (ReadBack) and through
// the engine's own config and state objects (EngineText, EngineNumber, EngineSystem). The exports
// reach the engine through engineModule in the system context, so AttachEngine must run before the
// first call; a test that leaves it out sees the behaviour without an engine.
class EngineSettingsExportsTest : public SccFixture {
 protected:
  // The base fixture goes first because the tool environment is built from Home().
  void SetUp() override {
    SccFixture::SetUp();
    m_tools = std::make_unique<testkit::ToolEnvironment>(Home());
    qxhost::SetSccClientEntries({CreateWorkspaceClient, QX_LaunchProcessSccQueue});
  }
  // Takes things down in the reverse order of use: the helper is uninitialized while the engine is
  // still in the context, and the workspace reference is released before the workspace closes. The
  // checks on each member let this run after a test that never attached the engine, or after an
  // assertion that stopped AttachEngine halfway.
  void TearDown() override {
    if (m_helper) m_helper->Uninitialize();
    // Tests the flag rather than m_previousEngine, since null is a valid earlier value that has to
    // be put back as well.
    if (m_attached) SysGetContext()->engineModule = m_previousEngine;
    if (m_workspaceObject) m_workspaceObject->Release();
    m_tools.reset();
    m_host->CloseWorkspace();
    qxhost::SetSccClientEntries({});
    SccFixture::TearDown();
  }

  // The bare repository's folder as the Git library reaches it.
  std::u16string RemoteUrl() const { return text::FromUtf8((HostPath() / "remote.git").string()); }

  // The engine as the IDE holds it, on the open workspace.
  void AttachEngine() {
    m_engine = LoadLibraryW(u"QXSourceControl190.dll");
    ASSERT_NE(nullptr, m_engine) << "QXSourceControl190.so must lie beside the test program";
    m_create = QX_EXPORT(m_engine, CreateSourceControlInterface);
    ASSERT_NE(nullptr, m_create);
    // The factory picks the interface by number: 3 is the helper, 2 the config and 1 the state. It
    // returns an untyped result, so the cast must match the number.
    m_helper = static_cast<SourceControlNS::IHelper*>(m_create(3));
    ASSERT_NE(nullptr, m_helper);
    m_workspaceObject = SysGetWorkspace(nullptr);
    ASSERT_NE(nullptr, m_workspaceObject);
    // The record has to carry the workspace before Initialize reads it. It is a member, so its
    // address stays valid after this method returns.
    m_record.config = m_workspaceObject;
    ASSERT_EQ(0, m_helper->Initialize(&m_record));
    ASSERT_EQ(0, m_helper->CreateRegInfo(HKEY_CURRENT_USER, kEngineSettingsKey));
    // The old module is saved before it is replaced, and the flag is set last, so an assertion
    // failing further up leaves the context untouched and TearDown has nothing to restore.
    m_previousEngine = SysGetContext()->engineModule;
    SysGetContext()->engineModule = m_engine;
    m_attached = true;
  }

  // The engine on a bare repository's Git settings, stored as Orvalang stores them.
  void AttachEngineOnGit() {
    // The repository has to exist before the settings are passed, because the set function tries a
    // non-empty URL and refuses one it can't reach.
    testkit::RunTool(HostPath(), "git init -q --bare remote.git");
    // A failed ASSERT in AttachEngine only returns from AttachEngine; this wrapper stops the
    // caller too, before it uses an engine that isn't there.
    ASSERT_NO_FATAL_FAILURE(AttachEngine());
    OrvalangCall git(m_pool);
    Pass(git, GitValues(RemoteUrl()));
    git.Run(pl_setgitsourcecontrolinfo);
    ASSERT_EQ(0, git.Result());
  }

  // The engine's own reading of a text setting; "(failed)" when it has none.
  std::u16string EngineText(LONG id) {
    // A new config object is made for each reading and released before returning, so no reference
    // is left for TearDown to drop.
    auto* config = static_cast<SourceControlNS::IConfig*>(m_create(2));
    if (!config) return u"(no config)";
    WCHAR buffer[1024] = {};
    // Kind 0 asks for text, and the size is given in characters; EngineNumber gives its size in
    // bytes.
    LONG result = config->GetProperty(id, 0, buffer, 1024);
    config->Release();
    return result == 0 ? std::u16string(buffer) : u"(failed)";
  }
  LONG EngineNumber(LONG id, LONG kind) {
    auto* config = static_cast<SourceControlNS::IConfig*>(m_create(2));
    // Returned as it stands when there is no config object. It differs from the values the tests
    // expect, 15 and 1, so a missing reading can't pass for a good one.
    LONG value = -999;
    if (config) {
      config->GetProperty(id, kind, &value, sizeof value);
      config->Release();
    }
    return value;
  }
  LONG EngineSystem() {
    auto* state = static_cast<SourceControlNS::IState*>(m_create(1));
    return state ? state->GetSystemType() : -1;
  }

  // Adds the values as arguments in list order, so a value's index is its argument position. A
  // null becomes an empty optional of the same kind, which keeps the argument's type.
  static void Pass(OrvalangCall& call, const std::vector<Value>& values) {
    for (const Value& value : values) {
      if (value.kind == Value::kText)
        call.Text(value.isNull ? Text() : Text(value.text));
      else if (value.kind == Value::kBoolean)
        call.Boolean(value.isNull ? std::optional<bool>() : std::optional<bool>(value.number != 0));
      else
        call.Long(value.isNull ? std::optional<LONG>() : std::optional<LONG>(value.number));
    }
  }
  // Reads every setting back through Orvalang's get function, into variables that start non-empty.
  std::vector<std::u16string> ReadBack(OrvalangCall::Function get, const std::vector<Value>& shape) {
    // The starting values false, -7 and "stale" show afterwards whether the get function wrote to
    // a variable or left it alone.
    OrvalangCall call(m_pool);
    for (const Value& value : shape) {
      if (value.kind == Value::kBoolean)
        call.RefBoolean(false);
      else if (value.kind == Value::kLong)
        call.RefLong(-7);
      else
        call.RefText(u"stale");
    }
    call.Run(get);
    EXPECT_EQ(0, call.Result());
    EXPECT_FALSE(call.ResultIsNull());
    std::vector<std::u16string> read;
    // Numbers and booleans are turned into decimal text, as in Expected, so one vector comparison
    // covers the whole row: B(true) reads back as "1" and L(15) as "15".
    for (size_t i = 0; i < shape.size(); ++i)
      read.push_back(shape[i].kind != Value::kText ? text::FromUtf8(std::to_string(call.NumberAt(i))) : call.TextAt(i));
    return read;
  }
  static std::vector<std::u16string> Expected(const std::vector<Value>& values) {
    std::vector<std::u16string> texts;
    for (const Value& value : values)
      texts.push_back(value.kind != Value::kText ? text::FromUtf8(std::to_string(value.number)) : value.text);
    return texts;
  }

  // Twelve values with the URL at index 5, so a set function that stops at a bad URL has read 6.
  // Tests also rely on index 4 being the e-mail and index 11 the refresh rate.
  std::vector<Value> GitValues(const std::u16string& url) const {
    return {T(u"Git"), T(u"ann"), T(u""),     T(u"Ann Author"),           T(u"ann@example.org"), T(url),
            T(Path(u"ws")), B(true), T(Path(u"log\\git.log")), L(2), B(true), L(15)};
  }
  // Ten values with the URL at index 3, so stopping there means 4 were read.
  std::vector<Value> SvnValues(const std::u16string& url) const {
    return {T(u"Subversion (SVN)"), T(u""), T(u""), T(url), T(Path(u"ws")), B(true), T(Path(u"log\\svn.log")),
            L(2),                    B(true), L(15)};
  }

  std::unique_ptr<testkit::ToolEnvironment> m_tools;
  HMODULE m_engine = nullptr;
  HMODULE m_previousEngine = nullptr;
  // True only once the engine stands in the system context, which tells TearDown to put
  // m_previousEngine back.
  bool m_attached = false;
  CreateSourceControlInterfaceFunc m_create = nullptr;
  SourceControlNS::IHelper* m_helper = nullptr;
  // A reference this fixture owns from SysGetWorkspace until TearDown releases it.
  IUnknown* m_workspaceObject = nullptr;
  SourceControlNS::SourceControlHostRecord m_record{};
};

TEST_F(EngineSettingsExportsTest, GitSettingsOfAReachableRepositoryAreStoredAndReadBack) {
  testkit::RunTool(HostPath(), "git init -q --bare remote.git");
  AttachEngine();
  const std::vector<Value> values = GitValues(RemoteUrl());
  OrvalangCall call(m_pool);
  Pass(call, values);
  call.Run(pl_setgitsourcecontrolinfo);
  EXPECT_EQ(1, call.Answered());
  EXPECT_EQ(0, call.Result());
  EXPECT_FALSE(call.ResultIsNull());
  EXPECT_EQ(12, call.Read());
  EXPECT_EQ(Expected(values), ReadBack(pl_getgitsourcecontrolinfo, values));
  // Asking the engine directly guards against a set and a get function that share the same mistake
  // and so agree with each other.
  EXPECT_EQ(RemoteUrl(), EngineText(kServerUrl));
  EXPECT_EQ(u"Ann Author", EngineText(kAuthor));
  EXPECT_EQ(15, EngineNumber(kRefreshRate, 2));
  EXPECT_EQ(SourceControlNS::kSystemGit, EngineSystem());
}

TEST_F(EngineSettingsExportsTest, UnreachableRepositoriesGiveTheMappedCodeAndStoreNothing) {
  // The repository must exist so that the first two cases differ: "/nothere" is a missing path
  // inside it, while "-missing" names a neighbouring folder that was never made.
  testkit::RunTool(HostPath(), "svnadmin create repo");
  AttachEngine();
  const std::u16string svn = text::FromUtf8(testkit::SvnFileUrl(HostPath()));
  struct Case {
    bool git;
    std::u16string url;
    LONG result;
  };
  const Case cases[] = {
      {false, svn + u"/nothere", -6},  // the engine's 16: no such path in the repository
      {false, svn + u"-missing", -4},  // 7: no repository there
      {false, u"bogus://x/y", -5},     // 8: not a URL the client library knows
      {true, text::FromUtf8((HostPath() / "missing.git").string()), -6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.url));
    // The engine stays loaded between tests, as the IDE keeps it: compare with what it held before.
    const std::u16string before = EngineText(kServerUrl);
    std::vector<Value> values = c.git ? GitValues(c.url) : SvnValues(c.url);
    OrvalangCall call(m_pool);
    Pass(call, values);
    call.Run(c.git ? pl_setgitsourcecontrolinfo : pl_setsvnsourcecontrolinfo);
    EXPECT_EQ(c.result, call.Result());
    EXPECT_FALSE(call.ResultIsNull());
    // The URL is the sixth Git value and the fourth Subversion value, so these counts show that
    // reading stopped right after it.
    EXPECT_EQ(c.git ? 6 : 4, call.Read()) << "the settings after the URL are not read";
    EXPECT_EQ(before, EngineText(kServerUrl));
  }
}

// No repository is created here, so a result of 0 can only come from skipping the reachability
// test.
TEST_F(EngineSettingsExportsTest, AnEmptyGitUrlIsNotTested) {
  AttachEngine();
  OrvalangCall call(m_pool);
  Pass(call, GitValues(u""));
  call.Run(pl_setgitsourcecontrolinfo);
  EXPECT_EQ(0, call.Result());
  EXPECT_EQ(12, call.Read()) << "no test: every setting read and handed to the engine";
}

TEST_F(EngineSettingsExportsTest, SubversionSettingsOfARepositoryAreStoredAndReadBack) {
  testkit::RunTool(HostPath(), "svnadmin create repo");
  AttachEngine();
  const std::u16string url = text::FromUtf8(testkit::SvnFileUrl(HostPath()));
  const std::vector<Value> values = SvnValues(url);
  OrvalangCall call(m_pool);
  Pass(call, values);
  call.Run(pl_setsvnsourcecontrolinfo);
  EXPECT_EQ(0, call.Result());
  EXPECT_EQ(10, call.Read());
  EXPECT_EQ(Expected(values), ReadBack(pl_getsvnsourcecontrolinfo, values));
  EXPECT_EQ(url, EngineText(kServerUrl));
  // Kind 1 reads the property as a boolean; the refresh rate in the Git test uses kind 2 for a
  // long.
  EXPECT_EQ(1, EngineNumber(kLogAll, 1));
  EXPECT_EQ(SourceControlNS::kSystemSubversion, EngineSystem());
}

TEST_F(EngineSettingsExportsTest, WithoutTheEngineNothingIsStoredAndTheGetsGiveEmptyTexts) {
  // Checks the premise of the test: an engine left in the context by an earlier test would make
  // the calls below succeed.
  ASSERT_EQ(nullptr, SysGetContext()->engineModule);
  for (bool git : {true, false}) {
    SCOPED_TRACE(git ? "git" : "svn");
    // The Git row has an empty URL, which would succeed with an engine attached, so its -6 comes
    // from the missing engine and not from the URL.
    std::vector<Value> values = git ? GitValues(u"") : SvnValues(u"file:///nowhere");
    OrvalangCall call(m_pool);
    Pass(call, values);
    call.Run(git ? pl_setgitsourcecontrolinfo : pl_setsvnsourcecontrolinfo);
    EXPECT_EQ(-6, call.Result()) << "nothing could be stored";
    std::vector<std::u16string> read = ReadBack(git ? pl_getgitsourcecontrolinfo : pl_getsvnsourcecontrolinfo, values);
    // The get functions still answer 0 here, as ReadBack checks. Texts are emptied, while numbers
    // and booleans keep the starting values that ReadBack gave them.
    for (size_t i = 0; i < values.size(); ++i) {
      if (values[i].kind == Value::kBoolean)
        EXPECT_EQ(u"0", read[i]) << i << ": left as it was";
      else if (values[i].kind == Value::kLong)
        EXPECT_EQ(u"-7", read[i]) << i << ": left as it was";
      else
        EXPECT_EQ(u"", read[i]) << i;
    }
  }
}

TEST_F(EngineSettingsExportsTest, NullArgumentsMakeANullResult) {
  testkit::RunTool(HostPath(), "git init -q --bare remote.git");
  AttachEngine();
  std::vector<Value> values = GitValues(RemoteUrl());
  values[4].isNull = true;   // e-mail
  values[11].isNull = true;  // refresh rate
  OrvalangCall call(m_pool);
  Pass(call, values);
  call.Run(pl_setgitsourcecontrolinfo);
  // A null argument does not stop the store: the call answers 0, and only the null flag on the
  // result tells the caller.
  EXPECT_EQ(0, call.Result());
  EXPECT_TRUE(call.ResultIsNull());
  OrvalangCall get(m_pool);
  get.RefText(std::nullopt);
  // With the null variable before them these make twelve, the number of Git settings. The first
  // one is still filled with "Git" although the result is null.
  for (int i = 0; i < 11; ++i) get.RefText(u"x");
  get.Run(pl_getgitsourcecontrolinfo);
  EXPECT_TRUE(get.ResultIsNull());
  EXPECT_EQ(u"Git", get.TextAt(0));
}

// The SCC settings function hands the engine the new provider only once the SCC settings were stored.
TEST_F(EngineSettingsExportsTest, TheEngineKeepsItsGitSettingsWhenTheSccStoreFails) {
  ASSERT_NO_FATAL_FAILURE(AttachEngineOnGit());
  ASSERT_EQ(SourceControlNS::kSystemGit, EngineSystem());
  // Called twice with the same arguments, so the folder in the way is the only thing that differs
  // between the -1 and the 0.
  auto setScc = [&] {
    OrvalangCall call(m_pool);
    call.Text(kProvider).Text(u"alice").Text(u"proj").Text(Path(u"server")).Text(Path(u"alice"));
    call.Boolean(true).Text(Path(u"log\\scc.log")).Long(1).Boolean(false).Boolean(false).Boolean(true).Long(5);
    call.Boolean(false).Boolean(false);
    call.Run(pl_setsourcecontrolinfo);
    return call.Result();
  };
  // The workspace's settings file cannot be replaced while a folder stands where its new copy goes.
  {
    // Writing a key makes sure that a settings file exists for the search below to find. The inner
    // block drops both interfaces before that search.
    InterfacePtr<IQX_WorkspaceSettings> store;
    InterfacePtr<IQX_WorkspaceSettingsKey> key;
    ASSERT_EQ(S_OK, SysOpenWorkspaceSettings(m_workspace.c_str(), nullptr, KEY_WRITE, store.Out()));
    ASSERT_EQ(S_OK, store->CreateKey(u"Other", KEY_WRITE, key.Out()));
  }
  std::vector<std::filesystem::path> blocked;
  for (const auto& file : std::filesystem::directory_iterator(platform::DataFolder() + "/workspaces"))
    if (file.path().extension() == ".settings") blocked.push_back(file.path().string() + ".new");
  // With nothing blocked the first store would succeed, and the test would no longer exercise a
  // failure.
  ASSERT_FALSE(blocked.empty());
  for (const auto& path : blocked) std::filesystem::create_directories(path);
  EXPECT_EQ(-1, setScc());
  EXPECT_EQ(SourceControlNS::kSystemGit, EngineSystem());
  EXPECT_EQ(u"Git", EngineText(kType));
  // The folders are still empty, as remove requires of a directory. They must go before the second
  // store can write its new copy.
  for (const auto& path : blocked) std::filesystem::remove(path);
  // Stored: the engine lets go of Git for the SCC provider.
  EXPECT_EQ(0, setScc());
  EXPECT_EQ(SourceControlNS::kSystemNone, EngineSystem());
}

// The installed providers end with the engine's system, named as the engine's settings name it.
TEST_F(EngineSettingsExportsTest, TheProviderListEndsWithTheEnginesSystem) {
  testkit::RunTool(HostPath(), "git init -q --bare remote.git");
  testkit::RunTool(HostPath(), "svnadmin create repo");
  AttachEngine();
  struct Case {
    bool git;
    std::u16string url;
    const char16_t* name;
  };
  // Both cases run on one attached engine, so the second also shows that Subversion takes Git's
  // place in the list and is not added after it.
  const Case cases[] = {{true, RemoteUrl(), u"Git"},
                        {false, text::FromUtf8(testkit::SvnFileUrl(HostPath())), u"Subversion (SVN)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.name));
    OrvalangCall call(m_pool);
    Pass(call, c.git ? GitValues(c.url) : SvnValues(c.url));
    call.Run(c.git ? pl_setgitsourcecontrolinfo : pl_setsvnsourcecontrolinfo);
    ASSERT_EQ(0, call.Result());
    ShrList* list = SCC_ListInstalledProviders(m_pool);
    ASSERT_NE(nullptr, list);
    std::vector<std::u16string> rows;
    // The names and keys are copied into strings here, so the rows outlive the list, which is
    // destroyed before they are compared.
    for (ShrListNode* node = list->first; node; node = node->next) {
      auto* record = static_cast<SCC_ProviderRecord*>(node->data);
      rows.push_back(std::u16string(record->name) + u" -> " + record->key);
    }
    ShrListDestroyAll(list);
    // The SCC provider comes with its registry key and the engine's system with an empty one.
    // Comparing whole vectors also rules out extra rows.
    EXPECT_EQ((std::vector<std::u16string>{std::u16string(kProvider) + u" -> " + ProviderKey(kProvider),
                                           std::u16string(c.name) + u" -> "}),
              rows);
  }
}

// Orvalang's queries name the engine's system first: the system type, the default provider even with an SCC
// provider configured, and the provider array's last name.
TEST_F(EngineSettingsExportsTest, QueriesNameTheEnginesSystem) {
  ASSERT_NO_FATAL_FAILURE(AttachEngineOnGit());
  // Unlike the Orvalang functions, this one reports success as 1. The SCC provider it stores is
  // what the engine's system has to win against below.
  ASSERT_EQ(1, SCC_StoreConnectionSettings(nullptr, kProvider, u"alice", u"proj", Path(u"server").c_str(),
                                           Path(u"alice").c_str()));

  OrvalangCall type(m_pool);
  // The variable starts as "before", so a query that answered 0 without writing would be noticed.
  type.RefText(u"before").Run(PL_GetSourceControlSystemType);
  EXPECT_EQ(0, type.Result());
  EXPECT_FALSE(type.ResultIsNull());
  EXPECT_EQ(u"Git", type.TextAt(0));

  OrvalangCall provider(m_pool);
  provider.RefText(u"before").Run(pl_getdefaultsourceprovider);
  EXPECT_EQ(0, provider.Result());
  EXPECT_EQ(u"Git", provider.TextAt(0));

  OrvalangCall providers(m_pool);
  providers.RefArray().Run(pl_getsourceproviders);
  EXPECT_EQ(0, providers.Result());
  // An array that comes back null is compared as an empty one, which fails the check instead of
  // reading a missing value.
  EXPECT_EQ((std::vector<std::u16string>{kProvider, u"Git"}), providers.ArrayAt(0).value_or(std::vector<std::u16string>{}));
}

}  // namespace
}  // namespace scctest

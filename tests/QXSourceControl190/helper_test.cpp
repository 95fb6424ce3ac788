// The helper: initialisation, its flags and roots, named objects, the tree-view observer, menus and commands.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "settings/reg_info.h"
#include "test_helpers.h"
#include "bridges/treeview_observer.h"

using namespace SourceControlNS;
using namespace enginetest;


class HelperTest : public EngineTest {
 protected:
  RecordingDispatcher m_tasks;
};

TEST_F(HelperTest, InitialiseMakesAFreshContextAndUninitialiseEmptiesIt) {
  EXPECT_FALSE(Helper().HasContext());
  EXPECT_EQ(-1, Helper().Uninitialize()) << "nothing to uninitialise";
  int destroyed = 0;
  Helper().SetObject(u"early", new Tracked(&destroyed));
  EXPECT_EQ(1, destroyed) << "without a context nobody could own the object";

  ASSERT_EQ(0, Helper().Initialize(&m_record));
  EXPECT_EQ(m_host.get(), Helper().GetHostConfig());
  Helper().SetObject(kGitClientName, new Tracked(&destroyed));
  ASSERT_EQ(0, Helper().Initialize(nullptr));
  EXPECT_EQ(2, destroyed) << "a second initialisation starts with a fresh context";
  EXPECT_EQ(nullptr, Helper().GetObject(kGitClientName));
  EXPECT_EQ(m_host.get(), Helper().GetHostConfig()) << "a null record keeps the host";

  SetTaskDispatcher(&m_tasks);
  Helper().SetObject(kRegInfoName, new Tracked(&destroyed));
  EXPECT_EQ(0, Helper().Uninitialize());
  EXPECT_EQ(1, m_tasks.shutdowns);
  EXPECT_EQ(3, destroyed);
  EXPECT_FALSE(Helper().HasContext());
}

TEST_F(HelperTest, BusyFlagAndNamesOfTheLibrariesItLoads) {
  EXPECT_EQ(0, Helper().IsBusy());
  Helper().SetBusy(1);
  EXPECT_EQ(1, Helper().IsBusy());
  Helper().SetBusy(0);
  EXPECT_EQ(0, Helper().IsBusy());

  SetLibraryNamesForTesting(u"QXLIB190.dll", u"qxsys190.dll");
  std::u16string name;
  Helper().GetSystemLibraryName(name);
  EXPECT_EQ(u"qxsys190.dll", name);
  Helper().GetPainterLibraryName(name);
  EXPECT_EQ(u"QXLIB190.dll", name);
}

TEST_F(HelperTest, RegistryRootAndWorkspaceKey) {
  InitializeEngine();
  EXPECT_EQ(HKEY_CURRENT_USER, Helper().GetRootKey());
  std::u16string key;
  Helper().GetWorkspaceKey(key);
  EXPECT_EQ(std::u16string(kRegistryKey) + u"\\Workspace", key);
  EXPECT_NE(nullptr, Helper().GetObjectAs<CSourceControlRegInfo>(kRegInfoName));
}

TEST_F(HelperTest, TheFirstTreeBrowserIsKeptAndEveryObserverNotifiesIt) {
  InitializeEngine();
  FakeItem& first = m_items[0];
  FakeItem& second = m_items[1];
  EXPECT_EQ(0, Helper().RegisterTreeviewObserver(&first));
  EXPECT_EQ(0, Helper().RegisterTreeviewObserver(&second));
  EXPECT_EQ(&first, Helper().GetTreeviewOwner());
  EXPECT_EQ(2u, second.Refs()) << "a later browser waits, held, to take over when the first leaves";
  EXPECT_GT(first.Refs(), 1u) << "the kept browser is held with a reference";

  EXPECT_EQ(1, Helper().NotifyTreeview());
  ASSERT_EQ(1u, m_fake->notifiedBrowsers.size());
  EXPECT_EQ(&first, m_fake->notifiedBrowsers[0]);
  m_fake->notifyAnswer = E_FAIL;
  EXPECT_EQ(0, Helper().NotifyTreeview());

  Helper().Release();
  EXPECT_EQ(1u, first.Refs()) << "released with the helper";
  EXPECT_EQ(1u, second.Refs());
}

TEST_F(HelperTest, ATreeThatLeavesHandsTheRefreshesToTheNextOne) {
  InitializeEngine();
  FakeItem& first = m_items[0];
  FakeItem& second = m_items[1];
  Helper().RegisterTreeviewObserver(&first);
  Helper().RegisterTreeviewObserver(&second);
  EXPECT_EQ(0, Helper().UnregisterTreeviewObserver(&first));
  EXPECT_EQ(1u, first.Refs()) << "nothing of the engine holds the tree that left";
  EXPECT_EQ(&second, Helper().GetTreeviewOwner());
  EXPECT_EQ(1, Helper().NotifyTreeview());
  EXPECT_EQ(std::vector<IUnknown*>{&second}, m_fake->notifiedBrowsers);
  EXPECT_EQ(0, Helper().UnregisterTreeviewObserver(&second));
  EXPECT_EQ(nullptr, Helper().GetTreeviewOwner());
  EXPECT_EQ(0, Helper().NotifyTreeview()) << "no tree, no observer";
  EXPECT_EQ(1u, second.Refs());
  EXPECT_EQ(-1, Helper().UnregisterTreeviewObserver(&second));
}

TEST_F(HelperTest, NoObserverNoPainterNoNotification) {
  InitializeEngine();
  EXPECT_EQ(0, Helper().NotifyTreeview());
  Helper().RegisterTreeviewObserver(&m_items[0]);
  SetLibraryNamesForTesting(u"missingpainter.dll", u"missingsystem.dll");
  EXPECT_EQ(0, Helper().NotifyTreeview());
  EXPECT_TRUE(m_fake->notifiedBrowsers.empty());
}

TEST_F(HelperTest, SourceControlParamGoesToTheSystemLibraryWithTheHostRecordField) {
  InitializeEngine();
  Helper().SetSourceControlParam(42);
  auto params = TakeIdeEvents("QX_SetSourceControlParam");
  ASSERT_EQ(1u, params.size());
  EXPECT_EQ(42u, params[0].message);
  EXPECT_EQ(42, qxsys::SourceControlParam());
  auto* field = reinterpret_cast<SourceControlHostRecord**>(params[0].lParam);
  ASSERT_NE(nullptr, field);
  EXPECT_EQ(&m_record, *field);
}

TEST_F(HelperTest, CommandsGoToTheTasksWithoutASelection) {
  SetTaskDispatcher(&m_tasks);
  Helper().ExecuteCommand(&m_items[0], 1646);
  ASSERT_EQ(1u, m_tasks.commands.size());
  EXPECT_EQ(1646, m_tasks.commands[0]);
  EXPECT_EQ(nullptr, m_tasks.lastItems);
  EXPECT_EQ(&m_items[0], m_tasks.lastView);
}

TEST_F(HelperTest, TheMenuFollowsTheWorkspacesSystem) {
  InitializeEngine();
  struct Case {
    const char16_t* type;
    const char* menu;
  };
  const Case cases[] = {{u"Git", "git"}, {u"Subversion (SVN)", "svn"}, {u"None", "pub"}, {u"git", "pub"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menu);
    State().SetText(u"Type", c.type);
    m_fake->lastMenu.clear();
    m_fake->menuAnswer = 7;
    EXPECT_EQ(7, Helper().GetContextMenu(&m_items[0], &m_items[1]));
    EXPECT_EQ(c.menu, m_fake->lastMenu);
    EXPECT_EQ(&m_items[0], m_fake->lastMenuItem);
  }
  EXPECT_EQ(0, m_fake->liveObjects) << "every painter object is given back";
}

TEST_F(HelperTest, NoMenuWithoutItemContextHostOrPainterOrForAnSccWorkspace) {
  EXPECT_EQ(E_FAIL, Helper().GetContextMenu(&m_items[0], &m_items[1])) << "not initialised";
  InitializeEngine();
  EXPECT_EQ(E_FAIL, Helper().GetContextMenu(nullptr, &m_items[1]));

  m_workspace->SetSccClient(&m_items[2]);
  EXPECT_EQ(E_FAIL, Helper().GetContextMenu(&m_items[0], &m_items[1]));
  EXPECT_EQ("", m_fake->lastMenu) << "an SCC workspace gets no Git or Subversion menu";
  m_workspace->SetSccClient(nullptr);

  m_fake->factoryReturnsNull = true;
  EXPECT_EQ(E_FAIL, Helper().GetContextMenu(&m_items[0], &m_items[1]));
  m_fake->factoryReturnsNull = false;

  SourceControlHostRecord noHost{nullptr, nullptr};
  Helper().Release();
  ASSERT_EQ(0, Helper().Initialize(&noHost));
  EXPECT_EQ(E_FAIL, Helper().GetContextMenu(&m_items[0], &m_items[1]));
}

TEST_F(HelperTest, SetServerInfoRefusesMissingArgumentsBeforeAskingAnyServer) {
  const char16_t* user = u"ann";
  const char16_t* pw = u"pw";
  const char16_t* url = u"https://server/repo";
  EXPECT_EQ(1, Helper().SetServerInfo(kSystemGit, user, pw, url)) << "not initialised";
  InitializeEngine();
  struct Case {
    LONG system;
    LPCWSTR user, password, url;
    LONG result;
  };
  const Case cases[] = {
      {kSystemGit, nullptr, pw, url, 2},  {kSystemGit, user, nullptr, url, 3}, {kSystemGit, user, pw, nullptr, 6},
      {kSystemGit, user, pw, u"", 6},     {kSystemNone, user, pw, url, -1},    {3, user, pw, url, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    EXPECT_EQ(c.result, Helper().SetServerInfo(c.system, c.user, c.password, c.url));
  }
  EXPECT_EQ(0, g_git.made + g_svn.made);
  EXPECT_EQ(u"", State().GetText(u"ServerURL"));

  EXPECT_EQ(9, Helper().SetServerInfoWithLocalPath(kSystemGit, user, pw, url, u""));
  EXPECT_EQ(9, Helper().SetServerInfoWithGitUser(kSystemGit, user, pw, url, nullptr, u"a", u"e"));
  EXPECT_EQ(4, Helper().SetServerInfoWithGitUser(kSystemGit, user, pw, url, u"C:\\w", u"", u"e"));
  EXPECT_EQ(5, Helper().SetServerInfoWithGitUser(kSystemGit, user, pw, url, u"C:\\w", u"a", u""));
  EXPECT_EQ(0, g_git.made);
}

TEST_F(HelperTest, ASuccessfulLogOnStoresTheServerInformation) {
  InitializeEngine();
  ASSERT_EQ(0, Helper().SetServerInfoWithGitUser(kSystemGit, u"ann", u"pw", u"https://server/repo", u"T:\\ws",
                                                 u"Ann", u"ann@example.com"));
  EXPECT_EQ(u"ann", State().GetText(u"Name"));
  EXPECT_EQ(u"pw", State().GetText(u"Password"));
  EXPECT_EQ(u"https://server/repo", State().GetText(u"ServerURL"));
  EXPECT_EQ(u"Git", State().GetText(u"Type"));
  EXPECT_EQ(u"T:\\ws", State().GetText(u"LocalPath"));
  EXPECT_EQ(u"Ann", State().GetText(u"Author"));
  EXPECT_EQ(u"ann@example.com", State().GetText(u"email"));
  EXPECT_NE(nullptr, Helper().GetObject(kGitClientName));
  EXPECT_NE(nullptr, Helper().GetObject(kStatusConverterName));

  ASSERT_EQ(0, Helper().SetServerInfoWithLocalPath(kSystemSubversion, u"bob", u"x", u"svn://s", u"T:\\w2"));
  EXPECT_EQ(u"Subversion (SVN)", State().GetText(u"Type"));
  EXPECT_EQ(u"T:\\w2", State().GetText(u"LocalPath"));
  EXPECT_EQ(0, Helper().SetServerInfoChecked(kSystemSubversion, u"bob", u"x", u"svn://s", nullptr, nullptr));
}

TEST_F(HelperTest, AFailedFirstLogOnAnswersTheClientsCodeQuietly) {
  InitializeEngine();
  g_svn.logOn = 7;
  EXPECT_EQ(7, Helper().SetServerInfo(kSystemSubversion, u"ann", u"pw", u"svn://server/repo"));
  EXPECT_TRUE(m_fake->TakeLines().empty());
  EXPECT_EQ(nullptr, Helper().GetObject(kStatusConverterName));
  EXPECT_EQ(u"", State().GetText(u"Name"));
}

TEST_F(HelperTest, AFailedLogOnWithAnExistingClientIsReported) {
  InitializeEngine();
  Helper().SetObject(kGitClientName, new FakeGitClient());
  g_git.logOn = 8;
  g_git.lastResult = -16;
  EXPECT_EQ(8, Helper().SetServerInfo(kSystemGit, u"ann", u"pw", u"https://server/repo"));
  auto lines = m_fake->TakeLines();
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(u"Failed to log on to the server: https://server/repo\tError code: Authentication error.",
            lines[0].text);
  EXPECT_EQ(4, lines[0].level);
  EXPECT_EQ(1, lines[0].mode);
}

// A password typed into the repository URL serves the log-on and is kept as the Password field's value is, but
// no output line, stored URL or client call that keeps a URL holds it; a user and password typed into their
// own fields win over the URL's.
TEST_F(HelperTest, APasswordInTheUrlIsNeitherPrintedNorStoredWithIt) {
  InitializeEngine();
  struct Case {
    const char* name;
    LONG system;
    ClientScript* script;
    const char16_t* url;
    const char16_t* bare;
    const char16_t* user;
  };
  const Case cases[] = {
      {"Git", kSystemGit, &g_git, u"https://user:secret@host/repo.git", u"https://host/repo.git", u"user"},
      {"Subversion", kSystemSubversion, &g_svn, u"svn://ann:secret@host/repo", u"svn://host/repo", u"ann"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::u16string> fromUrl{c.user, u"secret", c.bare};
    if (c.system == kSystemGit)
      Helper().SetObject(kGitClientName, new FakeGitClient());
    else
      Helper().SetObject(kSvnClientName, new FakeSvnClient());
    c.script->logOn = 8;
    EXPECT_EQ(8, Helper().SetServerInfo(c.system, u"", u"", c.url));
    const auto lines = m_fake->TakeLines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(std::u16string::npos, lines[0].text.find(u"secret")) << text::ToUtf8(lines[0].text);
    EXPECT_NE(std::u16string::npos, lines[0].text.find(c.bare)) << text::ToUtf8(lines[0].text);
    EXPECT_EQ(fromUrl, c.script->logOnAsked);

    c.script->logOn = 0;
    ASSERT_EQ(0, Helper().SetServerInfo(c.system, u"", u"", c.url));
    EXPECT_EQ(c.bare, State().GetText(u"ServerURL"));
    EXPECT_EQ(c.user, State().GetText(u"Name"));
    EXPECT_EQ(u"secret", State().GetText(u"Password"));
    ASSERT_EQ(0, Helper().SetServerInfo(c.system, u"bob", u"typed", c.url));
    EXPECT_EQ((std::vector<std::u16string>{u"bob", u"typed", c.bare}), c.script->logOnAsked);
    EXPECT_EQ(u"typed", State().GetText(u"Password"));
  }
  // The tests of a connection, and the Git repository's own server information.
  EXPECT_EQ(0, Helper().TestGitConnection(u"", u"", cases[0].url));
  EXPECT_EQ((std::vector<std::u16string>{u"user", u"secret", cases[0].bare}), g_git.logOnAsked);
  EXPECT_EQ(0, Helper().ListSvnRepository(u"", u"", cases[1].url));
  EXPECT_EQ((std::vector<std::u16string>{u"ann", u"secret", cases[1].bare}), g_svn.logOnAsked);
  State().SetText(u"LocalPath", u"T:\\ws");
  ASSERT_EQ(0, Helper().SetServerInfoChecked(kSystemGit, u"", u"", cases[0].url, u"Ann", u"ann@example.com"));
  EXPECT_EQ((std::vector<std::u16string>{u"T:\\ws", cases[0].bare, u"user", u"secret"}), g_git.setServerInfo);
  // Whatever hands the state a URL, it keeps it without the password.
  State().SetText(u"ServerURL", u"https://eve:other@host/x");
  EXPECT_EQ(u"https://host/x", State().GetText(u"ServerURL"));
}

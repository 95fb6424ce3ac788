// The source-control facade: opening, closing and detaching workspaces, and the painter's commands.
#include <gtest/gtest.h>

#include <fstream>

#include "engine_fixture.h"
#include "settings/reg_info.h"
#include "settings/settings.h"
#include "test_helpers.h"

using namespace SourceControlNS;
using namespace enginetest;


// Drives the facade against scripted Git and Subversion clients and a registry key for tests. The
// usual path is InitializeEngine, SaveWorkspaceSettings, then Open, which loads the stored
// settings into the shared State, makes the client that Type names, opens it on the workspace's
// folder and takes over the server information it reports. Answers in g_git and g_svn must be set
// before the call that uses them. Results are read from State, the helper's objects and the output
// lines.
class FacadeTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    MakeFile(u"ws\\sales.qxw");
    m_workspace->SetPath(Path(u"ws\\sales.qxw"));
  }

  CSourceControl& Facade() { return *CSourceControl::GetInstance(); }

  // Stores the workspace's settings as the painter's settings dialog would have.
  void SaveWorkspaceSettings(const std::vector<std::pair<std::u16string, std::u16string>>& settings) {
    // The values pass through the shared State into the registry, so InitializeEngine must have
    // run. State is cleared afterwards; otherwise a later Open could seem to load what was merely
    // left over.
    for (auto& [name, value] : settings) State().SetText(name, value);
    ASSERT_EQ(0, Helper().GetObjectAs<CSourceControlRegInfo>(kRegInfoName)->Save(Path(u"ws\\sales.qxw")));
    State().ClearSettings();
  }
};

// 1 marks an engine that is not initialised, as distinct from the -1 of a failed call.
// Open(nullptr) gives 1 too, so this is checked before the argument.
TEST_F(FacadeTest, EverythingWaitsForTheHelperToBeInitialised) {
  EXPECT_EQ(1, Facade().Close(m_workspace.get()));
  EXPECT_EQ(1, Facade().SetSystemType(u"None"));
  EXPECT_EQ(1, Facade().ExecuteCommand(nullptr, nullptr, 1646));
  EXPECT_EQ(1, Facade().SetUpWorkspace(m_workspace.get(), false));
  EXPECT_EQ(1, Facade().Open(m_workspace.get()));
  EXPECT_EQ(1, Facade().Open(nullptr));
}

TEST_F(FacadeTest, OpeningAGitWorkspaceBindsItsClientAndTakesTheServerInformation) {
  InitializeEngine();
  // LocalPath is not stored here, so Open fills it with the workspace folder.
  SaveWorkspaceSettings({{u"Type", u"Git"}, {u"ServerURL", u"https://stored"}});
  ASSERT_EQ(0, Facade().Open(m_workspace.get()));
  EXPECT_EQ((std::vector<std::u16string>{Path(u"ws")}), g_git.opened);
  EXPECT_EQ(u"https://server/repo", State().GetText(u"ServerURL")) << "the client's information wins";
  EXPECT_EQ(u"ann", State().GetText(u"Name"));
  EXPECT_EQ(u"pw", State().GetText(u"Password"));
  EXPECT_EQ(u"Ann Author", State().GetText(u"Author"));
  EXPECT_EQ(u"ann@example.com", State().GetText(u"email"));
  EXPECT_EQ(Path(u"ws"), State().GetText(u"LocalPath"));
  EXPECT_NE(nullptr, Helper().GetObject(kStatusConverterName));
  EXPECT_EQ(Path(u"ws\\sales.qxw"), Helper().GetWorkspacePath());
  EXPECT_TRUE(m_fake->TakeLines().empty());
}

TEST_F(FacadeTest, OpeningASubversionWorkspaceKeepsAStoredLocalPath) {
  InitializeEngine();
  // The stored LocalPath stays in State but does not steer the client, which is opened on the
  // workspace folder all the same. With answer 0 the client reports no server information, so
  // ServerURL stays empty.
  SaveWorkspaceSettings({{u"Type", u"Subversion (SVN)"}, {u"LocalPath", u"T:\\elsewhere"}});
  g_svn.serverInfoAnswer = 0;
  ASSERT_EQ(0, Facade().Open(m_workspace.get()));
  EXPECT_EQ((std::vector<std::u16string>{Path(u"ws")}), g_svn.opened) << "the working copy is the workspace folder";
  EXPECT_EQ(u"T:\\elsewhere", State().GetText(u"LocalPath"));
  EXPECT_EQ(u"", State().GetText(u"ServerURL"));
  EXPECT_NE(nullptr, Helper().GetObject(kStatusConverterName));
}

TEST_F(FacadeTest, ClientFailuresAtSetUpGiveTheirLines) {
  struct Case {
    const char16_t* type;
    LONG open;
    LONG lastResult;
    std::u16string line;
  };
  // 18 from the Subversion client and 19 from the Git client mean a version conflict, and the line
  // names the folder. With -1 the cause comes from the last result: 155007 becomes "Not a working
  // copy directory."
  const Case cases[] = {
      {u"Subversion (SVN)", 18, 0, u"Cannot open the working copy due to SVN version incompatibility: " + Path(u"ws")},
      {u"Subversion (SVN)", -1, 155007, u"Failed to open the project. Error code: Not a working copy directory."},
      {u"Git", 19, 0, u"Cannot open the working copy due to Git version incompatibility: " + Path(u"ws")},
      {u"Git", -1, -3, u"Failed to open the project. Error code: Requested object could not be found."},
  };
  InitializeEngine();
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.line));
    SaveWorkspaceSettings({{u"Type", c.type}});
    // Emptied so that no client or converter of the round before is left. Both scripts get the
    // same answers, and Type decides which client is asked.
    Helper().SetObject(kSvnClientName, nullptr);
    Helper().SetObject(kGitClientName, nullptr);
    Helper().SetObject(kStatusConverterName, nullptr);
    g_svn.open = g_git.open = c.open;
    g_svn.lastResult = g_git.lastResult = c.lastResult;
    EXPECT_EQ(-1, Facade().Open(m_workspace.get()));
    auto lines = OutputTexts();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(c.line, lines[0]);
    EXPECT_EQ(u"", State().GetText(u"Name")) << "no server information";
  }
}

TEST_F(FacadeTest, SetUpFailsForWorkspacesWithoutSettingsOrSystem) {
  InitializeEngine();
  EXPECT_EQ(-1, Facade().Open(m_workspace.get())) << "never saved";
  SaveWorkspaceSettings({{u"Type", u"None"}, {u"Name", u"x"}});
  EXPECT_EQ(-1, Facade().Open(m_workspace.get()));
  // No path was set for this workspace, so there are no settings to find for it.
  FakeWorkspace unreadable;
  EXPECT_EQ(-1, Facade().Open(&unreadable));
  EXPECT_EQ(-1, Facade().SetUpWorkspace(nullptr, false));
  EXPECT_EQ(0, g_git.made + g_svn.made);
}

TEST_F(FacadeTest, TheActivityLogIsOverwrittenForANewWorkspaceAndAppendedForTheSameOne) {
  InitializeEngine();
  MakeFile(u"activity.log", "old content");
  SaveWorkspaceSettings({{u"Type", u"Git"},
                         {u"LogAllActivity", u"1"},
                         {u"LogFilePath", Path(u"activity.log")},
                         {u"AppenOverWrite", u"2"}});
  // No workspace was open before, so the overwrite setting takes effect and the 11 bytes of "old
  // content" go.
  ASSERT_EQ(0, Facade().Open(m_workspace.get()));
  EXPECT_EQ(0u, std::filesystem::file_size(HostPath(u"activity.log"))) << "overwrite empties the log";

  // There is no Close in between, so the helper still holds this workspace's path, and the same
  // setting now leaves the 4 bytes alone.
  MakeFile(u"activity.log", "kept");
  ASSERT_EQ(0, Facade().Open(m_workspace.get()));
  EXPECT_EQ(4u, std::filesystem::file_size(HostPath(u"activity.log"))) << "the same workspace again appends";
}

TEST_F(FacadeTest, ClosingDropsClientsSettingsAndTheWorkspacePath) {
  InitializeEngine();
  SaveWorkspaceSettings({{u"Type", u"Git"}});
  ASSERT_EQ(0, Facade().Open(m_workspace.get()));
  EXPECT_EQ(-1, Facade().Close(nullptr));
  ASSERT_EQ(0, Facade().Close(m_workspace.get()));
  EXPECT_EQ(1, g_git.closeRepository);
  EXPECT_EQ(1, g_git.destroyed);
  EXPECT_EQ(nullptr, Helper().GetObject(kGitClientName));
  EXPECT_EQ(nullptr, Helper().GetObject(kStatusConverterName));
  EXPECT_EQ(u"", State().GetText(u"Type"));
  EXPECT_EQ(u"", Helper().GetWorkspacePath());

  // With Type gone there is no client to close, but leftover settings must still be cleared.
  State().SetText(u"Name", u"someone");
  ASSERT_EQ(0, Facade().Close(m_workspace.get())) << "a workspace without a system";
  EXPECT_EQ(u"", State().GetText(u"Name"));
}

TEST_F(FacadeTest, SetSystemTypeDetachesOnlyForSystemsOtherThanGitAndSubversion) {
  InitializeEngine();
  SaveWorkspaceSettings({{u"Type", u"Git"}});
  ASSERT_EQ(0, Facade().Open(m_workspace.get()));
  // Git, Subversion and null are refused and change nothing. "None" then detaches the workspace
  // opened above: State, client and stored settings all go, which is why the later Load fails.
  EXPECT_EQ(-1, Facade().SetSystemType(u"Git"));
  EXPECT_EQ(-1, Facade().SetSystemType(u"Subversion (SVN)"));
  EXPECT_EQ(-1, Facade().SetSystemType(nullptr));
  EXPECT_EQ(u"Git", State().GetText(u"Type"));

  EXPECT_EQ(0, Facade().SetSystemType(u"None"));
  EXPECT_EQ(u"", State().GetText(u"Type"));
  EXPECT_EQ(nullptr, Helper().GetObject(kGitClientName));
  EXPECT_EQ(-1, Helper().GetObjectAs<CSourceControlRegInfo>(kRegInfoName)->Load(Path(u"ws\\sales.qxw")))
      << "the workspace's settings are gone";
  // One reference is the fixture's own; more would mean that the engine still held the workspace.
  EXPECT_EQ(1u, m_workspace->Refs());
}

TEST_F(FacadeTest, CommandsGoToTheTasksAndCancellingWaitsBriefly) {
  // The dispatcher lives in this test's frame, so it must be unset before the test ends; the
  // fixture's tear-down would come too late.
  RecordingDispatcher tasks;
  SetTaskDispatcher(&tasks);
  InitializeEngine();
  EXPECT_EQ(0, Facade().ExecuteCommand(&m_items[0], &m_items[1], 1646));
  EXPECT_EQ(0, Facade().ExecuteCommand(nullptr, nullptr, 9999)) << "answered 0 whatever the task does";
  EXPECT_EQ((std::vector<LONG>{1646, 9999}), tasks.commands);
  EXPECT_EQ(nullptr, tasks.lastItems);
  Facade().CancelAllTasks();
  EXPECT_EQ((std::vector<DWORD>{50}), tasks.cancelWaits);

  SetTaskDispatcher(nullptr);
  EXPECT_EQ(0, Facade().ExecuteCommand(nullptr, nullptr, 1646)) << "without tasks nothing happens";
  Facade().CancelAllTasks();
}

TEST_F(FacadeTest, ApplyingServerInformationSavesItAndSetsTheWorkspaceUpAgain) {
  InitializeEngine();
  SaveWorkspaceSettings({{u"Type", u"Git"}});
  ASSERT_EQ(0, Facade().Open(m_workspace.get()));
  State().SetText(u"ServerURL", u"https://new");
  State().SetText(u"Author", u"New Author");
  g_git.serverInfoAnswer = 0;  // the reopened client reports nothing, so the saved settings show
  CConfig config;
  // The name and password reported by the client at the first Open go back to it with the new
  // address. The settings are then saved and the workspace is opened a second time, which makes
  // two entries in g_git.opened.
  ASSERT_EQ(0, config.ApplyServerInfo());
  EXPECT_EQ((std::vector<std::u16string>{Path(u"ws"), u"https://new", u"ann", u"pw"}), g_git.setServerInfo);
  EXPECT_EQ(u"New Author", g_git.savedSignature[0]);
  EXPECT_EQ(u"https://new", State().GetText(u"ServerURL")) << "loaded again from the saved settings";
  EXPECT_EQ(2u, g_git.opened.size());
}

TEST_F(FacadeTest, AServerThatRefusesTheInformationIsReportedAndTheOldSettingsStay) {
  InitializeEngine();
  SaveWorkspaceSettings({{u"Type", u"Subversion (SVN)"}, {u"ServerURL", u"svn://old"}});
  g_svn.serverInfoAnswer = 0;
  ASSERT_EQ(0, Facade().Open(m_workspace.get()));
  State().SetText(u"ServerURL", u"svn://new");
  g_svn.setServerInfoAnswer = -1;
  g_svn.lastResult = 170013;
  CConfig config;
  // The refused address is not saved, and the edited value in State gives way to the stored one.
  // The line shows 170013 as its text.
  EXPECT_EQ(-1, config.ApplyServerInfo());
  auto lines = OutputTexts();
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(u"Failed to set the SVN server information. Error code: Unable to connect to a repository.", lines[0]);
  EXPECT_EQ(u"svn://old", State().GetText(u"ServerURL"));
}

TEST_F(FacadeTest, ApplyingNeverDeletesTheSettingsBeforeTheNewOnesAreWritten) {
  InitializeEngine();
  SaveWorkspaceSettings({{u"Type", u"Git"}, {u"ServerURL", u"https://old"}});
  g_git.serverInfoAnswer = 0;
  ASSERT_EQ(0, Facade().Open(m_workspace.get()));
  State().SetText(u"ServerURL", u"https://new");
  // A root through which existing keys can be written but no key can be made: had the settings key been
  // deleted first, it could not be made again and the workspace would lose its settings.
  HKEY readOnly = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Orvanta", 0, KEY_READ, &readOnly));
  // The handle and "EngineTest" together name the same key as before, so the stored settings are
  // still found, now through a root opened for reading.
  Helper().CreateRegInfo(readOnly, u"EngineTest");
  CConfig config;
  EXPECT_EQ(0, config.ApplyServerInfo());
  // The ordinary root is put back before the handle is closed. State has held the new address
  // since the edit, so only a fresh Load shows that it reached the registry.
  Helper().CreateRegInfo(HKEY_CURRENT_USER, kRegistryKey);
  ASSERT_EQ(0, Helper().GetObjectAs<CSourceControlRegInfo>(kRegInfoName)->Load(Path(u"ws\\sales.qxw")));
  EXPECT_EQ(u"https://new", State().GetText(u"ServerURL"));
  RegCloseKey(readOnly);
}

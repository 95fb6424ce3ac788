// The state of the open workspace, its settings by id and kind, and the task hand-over.
#include <gtest/gtest.h>

#include <thread>

#include "engine_fixture.h"
#include "clients/git_client.h"
#include "clients/svn_client.h"
#include "settings/settings.h"
#include "ISourceControl/Workflow/task_data.h"

using namespace SourceControlNS;
using namespace enginetest;

// Pairs a CConfig with the state reached through State(), so a test can write through one and read
// through the other. Both work on the same named texts; without InitializeEngine, CConfig refuses
// requests even when the texts are already stored.
class StateTest : public EngineTest {
 protected:
  CConfig m_config;
};

TEST_F(StateTest, SettingsByIdReadAndWriteTheirNamedText) {
  InitializeEngine();
  // The position in this array is the setting's id and the text is the stored name, so the
  // spelling has to match the store exactly, as in "AppenOverWrite".
  const char16_t* names[] = {u"Type",           u"Name",     u"Password",    u"ServerURL", u"LocalPath",
                             u"LogAllActivity", u"LogFilePath", u"AppenOverWrite", u"Comments", u"RefreshRate",
                             u"Author",         u"email",    u"ServerURL"};
  for (LONG id = 0; id <= 12; ++id) {
    SCOPED_TRACE(id);
    // Each id writes a different text, so an id that led to a neighbour's name would show up in
    // the comparison.
    std::u16string value = u"value of " + IntegerToText(id);
    ASSERT_EQ(0, m_config.SetProperty(id, kKindText, value.c_str(), 0));
    EXPECT_EQ(value, State().GetText(names[id]));
    WCHAR read[64] = {};
    ASSERT_EQ(0, m_config.GetProperty(id, kKindText, read, 64));
    EXPECT_EQ(value, read);
  }
  WCHAR url[64] = {};
  m_config.SetProperty(3, kKindText, u"https://one", 0);
  ASSERT_EQ(0, m_config.GetProperty(12, kKindText, url, 64));
  EXPECT_EQ(std::u16string(u"https://one"), url) << "ids 3 and 12 are one setting";
}

TEST_F(StateTest, PropertyEdgeCases) {
  LONG number = 0;
  // Three answers are kept apart here: 1 while the engine is not initialised, -1 for a request
  // that cannot be met, and 0 for success.
  EXPECT_EQ(1, m_config.GetProperty(3, kKindText, &number, 4)) << "not initialised";
  EXPECT_EQ(1, m_config.SetProperty(3, kKindText, u"x", 0));
  InitializeEngine();
  // The valid ids run from 0 to 12, so 13 and -1 are the nearest values outside on either side.
  EXPECT_EQ(-1, m_config.GetProperty(13, kKindText, &number, 4));
  EXPECT_EQ(-1, m_config.SetProperty(13, kKindText, u"x", 0));
  EXPECT_EQ(-1, m_config.SetProperty(-1, kKindText, u"x", 0));
  EXPECT_EQ(-1, m_config.GetProperty(kSettingLogFilePath, kKindText, &number, 4)) << "an empty setting fails";
  EXPECT_EQ(-1, m_config.SetProperty(kSettingComments, 3, u"x", 0));
  EXPECT_EQ(-1, m_config.SetProperty(kSettingComments, kKindText, nullptr, 0));

  const LONG minusOne = -1;
  ASSERT_EQ(0, m_config.SetProperty(kSettingLogAllActivity, kKindInteger, &minusOne, 4));
  // Numbers are stored as decimal text, so the LONG -1 is held as the two characters "-1".
  EXPECT_EQ(u"-1", State().GetText(u"LogAllActivity"));
  const LONG two = 2;
  ASSERT_EQ(0, m_config.SetProperty(kSettingAppendOverwrite, kKindInteger2, &two, 4));
  ASSERT_EQ(0, m_config.GetProperty(kSettingAppendOverwrite, kKindInteger2, &number, 4));
  EXPECT_EQ(2, number);

  // The store takes whatever text it is given; the number is checked only when it is read as an
  // integer. The second text, 99999999999, is well formed but larger than a 32-bit LONG can hold.
  State().SetText(u"RefreshRate", u"soon");
  EXPECT_EQ(-1, m_config.GetProperty(kSettingRefreshRate, kKindInteger, &number, 4)) << "not a number";
  State().SetText(u"RefreshRate", u"99999999999");
  EXPECT_EQ(-1, m_config.GetProperty(kSettingRefreshRate, kKindInteger, &number, 4)) << "out of range";

  // The buffer starts without a terminator, so the comparison below also proves that one was
  // written: four places hold "abc" and the closing zero, and the cut still counts as success.
  WCHAR small[4] = {u'?', u'?', u'?', u'?'};
  State().SetText(u"Name", u"abcdef");
  ASSERT_EQ(0, m_config.GetProperty(kSettingName, kKindText, small, 4));
  EXPECT_EQ(std::u16string(u"abc"), small) << "cut to the caller's size with its terminator";
}

TEST_F(StateTest, ConvenienceReadersNeedAHost) {
  // The values are stored before the engine starts, so the refusals that follow come from the
  // absent host and not from empty settings.
  State().SetText(u"Comments", u"1");
  State().SetText(u"LogAllActivity", u"1");
  State().SetText(u"AppenOverWrite", u"2");
  State().SetText(u"LogFilePath", u"T:\\a.log");
  LONG mode = 0;
  WCHAR path[32] = {};
  // These two readers return the setting itself, so 0 here reads as "off"; the three calls after
  // them return a status, where 1 means not initialised.
  EXPECT_EQ(0, m_config.GetComments());
  EXPECT_EQ(0, m_config.GetLogAllActivity());
  EXPECT_EQ(1, m_config.GetAppendOverwrite(&mode));
  EXPECT_EQ(1, m_config.GetLogFilePath(path, 32));
  EXPECT_EQ(1, m_config.ApplyServerInfo());

  InitializeEngine();
  EXPECT_EQ(1, m_config.GetComments());
  EXPECT_EQ(1, m_config.GetLogAllActivity());
  EXPECT_EQ(0, m_config.GetAppendOverwrite(&mode));
  EXPECT_EQ(2, mode);
  EXPECT_EQ(0, m_config.GetLogFilePath(path, 32));
  EXPECT_EQ(std::u16string(u"T:\\a.log"), path);
  EXPECT_EQ(-1, m_config.GetLogFilePath(nullptr, 32));
}

TEST_F(StateTest, SystemTypeIsTheExactText) {
  struct Case {
    const char16_t* type;
    LONG system;
  };
  // Case and the full wording both matter: "git" and "Subversion" are no system, although they
  // look close to the accepted texts.
  const Case cases[] = {{u"Git", 2}, {u"Subversion (SVN)", 1}, {u"git", 0}, {u"Subversion", 0}, {u"None", 0}, {u"", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.type));
    State().SetText(u"Type", c.type);
    EXPECT_EQ(c.system, State().GetSystemType());
  }
  State().SetSystemTypeText(1);
  EXPECT_EQ(u"Subversion (SVN)", State().GetText(u"Type"));
  // A number without a system of its own, such as 7, is written as "None".
  State().SetSystemTypeText(7);
  EXPECT_EQ(u"None", State().GetText(u"Type"));
}

TEST_F(StateTest, ActiveOnlyOnceInitialisedWithASystem) {
  State().SetText(u"Type", u"Git");
  EXPECT_EQ(0, State().IsActive()) << "not initialised, whatever the store holds";
  WCHAR type[8] = {};
  EXPECT_EQ(1, State().GetSystemTypeText(type, 8));
  InitializeEngine();
  EXPECT_NE(0, State().IsActive());
  EXPECT_EQ(0, State().GetSystemTypeText(type, 8));
  EXPECT_EQ(std::u16string(u"Git"), type);
  State().SetText(u"Type", u"None");
  EXPECT_EQ(0, State().IsActive());
  State().SetText(u"Type", u"");
  // An empty type answers -1, which callers can tell from the 1 given before initialisation.
  EXPECT_EQ(-1, State().GetSystemTypeText(type, 8));
}

TEST_F(StateTest, FileStatusComesFromTheClientThroughTheConverter) {
  MakeFile(u"ws\\Lib.qxl");
  EXPECT_EQ(0, State().GetFileStatus(Path(u"ws\\Lib.qxl").c_str())) << "not initialised";
  InitializeEngine();
  State().SetText(u"Type", u"Git");
  EXPECT_EQ(0, State().GetFileStatus(Path(u"ws\\Lib.qxl").c_str())) << "no client yet";
  Helper().SetObject(kGitClientName, new FakeGitClient());
  Helper().SetObject(kStatusConverterName, new FakeConverter());
  g_git.status = 0x100;
  // The caller's spelling differs in case from the file made above. The fake converter adds 1000,
  // so the client's 0x100, which is 256, arrives as 1256 and shows that the converter was used.
  EXPECT_EQ(0x100 + 1000, State().GetFileStatus(Path(u"WS\\lib.QXL").c_str()));
  ASSERT_FALSE(g_git.statusAsked.empty());
  EXPECT_EQ(Path(u"ws\\Lib.qxl"), g_git.statusAsked.back()) << "asked with the path as the file system spells it";
  g_git.statusAnswer = -1;
  // A failed query gives plain 0. Had the status still gone through the converter, the answer
  // would be at least 1000.
  EXPECT_EQ(0, State().GetFileStatus(Path(u"ws\\Lib.qxl").c_str()));
  State().SetText(u"Type", u"None");
  // The client is made to succeed again, so the 0 below is due to the type "None" alone.
  g_git.statusAnswer = 0;
  EXPECT_EQ(0, State().GetFileStatus(Path(u"ws\\Lib.qxl").c_str())) << "a workspace without a system";
  EXPECT_EQ(0, State().GetFileStatus(nullptr));
}

TEST_F(StateTest, ItemStatusOnlyForItemsInsideTheWorkspaceFolder) {
  InitializeEngine();
  MakeFile(u"ws\\app.qxw");
  MakeFile(u"ws\\lib\\a.qxl");
  MakeFile(u"ws2\\b.qxl");
  m_workspace->SetPath(Path(u"ws\\app.qxw"));
  State().SetText(u"Type", u"Subversion (SVN)");
  Helper().SetObject(kSvnClientName, new FakeSvnClient());
  Helper().SetObject(kStatusConverterName, new FakeConverter());
  // The fourth item plays the tree browser; it must be handed to the painter as the context
  // whenever an item's path is asked for.
  Helper().RegisterTreeviewObserver(&m_items[3]);
  g_svn.status = 8;
  m_fake->itemPaths[&m_items[0]] = Path(u"ws\\lib\\a.qxl");
  m_fake->itemPaths[&m_items[1]] = Path(u"ws2\\b.qxl");  // its path starts with the workspace folder's text
  // The client's 8 plus the fake converter's 1000 gives 1008, so an answer of 0 below means the
  // item was turned away or had no path.
  EXPECT_EQ(1008, State().GetItemStatus(m_host.get(), &m_items[0]));
  EXPECT_EQ(1008, State().GetItemStatusOfHost(&m_items[0]));
  EXPECT_EQ(0, State().GetItemStatus(m_host.get(), &m_items[1]));
  EXPECT_EQ(0, State().GetItemStatus(m_host.get(), &m_items[2])) << "the painter knows no path";
  EXPECT_EQ(0, State().GetItemStatus(m_host.get(), nullptr));
  ASSERT_FALSE(m_fake->itemPathContexts.empty());
  EXPECT_EQ(&m_items[3], m_fake->itemPathContexts.back()) << "the painter gets the kept tree browser";
  EXPECT_EQ(0, m_fake->liveObjects);
}

TEST_F(StateTest, NeitherClientSetsOrExtendsStates) {
  EXPECT_EQ(1, State().SetFileStatus(u"T:\\a", 1));
  LONG value = 77;
  EXPECT_EQ(1, State().GetFileStatusEx(u"T:\\a", &value));
  InitializeEngine();
  // Once the engine runs, the refusal changes from 1 to -1, here for a null path.
  EXPECT_EQ(-1, State().SetFileStatus(nullptr, 1));
  State().SetText(u"Type", u"Git");
  EXPECT_EQ(-1, State().SetFileStatus(u"T:\\a", 1)) << "no client";
  // The real adapter is used with a library name that does not exist, so it is present as an
  // object but cannot carry out a call.
  Helper().SetObject(kGitClientName, new CGitClient(u"no-such-gitclient.dll"));
  Helper().SetObject(kStatusConverterName, new FakeConverter());
  EXPECT_EQ(-1, State().SetFileStatus(u"T:\\a", 1)) << "the client refused: no success";
  State().SetText(u"Type", u"Subversion (SVN)");
  Helper().SetObject(kSvnClientName, new CSvnClient(u"no-such-svnclient.dll"));
  EXPECT_EQ(-1, State().SetFileStatus(u"T:\\a", 1));
  EXPECT_EQ(-1, State().GetFileStatusEx(u"T:\\a", &value));
  // A refused query leaves the caller's variable as it was, so the 77 from the start must survive.
  EXPECT_EQ(77, value);
}

TEST_F(StateTest, RefreshPainterHandsTheWorkspaceToTheSystemLibrary) {
  EXPECT_EQ(1, State().RefreshPainter(nullptr));
  InitializeEngine();
  m_workspace->SetPath(u"T:\\ws\\app.qxw");
  // Only the address of this variable matters; it passes through to the system library untouched
  // as the lParam.
  int painter = 0;
  EXPECT_EQ(0, State().RefreshPainter(&painter));
  auto refreshed = TakeIdeEvents("QX_Refresh_Painter_SrcCtrl");
  ASSERT_EQ(1u, refreshed.size());
  // The workspace travels as its IUnknown pointer, so the expected value needs the same cast;
  // another interface of the object may have another address.
  EXPECT_EQ(reinterpret_cast<WPARAM>(static_cast<IUnknown*>(m_workspace.get())), refreshed[0].wParam);
  EXPECT_EQ(reinterpret_cast<LPARAM>(&painter), refreshed[0].lParam);
  EXPECT_EQ(1u, m_workspace->Refs()) << "the workspace object is given back";
}

TEST(TaskData, TheListIsVisibleOnceTheFlagIsSet) {
  CTaskData data;
  EXPECT_EQ(0, data.IsReady());
  EXPECT_EQ(nullptr, data.GetList());
  int list[4] = {1, 2, 3, 4};
  std::thread worker([&] {
    // The list has to be stored before the flag is raised. The reader spins on the flag and then
    // takes the list at once, so the other order could hand it a null pointer.
    data.SetList(list);
    data.SetReady(1);
  });
  while (!data.IsReady()) std::this_thread::yield();
  EXPECT_EQ(list, data.GetList());
  // The worker is joined before Reset, so the data is cleared only when no other thread can still
  // write to it.
  worker.join();
  data.Reset();
  EXPECT_EQ(0, data.IsReady());
  EXPECT_EQ(nullptr, data.GetList());
}

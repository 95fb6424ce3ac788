// The helper's operations on single files and items: probes, menu gates, deletions, merge message,
// workspace membership and the painter's compiler service.
#include <gtest/gtest.h>

#include <qxshr190/services.h>

#include "engine_fixture.h"

using namespace SourceControlNS;
using namespace enginetest;

// The fixture gives the workspace a path and two real files, but installs no client and no item
// path. Tests can therefore check the refusals first and then add what is needed.
class HelperFilesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    InitializeEngine();
    MakeFile(u"ws\\sales.qxw");
    MakeFile(u"ws\\lib\\w_main.srw");
    m_workspace->SetPath(Path(u"ws\\sales.qxw"));
  }
};

TEST_F(HelperFilesTest, ServerProbesUseAClientOfTheirOwn) {
  EXPECT_EQ(-1, Helper().ListSvnRepository(nullptr, u"pw", u"svn://s"));
  EXPECT_EQ(-1, Helper().TestGitConnection(u"u", u"pw", nullptr));
  EXPECT_EQ(-1, Helper().SvnUrlHasWorkspace(u"svn://s", u"u", nullptr));
  // A null argument is refused before a client is made, so neither fake has counted one yet.
  EXPECT_EQ(0, g_svn.made + g_git.made);

  g_svn.logOn = 16;
  // The answer of the failed logon comes back unchanged, both from listing the repository and from
  // looking for a workspace.
  EXPECT_EQ(16, Helper().ListSvnRepository(u"u", u"pw", u"svn://s"));
  EXPECT_EQ(16, Helper().SvnUrlHasWorkspace(u"svn://s", u"u", u"pw"));
  g_svn.logOn = 0;
  EXPECT_EQ(20, Helper().SvnUrlHasWorkspace(u"svn://s", u"u", u"pw")) << "listed, but no workspace file there";
  g_git.logOn = 7;
  EXPECT_EQ(7, Helper().TestGitConnection(u"u", u"pw", u"https://s"));
  // Equal counts show that the probes destroyed the clients they made, on the failing paths as
  // well.
  EXPECT_EQ(g_svn.made, g_svn.destroyed);
  EXPECT_EQ(g_git.made, g_git.destroyed);
  EXPECT_EQ(nullptr, Helper().GetObject(kSvnClientName)) << "the probes leave the workspace's client alone";
}

// The obstacles are removed one after another: first the item has no path, then there is no
// client. Only when both are present does the client's own answer come through.
TEST_F(HelperFilesTest, MenuGatesAnswerForTheItemsPathOrMinusOne) {
  FakeItem& item = m_items[0];
  EXPECT_EQ(-1, Helper().CanShowSvnDiff(m_host.get(), &item)) << "no path for the item";
  m_fake->itemPaths[&item] = Path(u"ws\\lib\\w_main.srw");
  EXPECT_EQ(-1, Helper().CanShowSvnDiff(m_host.get(), &item)) << "no client";
  EXPECT_EQ(-1, Helper().CanShowGitLog(nullptr, &item));
  Helper().SetObject(kSvnClientName, new FakeSvnClient());
  Helper().SetObject(kGitClientName, new FakeGitClient());
  // The two fakes answer differently, so a gate that asked the wrong client would be noticed.
  g_svn.canShow = 1;
  g_git.canShow = 0;
  EXPECT_EQ(1, Helper().CanShowSvnDiff(m_host.get(), &item));
  EXPECT_EQ(1, Helper().CanShowSvnLog(m_host.get(), &item));
  EXPECT_EQ(0, Helper().CanShowGitDiff(m_host.get(), &item));
  EXPECT_EQ(0, Helper().CanShowGitLog(m_host.get(), &item));
  // Both values start at 0, so the 1s below must have been written by the call.
  BYTE lockable = 0, locked = 0;
  EXPECT_EQ(0, Helper().GetSvnLockInfo(m_host.get(), &item, nullptr, &lockable, &locked));
  EXPECT_EQ(1, lockable);
  EXPECT_EQ(1, locked);
  EXPECT_EQ(0, m_fake->liveObjects);
}

TEST_F(HelperFilesTest, DeletingThroughTheClientWritesItsLines) {
  // One deletion: which system is asked, whether its client is installed, the path, the fake
  // client's answer, the result expected from the helper and the lines it should write.
  struct Case {
    bool git;
    bool client;
    std::u16string path;
    LONG answer;
    LONG result;
    std::vector<std::u16string> lines;
  };
  const std::u16string file = Path(u"ws\\lib\\w_main.srw");
  // A missing file and a missing client give the same short output, just the heading and the
  // closing line, with the result -1. The client's error text appears only when the client was
  // asked and failed.
  const Case cases[] = {
      {false, true, file, 0, 1,
       {u"SVN delete", u"SVN client is deleting files. Please wait...", u"SVN delete success", u"SVN delete completed."}},
      {false, true, file, 17, -1,
       {u"SVN delete", u"SVN client is deleting files. Please wait...", u"SVN client error code: Working copy locked.",
        u"Failed to do SVN delete.", u"SVN delete completed."}},
      {false, true, Path(u"ws\\gone.srw"), 0, -1, {u"SVN delete", u"SVN delete completed."}},
      {true, false, file, 0, -1, {u"Git delete", u"Git delete completed."}},
      {true, true, file, 0, 1,
       {u"Git delete", u"Git client is deleting file. Please wait...", u"Git delete success.", u"Git delete completed."}},
      {true, true, file, -1, -1,
       {u"Git delete", u"Git client is deleting file. Please wait...", u"Git client error code: Lock file prevented operation.",
        u"Failed to do Git delete.", u"Git delete completed."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.size());
    // Setting null removes the client that an earlier case installed, so each case begins with the
    // one it asks for or with none.
    Helper().SetObject(kSvnClientName, c.client && !c.git ? new FakeSvnClient() : nullptr);
    Helper().SetObject(kGitClientName, c.client && c.git ? new FakeGitClient() : nullptr);
    g_svn.deleteAnswer = g_git.deleteAnswer = c.answer;
    // These library codes are set for every case, but only the failing ones print a text: "Working
    // copy locked." for the SVN client and "Lock file prevented operation." for the Git client.
    g_svn.lastResult = 155004;
    g_git.lastResult = -14;
    EXPECT_EQ(c.result, c.git ? Helper().GitDelete(c.path.c_str()) : Helper().SvnDelete(c.path.c_str()));
    auto lines = m_fake->TakeLines();
    std::vector<std::u16string> texts;
    for (auto& line : lines) texts.push_back(line.text);
    EXPECT_EQ(c.lines, texts);
    // The two checks below read the first and last line, which an empty output does not have.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(0, lines.front().mode);
    EXPECT_EQ(2, lines.back().mode);
  }
  EXPECT_EQ(-1, Helper().SvnDelete(nullptr));
}

TEST_F(HelperFilesTest, MergeMessageComesFromTheGitClient) {
  LONG length = -1;
  EXPECT_EQ(0, Helper().GetGitMergeMessageLength(&length)) << "no client";
  Helper().SetObject(kGitClientName, new FakeGitClient());
  g_git.mergeAnswer = 1;
  g_git.mergeMessage = u"Merge branch 'main'";
  EXPECT_EQ(1, Helper().GetGitMergeMessageLength(&length));
  // The length is that of the message without a terminator: "Merge branch 'main'" has 19
  // characters.
  EXPECT_EQ(19, length);
  // There is room for 19 characters and a terminator, which the test sets itself. The filler would
  // show up in the comparison if the helper wrote fewer characters than it announced.
  std::vector<WCHAR> buffer(length + 1, u'#');
  buffer[length] = 0;
  EXPECT_EQ(1, Helper().GetGitMergeMessage(buffer.data()));
  EXPECT_EQ(std::u16string(u"Merge branch 'main'"), buffer.data());
}

TEST_F(HelperFilesTest, AnItemIsInTheWorkspaceOnlyBelowItsFolder) {
  // The folder ws2 starts with the same letters as ws, so a plain comparison of prefixes would
  // wrongly accept its file.
  MakeFile(u"ws2\\other.qxl");
  m_fake->itemPaths[&m_items[0]] = Path(u"ws\\lib\\w_main.srw");
  m_fake->itemPaths[&m_items[1]] = Path(u"ws2\\other.qxl");
  // Here the workspace's path stands in the middle of a longer one. It has to match from the
  // beginning, not just somewhere in the text.
  m_fake->itemPaths[&m_items[2]] = Path(u"elsewhere\\") + Path(u"ws\\x");
  EXPECT_EQ(1, Helper().IsItemInWorkspace(m_host.get(), &m_items[0]));
  EXPECT_EQ(0, Helper().IsItemInWorkspace(m_host.get(), &m_items[1]));
  EXPECT_EQ(0, Helper().IsItemInWorkspace(m_host.get(), &m_items[2]));
  EXPECT_EQ(0, Helper().IsItemInWorkspace(nullptr, &m_items[0]));
  EXPECT_EQ(0, Helper().IsItemInWorkspace(m_host.get(), nullptr));

  // The painter's owner is a service container that holds the workspace as a service.
  const ULONG refs = m_workspace->Refs();
  IQX_ServiceContainer* services = nullptr;
  ASSERT_EQ(S_OK, ShrCreateServiceContainer(&services));
  EXPECT_EQ(0, Helper().IsItemInWorkspace(services, &m_items[0])) << "an empty container";
  ASSERT_EQ(S_OK, services->RegisterService(IID_IQX_IdeWorkspace, m_workspace.get()));
  IQX_ServiceContainer* owner = nullptr;
  // The second container has no services of its own and is laid over the first, so a lookup in it
  // has to go on to its parent.
  ASSERT_EQ(S_OK, ShrCreateServiceContainerOver(services, &owner));
  EXPECT_EQ(1, Helper().IsItemInWorkspace(services, &m_items[0]));
  EXPECT_EQ(1, Helper().IsItemInWorkspace(owner, &m_items[0])) << "found through the parent container";
  EXPECT_EQ(0, Helper().IsItemInWorkspace(owner, &m_items[1]));
  owner->Release();
  services->Close();
  services->Release();
  // The count is compared after both containers are released, so that any reference they held is
  // gone too and only one lost by a lookup would remain.
  EXPECT_EQ(refs, m_workspace->Refs()) << "every lookup gives its reference back";
}

TEST_F(HelperFilesTest, ImportsGoToThePaintersCompilerService) {
  // The library's path is derived from this folder: ws_objects is dropped from the path and .src
  // from the name, which gives ws\lib\app.qxl.
  MakeFolder(u"ws\\ws_objects\\lib\\app.qxl.src");
  m_fake->itemTarget = Path(u"ws\\app.qxt");
  // The three calls reach the compiler with modes 1, 2 and 3: a workspace folder, a target, and a
  // library together with the target of its item.
  EXPECT_EQ(1, Helper().ImportAndCompile1(m_host.get(), Path(u"ws")));
  EXPECT_EQ(1, Helper().ImportAndCompile2(m_host.get(), Path(u"ws\\app.qxt")));
  EXPECT_EQ(1, Helper().ImportIntoLibrary(m_host.get(), &m_items[0], Path(u"ws\\ws_objects\\lib\\app.qxl.src")));
  ASSERT_EQ(3u, m_fake->compilerCalls.size());
  EXPECT_EQ(1, m_fake->compilerCalls[0].mode);
  EXPECT_EQ(Path(u"ws"), m_fake->compilerCalls[0].first);
  EXPECT_EQ(u"", m_fake->compilerCalls[0].second);
  EXPECT_EQ(2, m_fake->compilerCalls[1].mode);
  EXPECT_EQ(3, m_fake->compilerCalls[2].mode);
  EXPECT_EQ(Path(u"ws\\lib\\app.qxl"), m_fake->compilerCalls[2].first);
  EXPECT_EQ(Path(u"ws\\app.qxt"), m_fake->compilerCalls[2].second);
  // A folder that does not name a library's sources leads to no library, so the import is refused
  // with 0.
  EXPECT_EQ(0, Helper().ImportIntoLibrary(m_host.get(), &m_items[0], Path(u"ws\\not-a-source-folder")));
  EXPECT_EQ(0, m_fake->liveObjects);
}

TEST_F(HelperFilesTest, ReopeningClosesAndOpensTheWorkspaceWithOutputClearingOff) {
  MakeLibrary(u"ws\\lib\\app.qxl", {{u"w_main.srw", u"forward\r\n"}});
  const std::u16string workspace = Path(u"ws\\sales.qxw");
  // The IDE really opens this workspace, so it needs a target file that lists the library and a
  // workspace file that lists the target.
  ASSERT_TRUE(qxhost::WriteTargetFile({Path(u"ws\\app.qxt"), u"app", Path(u"ws\\lib\\app.qxl"), {Path(u"ws\\lib\\app.qxl")}}));
  ASSERT_TRUE(qxhost::WriteWorkspaceFile({workspace, {Path(u"ws\\app.qxt")}, Path(u"ws\\app.qxt")}));
  ASSERT_EQ(u"", m_ide->OpenWorkspace(workspace));
  qxsys::TakeIdeEvents();

  // Without the context record the call has to give up before it closes anything, as the empty
  // list of close events below shows.
  EXPECT_EQ(0, Helper().ReopenWorkspace(true, m_host.get())) << "the host gives no context record";
  EXPECT_TRUE(TakeIdeEvents("QX_CloseWorkspace_SrcCtrl").empty());
  EXPECT_TRUE(qxsys::AutoClearOutput()) << "clearing is back on";

  m_host->SetContext(&m_items[0]);
  EXPECT_EQ(1, Helper().ReopenWorkspace(true, m_host.get()));
  auto events = qxsys::TakeIdeEvents();
  // Exactly two events are expected, the closing before the opening. A second attempt to open
  // would add a third.
  ASSERT_EQ(2u, events.size());
  EXPECT_EQ("QX_CloseWorkspace_SrcCtrl", events[0].call);
  EXPECT_EQ("QX_OpenWorkspace_SrcCtrl", events[1].call);
  EXPECT_EQ(workspace, events[1].text) << "reopened once, with its path";
  EXPECT_TRUE(m_ide->HasWorkspace());
  EXPECT_TRUE(qxsys::AutoClearOutput()) << "clearing is back on";
  EXPECT_EQ(1u, m_items[0].Refs()) << "the context record is given back";

  // Without the path the workspace closes and cannot open again; clearing that was off stays off.
  QX_SourceControl_SetAutoClearOutput(0);
  // Clearing was turned off just before, so this checks that the helper restores the earlier
  // setting instead of simply turning clearing on.
  EXPECT_EQ(0, Helper().ReopenWorkspace(false, m_host.get()));
  EXPECT_FALSE(m_ide->HasWorkspace());
  EXPECT_FALSE(qxsys::AutoClearOutput());
  // The setting and the recorded events are put back, so the next part counts only its own.
  QX_SourceControl_SetAutoClearOutput(1);
  qxsys::TakeIdeEvents();

  // The previous step left no workspace open. The close is still attempted once, and because it
  // fails no opening may follow.
  EXPECT_EQ(0, Helper().ReopenWorkspace(true, m_host.get())) << "nothing to close";
  EXPECT_EQ(1u, TakeIdeEvents("QX_CloseWorkspace_SrcCtrl").size());
  EXPECT_TRUE(TakeIdeEvents("QX_OpenWorkspace_SrcCtrl").empty()) << "not opened when not closed";

  ReportReopenFailure();
  EXPECT_EQ((std::vector<std::u16string>{u"Failed to reopen workspace."}), OutputTexts());

  // With library names that cannot be loaded, the call has to answer 0 instead of failing on
  // missing functions.
  SetLibraryNamesForTesting(u"nopainter.dll", u"nosystem.dll");
  EXPECT_EQ(0, Helper().ReopenWorkspace(true, m_host.get()));
}

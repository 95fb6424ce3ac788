// The Git side of the workspace commands end to end on a bare remote: Add to Source Control, Git Push,
// Connect to Workspace, Git Pull, through the stand-in painter's dialogs and the real IDE host.
#include <gtest/gtest.h>

#include <atomic>

#include "bridges/painter_bridge.h"
#include "clients/git_client.h"
#include "clients/status_converters.h"
#include "output/error_texts.h"
#include "paths/paths.h"
#include "settings/credentials.h"
#include "settings/reg_info.h"
#include "test_helpers.h"
#include "workspace_tasks_fixture.h"

namespace {

using namespace enginetest;

// How many of these progress lines a push writes is not fixed. The tests count them by this prefix
// and filter them out before they compare the rest.
const std::u16string kRemoteOutput = u"Pushing current objects: ";

// Sets up an empty bare repository as the remote and answers the painter's author and login
// dialogs in code. A command that asks for either goes on without a user, and the login passes its
// data on to the engine's helper.
class GitWorkspaceTaskTest : public WorkspaceTaskTest {
 protected:
  void SetUp() override {
    WorkspaceTaskTest::SetUp();
    Tool("git init -q --bare remote.git");
    m_remote = Path(u"remote.git");
    m_fake->authorDialog = [](LPWSTR author, LONG authorSize, LPWSTR email, LONG emailSize) -> LONG {
      // At most size - 1 characters are copied, which leaves the last place of the caller's buffer
      // untouched.
      std::u16string(u"Ann Author").copy(author, static_cast<size_t>(authorSize - 1));
      std::u16string(u"ann@example.org").copy(email, static_cast<size_t>(emailSize - 1));
      return 1;
    };
    // The login hands the connection to the engine as the painter's dialog does.
    m_fake->loginDialog = [this](LONG system, USER_INFO_LIST*) -> LONG {
      // The helper reports success with 0 and the dialog with 1, so the result is turned round.
      // The count goes up before the outcome is known, so a failed login is counted too.
      ++m_logins;
      return Helper().SetServerInfoChecked(system, u"ann", u"", m_remote.c_str(), u"Ann Author", u"ann@example.org") == 0
                 ? 1
                 : 0;
    };
  }

  // The sample workspace put under Git by the command, every found file ticked but the untick set.
  TaskLines Upload() {
    // The order matters: the files must exist before the workspace can be opened, and it must be
    // open in the IDE before the command runs on it.
    WriteSample("ws");
    m_workspace->SetPath(Path(u"ws\\sample.qxw"));
    EXPECT_EQ(u"", m_ide->OpenWorkspace(Path(u"ws\\sample.qxw")));
    // The 2 selects Git; the connect tests look up the GIT_USER_INFO record under the same number.
    m_fake->systemDialog = [](LONG* system, LONG* upload) -> LONG {
      *system = 2;
      *upload = 1;
      return 1;
    };
    m_fake->commitComment = u"first upload";
    return Run(1644, &m_selections[0]);
  }

  // All refs are read, so the answer does not depend on the branch that HEAD of the bare
  // repository names.
  std::string RemoteLog() { return Tool("git --git-dir=remote.git log --format=%s --all"); }

  // A pull of the whole workspace: the selection holds the workspace's item.
  TaskLines PullWorkspace() {
    // The item is registered with the fake as one of the workspace's items as well as being put in
    // the selection.
    m_fake->workspaceItems = {&m_workspaceItem};
    return Run(1648, &m_workspaceSelection);
  }

  std::u16string m_remote;
  // Lets a test tell a push that asked for the login from one that used the server already known.
  int m_logins = 0;
  FakeItem m_workspaceItem;
  FakeSelection m_workspaceSelection{{&m_workspaceItem}};
};

TEST_F(GitWorkspaceTaskTest, UploadPushAndConnectGiveTheWorkspaceARoundTrip) {
  // Has to be set before Upload, because the ticks are applied while the command runs.
  m_untick = {Path(u"ws\\orders.qxm")};
  const TaskLines upload = Upload();
  const std::u16string ws = Path(u"ws");
  // The folder heads the list and the walk offers the library sources below "ws_objects".
  ASSERT_FALSE(m_offered.empty());
  EXPECT_EQ(ws, m_offered.front());
  EXPECT_NE(m_offered.end(), std::find(m_offered.begin(), m_offered.end(), Path(u"ws\\app.qxl")));
  EXPECT_TRUE(std::any_of(m_offered.begin(), m_offered.end(),
                          [](const std::u16string& path) { return path.find(u"\\ws_objects\\app.qxl.src\\") != std::u16string::npos; }));
  const std::string files = Tool("cd ws && git ls-files");
  EXPECT_EQ(std::string::npos, files.find("orders.qxm")) << "unticked";
  // The line end keeps this from matching the paths below "app.qxl.src/".
  EXPECT_NE(std::string::npos, files.find("app.qxl\n"));
  EXPECT_NE(std::string::npos, files.find("ws_objects/app.qxl.src/"));
  EXPECT_EQ("first upload\n", Tool("cd ws && git log --format=%s"));
  // Git prints one path on each line, so the line breaks give the number of tracked files. There
  // must be exactly one "Adding file" line for each, and none for the folder that heads the
  // offered list.
  const size_t fileCount = static_cast<size_t>(std::count(files.begin(), files.end(), '\n'));
  EXPECT_EQ(fileCount, CountPrefix(upload, u"Adding file: "));
  const TaskLines summary = Without(Without(upload, u"Adding file: "), u"Finding file: ");
  EXPECT_EQ((TaskLines{{u"Adding to source control", 0},
                       {u"Starting to find files...", 1},
                       {u"Completed in finding files.", 1},
                       {u"Preparing to add to source control...", 1},
                       {u"User information confirmed.", 1},
                       {u"Git client is uploading files. Please wait...", 1},
                       {u"Git client has uploaded the files successfully.", 1},
                       {u"Add to source control success.", 1},
                       {u"Adding to source control completed.", 2}}),
            summary);
  // The connection is kept twice: in the engine's current state and in the registry, under a key
  // made from the path of the workspace file.
  EXPECT_EQ(u"Git", State().GetText(u"Type"));
  EXPECT_EQ(ws, State().GetText(u"LocalPath"));
  const std::u16string key = SettingsKey(Path(u"ws\\sample.qxw"));
  EXPECT_EQ(u"Git", ReadRegistryText(key.c_str(), u"Type"));
  EXPECT_EQ(ws, ReadRegistryText(key.c_str(), u"LocalPath"));
  EXPECT_EQ(u"Ann Author", ReadRegistryText(key.c_str(), u"Author"));
  EXPECT_EQ(std::vector<IUnknown*>{&m_items[0]}, m_fake->notifiedBrowsers);

  // No server known yet: the push asks for the login once.
  const TaskLines push = Run(1645, &m_selections[0]);
  EXPECT_EQ(1, m_logins);
  EXPECT_LT(0u, CountPrefix(push, kRemoteOutput));
  for (const auto& line : push) {
    if (line.text.rfind(kRemoteOutput, 0) == 0) {
      EXPECT_NE(std::u16string::npos, line.text.find(u", total objects: "));
    }
  }
  EXPECT_EQ((TaskLines{{u"Git push", 0},
                       {u"Starting to push workspace...", 1},
                       {u"Git client is pushing workspace. Please wait...", 1},
                       {u"Push workspace success.", 1},
                       {u"Git push completed.", 2}}),
            Without(push, kRemoteOutput));
  EXPECT_EQ("first upload\n", RemoteLog());
  Run(1645, &m_selections[0]);
  EXPECT_EQ(1, m_logins) << "the server is known now";

  // Connect to Workspace in another folder, through the connect dialog's hand-over.
  m_ide->CloseWorkspace();
  // Set by the afterLine hook and read by the timer's callback, which need not run on the same
  // thread.
  std::atomic<int> phase{0};  // 1 from the download's start, 2 after the workspace opened
  // Pairs of a moment and whether the frame was enabled then. The moment is the phase, or -1 for
  // the one sample taken inside the connect dialog.
  std::vector<std::pair<int, BOOL>> samples;
  HWND frame = m_ide->Frame();
  m_fake->connectDialog = [&](USER_INFO_LIST* records) -> LONG {
    samples.push_back({-1, IsWindowEnabled(frame)});
    // The dialog fills in the repository name in the Git record, and the helper gets the remote
    // and the folder "copy" as the place for the download.
    SetUserInfoField(static_cast<GIT_USER_INFO*>(FindObjectById(2, *records))->fields[GIT_USER_INFO::kRepository],
                     u"sample");
    return Helper().SetServerInfoWithGitUser(2, u"ann", u"", m_remote.c_str(), Path(u"copy").c_str(), u"Ann Author",
                                             u"ann@example.org") == 0 ? 1 : 0;
  };
  m_fake->afterLine = [&](const std::u16string& text) {
    if (text == u"Login is successful.") phase = 1;
    if (text == u"Connecting to workspace completed.") phase = 2;
  };
  // A timer callback is a plain function pointer, so its lambda can't capture anything and reaches
  // the test's variables through these statics. They have to be set before the timer starts.
  static std::vector<std::pair<int, BOOL>>* t_samples;
  static std::atomic<int>* t_phase;
  static HWND t_frame;
  t_samples = &samples;
  t_phase = &phase;
  t_frame = frame;
  // A timer without a window delivers its ticks through this thread's message queue, so samples
  // are taken only while messages are dispatched. Those from the download therefore also show that
  // the command keeps handling messages as it works.
  UINT_PTR timer = SetTimer(nullptr, 0, 2, [](HWND, UINT, UINT_PTR, DWORD) { t_samples->push_back({t_phase->load(), IsWindowEnabled(t_frame)}); });
  const TaskLines download = Run(1643);
  KillTimer(nullptr, timer);
  // The hook refers to a local variable of this test and must not stay behind in the fake.
  m_fake->afterLine = nullptr;
  EXPECT_LT(0u, CountPrefix(download, u"Connecting to workspace received objects: "));
  EXPECT_EQ((TaskLines{{u"Connecting to workspace", 0},
                       {u"Login is successful.", 1},
                       {u"Starting to download workspace...", 1},
                       {u"Git client is downloading files. Please wait...", 1},
                       {u"Download workspace success.", 1},
                       {u"Writing source control information...", 1},
                       {u"Opening workspace...", 1},
                       {u"Open workspace success.", 1},
                       {u"Connecting to workspace completed.", 2}}),
            Without(download, u"Connecting to workspace received objects: "));
  EXPECT_TRUE(m_ide->HasWorkspace());
  const auto opened = TakeIdeEvents("QX_OpenWorkspace_SrcCtrl");
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(Path(u"copy\\sample.qxw"), opened.back().text);
  EXPECT_EQ(Read(u"ws\\app.qxl"), Read(u"copy\\app.qxl"));
  // The key follows from the path, so the copy has settings of its own beside those of the first
  // workspace.
  const std::u16string copyKey = SettingsKey(Path(u"copy\\sample.qxw"));
  EXPECT_EQ(m_remote, ReadRegistryText(copyKey.c_str(), u"ServerURL"));
  size_t duringDownload = 0;
  // Samples from phases 0 and 2 are not judged, since the frame changes its state around those
  // moments.
  for (const auto& [at, enabled] : samples) {
    if (at == -1) {
      EXPECT_TRUE(enabled) << "the frame is enabled while the connect dialog shows";
    }
    if (at == 1) {
      ++duringDownload;
      EXPECT_FALSE(enabled) << "disabled from the download's start until the workspace is open";
    }
  }
  // Without at least one sample from the download, the loop above would pass without having
  // checked anything.
  EXPECT_LT(0u, duringDownload);
  EXPECT_TRUE(IsWindowEnabled(frame));
}

TEST_F(GitWorkspaceTaskTest, ThePushARemoteRefusesLeavesItUnchanged) {
  // Upload and first push give both sides a common commit, from which the histories part below.
  Upload();
  Run(1645, &m_selections[0]);
  // Another developer pushes first.
  Tool("rm -rf elsewhere && git clone -q remote.git elsewhere");
  Write(u"elsewhere\\note.txt", "other\n");
  Tool("cd elsewhere && git add -A && git -c user.name=O -c user.email=o@example.org commit -q -m other && git push -q origin HEAD");
  Write(u"ws\\mine.txt", "mine\n");
  // Both clones now have a commit of their own on top of "first upload". The remote's tip is no
  // longer an ancestor of the local one, so the push can't be a fast-forward.
  Tool("cd ws && git add -A && git -c user.name=A -c user.email=a@example.org commit -q -m mine");
  // The commit's hash is kept, so that afterwards a single comparison shows whether the refused
  // push moved the remote.
  const std::string before = Tool("git --git-dir=remote.git rev-parse HEAD");
  const TaskLines push = Run(1645, &m_selections[0]);
  EXPECT_EQ((TaskLines{{u"Git push", 0},
                       {u"Starting to push workspace...", 1},
                       {u"Git client is pushing workspace. Please wait...", 1},
                       {u"Git client error code: Reference was not fast-forwardable.", 1},
                       {u"Failed to push workspace.", 1},
                       {u"Git push completed.", 2}}),
            Without(push, kRemoteOutput));
  EXPECT_EQ(before, Tool("git --git-dir=remote.git rev-parse HEAD"));

  // The way out: pull the other commit in, then push both.
  const TaskLines pulled = PullWorkspace();
  EXPECT_EQ(1u, CountPrefix(pulled, u"Git pull success.")) << testing::PrintToString(pulled);
  EXPECT_EQ("other\n", Read(u"ws\\note.txt"));
  // After the pull the local history contains the remote's commit. The push is a fast-forward
  // again and carries both commits.
  const TaskLines again = Run(1645, &m_selections[0]);
  EXPECT_EQ(1u, CountPrefix(again, u"Push workspace success.")) << testing::PrintToString(again);
  const std::string log = RemoteLog();
  EXPECT_NE(std::string::npos, log.find("mine\n")) << log;
  EXPECT_NE(std::string::npos, log.find("other\n")) << log;
}

// The log-on before the first push gives the uploader's repository its remote: what another clone pushed
// later comes in with a pull.
TEST_F(GitWorkspaceTaskTest, TheUploaderPullsWhatAnotherClonePushed) {
  Upload();
  Run(1645, &m_selections[0]);
  EXPECT_EQ(1, m_logins);
  // The remote was handed over in the form that Path gives, but Git's own settings must hold the
  // host path, or the Git program could not use it.
  EXPECT_EQ((HostPath() / "remote.git").string() + "\n", Tool("cd ws && git remote get-url origin"));
  Tool("rm -rf elsewhere && git clone -q remote.git elsewhere");
  Write(u"elsewhere\\note.txt", "from the other clone\n");
  Tool("cd elsewhere && git add -A && git -c user.name=O -c user.email=o@example.org commit -q -m other && git push -q origin HEAD");
  const TaskLines pulled = PullWorkspace();
  EXPECT_EQ(1u, CountPrefix(pulled, u"Git pull success.")) << testing::PrintToString(pulled);
  EXPECT_EQ(0u, CountPrefix(pulled, u"Failed to do Git pull."));
  EXPECT_EQ("from the other clone\n", Read(u"ws\\note.txt"));
  // The uploader has made no commit since the push, so the pull simply moves forward and the other
  // clone's commit is the newest, with no merge commit above it.
  EXPECT_EQ("other\n", Tool("cd ws && git log -1 --format=%s"));
}

// ---- Connect to Workspace: where the workspace file is, and the dialog cancelled ----

struct GitConnectFindCase {
  // Becomes part of the test's name, so it must be unique and consist of letters, digits or
  // underscores.
  const char* name;
  std::string file;  // the workspace file the repository holds; empty: none
  // The repository name the dialog enters. It need not match the file: in the second case "other"
  // still leads to Sales.QXW.
  std::u16string rep;
  bool found;
};

class GitDownloadFindTest : public GitWorkspaceTaskTest, public testing::WithParamInterface<GitConnectFindCase> {};

TEST_P(GitDownloadFindTest, FindsTheWorkspaceFileOrDropsTheClients) {
  const GitConnectFindCase& c = GetParam();
  Tool("git init -q seed");
  if (!c.file.empty()) Write(u"seed\\" + text::FromUtf8(c.file), "workspace\n");
  // Gives the commit something to hold in the case without a workspace file, since Git refuses an
  // empty commit by default.
  Write(u"seed\\readme.txt", "x\n");
  // The target branch is written out, because the name of the local one depends on the Git
  // settings of the machine.
  Tool("cd seed && git add -A && git -c user.name=A -c user.email=a@example.org commit -q -m seed && git push -q ../remote.git HEAD:refs/heads/master");
  m_fake->connectDialog = [&](USER_INFO_LIST* records) -> LONG {
    SetUserInfoField(static_cast<GIT_USER_INFO*>(FindObjectById(2, *records))->fields[GIT_USER_INFO::kRepository], c.rep);
    return Helper().SetServerInfoWithGitUser(2, u"ann", u"", m_remote.c_str(), Path(u"copy").c_str(), u"Ann",
                                             u"ann@example.org") == 0 ? 1 : 0;
  };
  const auto texts = Texts(Run(1643));
  const bool cannot = std::count(texts.begin(), texts.end(), u"Cannot find the workspace file.") == 1;
  EXPECT_EQ(!c.found, cannot);
  if (c.found) {
    EXPECT_EQ(Path(u"copy\\" + text::FromUtf8(c.file)), TakeIdeEvents("QX_OpenWorkspace_SrcCtrl").back().text);
  } else {
    // A failed search must not leave a client registered with the helper. The task still ends with
    // its usual closing line, and no open is attempted.
    EXPECT_EQ(nullptr, Helper().GetObject(kGitClientName)) << "the clients are dropped";
    EXPECT_TRUE(TakeIdeEvents("QX_OpenWorkspace_SrcCtrl").empty());
    EXPECT_EQ(u"Connecting to workspace completed.", texts.back());
  }
}

INSTANTIATE_TEST_SUITE_P(Where, GitDownloadFindTest,
                         testing::Values(GitConnectFindCase{"ByName", "sample.qxw", u"sample", true},
                                         GitConnectFindCase{"CapitalisedExtension", "Sales.QXW", u"other", true},
                                         GitConnectFindCase{"None", "", u"sample", false}),
                         [](const testing::TestParamInfo<GitConnectFindCase>& info) { return std::string(info.param.name); });

TEST_F(GitWorkspaceTaskTest, ACancelledConnectDialogWritesItsFourLines) {
  // The answer 0 stands for a cancelled dialog. Nothing is handed to the helper, so the engine has
  // no server to turn to.
  m_fake->connectDialog = [](USER_INFO_LIST*) -> LONG { return 0; };
  const auto start = Clock::now();
  EXPECT_EQ((TaskLines{{u"Connecting to workspace", 0},
                       {u"Login is cancelled.", 1},
                       {u"User has cancelled the operation.", 1},
                       {u"Connecting to workspace completed.", 2}}),
            Run(1643));
  // The limit covers the whole run, so a cancelled dialog may not end in a long wait.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
}

}  // namespace

namespace {

using namespace enginetest;

class GitConnectOpenTest : public GitWorkspaceTaskTest {};

// A system library without the output switch, and without the open: the download goes on and ends quietly.
TEST_F(GitConnectOpenTest, ASystemLibraryWithoutTheOutputSwitchIsNeverCalledThroughIt) {
  Tool("git init -q seed");
  Write(u"seed\\sample.qxw", "workspace\n");
  Tool("cd seed && git add -A && git -c user.name=A -c user.email=a@example.org commit -q -m seed && git push -q ../remote.git HEAD:refs/heads/master");
  // The hand-over succeeds as in the other connect tests, so the download itself is complete and
  // only the steps that need the system library are affected.
  m_fake->connectDialog = [&](USER_INFO_LIST* records) -> LONG {
    SetUserInfoField(static_cast<GIT_USER_INFO*>(FindObjectById(2, *records))->fields[GIT_USER_INFO::kRepository], u"sample");
    return Helper().SetServerInfoWithGitUser(2, u"ann", u"", m_remote.c_str(), Path(u"copy").c_str(), u"Ann",
                                             u"ann@example.org") == 0 ? 1 : 0;
  };
  // The stand-in painter has neither the output switch nor the workspace's open.
  SetLibraryNamesForTesting(kFakeIde, kFakeIde);
  const TaskLines lines = Without(Run(1643), u"Connecting to workspace received objects: ");
  // Put back before any check, because the library names apply beyond this test and a later one
  // needs the real system library.
  SetLibraryNamesForTesting(kFakeIde, kSystemLibrary);
  // Compared with a full connect, "Open workspace success." is missing between the last two lines,
  // and no failure is reported in its place.
  EXPECT_EQ((TaskLines{{u"Download workspace success.", 1},
                       {u"Writing source control information...", 1},
                       {u"Opening workspace...", 1},
                       {u"Connecting to workspace completed.", 2}}),
            TaskLines(lines.end() - 4, lines.end()));
  EXPECT_TRUE(TakeIdeEvents("QX_OpenWorkspace_SrcCtrl").empty());
  // The workspace file is on disk although nothing opened it, so the download does not depend on
  // the open.
  EXPECT_TRUE(SourceControlNS::PathExists(Path(u"copy\\sample.qxw")));
}

}  // namespace

// The Subversion side of the workspace commands end to end: Add to Source Control into a file:// repository,
// Connect to Workspace by checkout, SVN Commit, Upload QXL and SVN Update over svnserve.
#include <gtest/gtest.h>

#include <atomic>

#include "bridges/painter_bridge.h"
#include "clients/status_converters.h"
#include "clients/svn_client.h"
#include "output/error_texts.h"
#include "settings/credentials.h"
#include "settings/reg_info.h"
#include "test_helpers.h"
#include <qxsys190/ide_messages.h>
#include "testkit/svn_server.h"
#include "workspace_tasks_fixture.h"

namespace {

using namespace enginetest;

class SvnWorkspaceTaskTest : public WorkspaceTaskTest {
 protected:
  void SetUp() override {
    WorkspaceTaskTest::SetUp();
    // A new repository starts at revision 0. Tests compare absolute revision numbers, so any extra
    // commit made in set-up shifts their expected values.
    Tool("svnadmin create repo");
    m_url = text::FromUtf8(SvnUrl());
    m_fake->loginDialog = [this](LONG system, USER_INFO_LIST*) -> LONG {
      return Helper().SetServerInfo(system, u"ann", u"", m_url.c_str()) == 0 ? 1 : 0;
    };
    // m_uploadLibraries is read when the dialog opens, not when this handler is installed, so a
    // test may change it after SetUp as long as it does so before Upload.
    m_fake->systemDialog = [this](LONG* system, LONG* upload) -> LONG {
      *system = 1;
      *upload = m_uploadLibraries;
      return 1;
    };
  }

  // Writes the sample, opens it as the current workspace, runs Add to Source Control and returns
  // the output lines.
  TaskLines Upload(const std::function<void()>& arrange = nullptr) {
    WriteSample("ws");
    // Runs after the sample is on disk and before the workspace opens, so files that arrange
    // creates are there for the command to find.
    if (arrange) arrange();
    m_workspace->SetPath(Path(u"ws\\sample.qxw"));
    EXPECT_EQ(u"", m_ide->OpenWorkspace(Path(u"ws\\sample.qxw")));
    m_fake->commitComment = u"first upload";
    return Run(1644, &m_selections[0]);
  }

  std::u16string m_url;
  // With 1 the .qxl libraries go up with the rest; with 0 they stay behind and their exported
  // sources still go up.
  LONG m_uploadLibraries = 1;
};

TEST_F(SvnWorkspaceTaskTest, UploadAndConnectGiveTheWorkspaceARoundTrip) {
  // One file is unticked so that the listing can show the upload follows the ticks and not merely
  // what lies on disk.
  m_untick = {Path(u"ws\\orders.qxm")};
  const TaskLines upload = Upload();
  const std::string listed = Svn("ls -R " + SvnUrl("sample"));
  EXPECT_EQ(std::string::npos, listed.find("orders.qxm")) << "unticked";
  // The line break is part of the search: without it "app.qxl" would also match the source folder
  // "app.qxl.src/", and a missing library would go unnoticed.
  EXPECT_NE(std::string::npos, listed.find("app.qxl\n"));
  EXPECT_NE(std::string::npos, listed.find("ws_objects/app.qxl.src/"));
  // Revision 1 makes the repository folder and revision 2 holds the files. svnlook looks at the
  // youngest revision by default, so the log and change checks below describe the file commit.
  EXPECT_EQ("2\n", Tool("svnlook youngest repo")) << "the folder, then every file in one commit";
  EXPECT_EQ("first upload\n", Tool("svnlook log repo"));
  // Every file of the commit is a file the walk found and the user left ticked, each reported as added.
  const auto files = [](const std::string& lines) {
    // Counts the lines that name files, as Subversion ends folder names with a slash. For
    // "a/\na/b\n" the first line ends in '/' and is skipped, the second counts, giving 1. The end
    // > at test skips empty lines and keeps lines[end - 1] within the current line; text after the
    // last line break is not counted.
    size_t count = 0;
    for (size_t at = 0, end; (end = lines.find('\n', at)) != std::string::npos; at = end + 1)
      count += end > at && lines[end - 1] != '/';
    return count;
  };
  // The recursive listing and the change list of the last revision must name equally many files,
  // which fails if the upload was split over several commits.
  EXPECT_EQ(files(listed), files(Tool("svnlook changed repo")));
  // A lower bound only: more lines with this prefix than committed files are accepted, fewer are
  // not.
  EXPECT_LE(files(listed), CountPrefix(upload, u"Adding file: "));
  // The upload goes into a folder named after the workspace, so the stored address is the
  // repository URL plus "/sample". It is checked in the engine's state, in the registry and in the
  // stored user record.
  const std::u16string serverUrl = m_url + u"/sample";
  EXPECT_EQ(serverUrl, State().GetText(u"ServerURL"));
  EXPECT_EQ(Path(u"ws"), State().GetText(u"LocalPath"));
  const std::u16string key = SettingsKey(Path(u"ws\\sample.qxw"));
  EXPECT_EQ(serverUrl, ReadRegistryText(key.c_str(), u"ServerURL"));
  EXPECT_EQ(Path(u"ws"), ReadRegistryText(key.c_str(), u"LocalPath"));
  EXPECT_EQ(u"Subversion (SVN)", ReadRegistryText(key.c_str(), u"Type"));
  SVN_USER_INFO record;
  LoadSvnUserInfo(record);
  // Must stop the test, because the next check builds a string from this pointer and that is
  // undefined for null.
  ASSERT_NE(nullptr, record.fields[SVN_USER_INFO::kServerUrl]) << "no server was stored";
  EXPECT_EQ(serverUrl, std::u16string(record.fields[SVN_USER_INFO::kServerUrl]));
  // The number beside each text is its place in the run: 0 for the opening line, 1 for the lines
  // between, 2 for the closing line. Only the last three are compared, since the number of file
  // lines before them depends on the sample.
  EXPECT_EQ((TaskLines{{u"SVN client has uploaded the files successfully.", 1},
                       {u"Add to source control success.", 1},
                       {u"Adding to source control completed.", 2}}),
            TaskLines(upload.end() - 3, upload.end()));

  // Connect to Workspace in another folder.
  m_ide->CloseWorkspace();
  // Fills in the repository name on the record with id 1, then hands over the server and the
  // target folder. It captures locals by reference, which holds because the dialog is only needed
  // during the Run below.
  m_fake->connectDialog = [&](USER_INFO_LIST* records) -> LONG {
    SetUserInfoField(static_cast<SVN_USER_INFO*>(FindObjectById(1, *records))->fields[SVN_USER_INFO::kRepository],
                     u"sample");
    return Helper().SetServerInfoWithLocalPath(1, u"ann", u"", serverUrl.c_str(), Path(u"copy").c_str()) == 0 ? 1 : 0;
  };
  const TaskLines download = Run(1643);
  // The download lines are checked apart for their target folder and then filtered out, so that
  // the exact comparison below does not depend on how many files the sample has.
  EXPECT_LT(0u, CountPrefix(download, u"Downloading files: " + Path(u"copy\\")));
  EXPECT_EQ((TaskLines{{u"Connecting to workspace", 0},
                       {u"Login is successful.", 1},
                       {u"Starting to download workspace...", 1},
                       {u"SVN client is downloading files. Please wait...", 1},
                       {u"Download workspace success.", 1},
                       {u"Writing source control information...", 1},
                       {u"Opening workspace...", 1},
                       {u"Open workspace success.", 1},
                       {u"Connecting to workspace completed.", 2}}),
            Without(download, u"Downloading files: "));
  // The path must be the one in the new folder: reopening the original workspace would also
  // satisfy the HasWorkspace check below.
  EXPECT_EQ(Path(u"copy\\sample.qxw"), TakeIdeEvents("QX_OpenWorkspace_SrcCtrl").back().text);
  EXPECT_TRUE(m_ide->HasWorkspace());
  // Comparing the library's content shows that the file survived both the commit and the checkout
  // unchanged.
  EXPECT_EQ(Read(u"ws\\app.qxl"), Read(u"copy\\app.qxl"));
  SVN_USER_INFO after;
  LoadSvnUserInfo(after);
  EXPECT_EQ(m_url, std::u16string(after.fields[SVN_USER_INFO::kUrl])) << "the server URL without its last part";
}

TEST_F(SvnWorkspaceTaskTest, WithoutTheLibrariesOnlyTheirSourcesGoUp) {
  // Has to precede Upload, which opens the dialog that reads the value.
  m_uploadLibraries = 0;
  Upload();
  const std::string listed = Svn("ls -R " + SvnUrl("sample"));
  // Finds only entries whose name ends in .qxl; "app.qxl.src/" has other characters before its
  // line break and does not match.
  EXPECT_EQ(std::string::npos, listed.find(".qxl\n"));
  EXPECT_NE(std::string::npos, listed.find("ws_objects/app.qxl.src/"));
  EXPECT_NE(std::string::npos, listed.find("sample.qxw"));
}

// The repository folder already holds another user's work: nothing is committed over it, and the refusal names
// the folder.
TEST_F(SvnWorkspaceTaskTest, AnUploadIntoAFolderThatHoldsFilesIsRefused) {
  // Builds a small tree that shares one source path with the sample but has other content, so an
  // overwrite would show. The doubled backslashes reach the shell's printf as \r\n, which gives a
  // Windows line end.
  Tool("mkdir -p other/ws_objects/app.qxl.src && printf 'newer\\r\\n' > other/ws_objects/app.qxl.src/w_main.srw");
  Svn("import -q -m theirs other " + SvnUrl("sample"));
  // Taken after the import, so that even a commit that only made a folder would show up as a
  // higher number.
  const std::string youngest = Tool("svnlook youngest repo");
  const TaskLines upload = Upload();
  EXPECT_EQ((TaskLines{{text::FromUtf8(SvnUrl("sample")) + u" already holds files.", 1},
                       {u"Failed to add files to repository.", 1},
                       {u"Adding to source control completed.", 2}}),
            TaskLines(upload.end() - 3, upload.end()))
      << testing::PrintToString(upload);
  EXPECT_EQ(0u, CountPrefix(upload, u"SVN client has uploaded the files successfully."));
  EXPECT_EQ(youngest, Tool("svnlook youngest repo"));
  // The other user's text must come back byte for byte.
  EXPECT_EQ("newer\r\n", Svn("cat " + SvnUrl("sample/ws_objects/app.qxl.src/w_main.srw")));
  // A listing without -R shows the top level only: sample.qxw or a library beside ws_objects/
  // would mean that part of the upload got through.
  EXPECT_EQ("ws_objects/\n", Svn("ls " + SvnUrl("sample")));
}

// An empty folder someone made beforehand takes the upload.
TEST_F(SvnWorkspaceTaskTest, AnUploadIntoAnEmptyFolderGoesAhead) {
  // The folder exists from revision 1 on but has no entries, which separates this case from the
  // refused one above: what counts is content, not existence.
  Svn("mkdir -q -m empty " + SvnUrl("sample"));
  const TaskLines upload = Upload();
  EXPECT_EQ(1u, CountPrefix(upload, u"SVN client has uploaded the files successfully.")) << testing::PrintToString(upload);
  EXPECT_NE(std::string::npos, Svn("ls " + SvnUrl("sample")).find("sample.qxw"));
}

// ---- An upload stopped while the client library adds the files ----

struct SvnUploadStopCase {
  // Becomes the last part of the test's name, so it must be unique and made of letters, digits or
  // underscores, as GoogleTest requires.
  const char* name;
  // Run in the drive's folder before the sample is written.
  std::string before;
  // The revision as svnlook prints it, without the line break, which the test appends.
  const char* youngestAfter;
  const char* repositoryAfter;  // svn ls -R of the repository
  // Whether ws/.svn must exist after the stop. It also decides if the status check runs, since svn
  // status needs a working copy.
  bool workingCopyAfter;
};

// Runs the same stop against different starting states of the working copy. The files are created
// by the test itself, after the sample is written.
class SvnUploadStopTest : public SvnWorkspaceTaskTest, public testing::WithParamInterface<SvnUploadStopCase> {
 protected:
  // Far more than kStopAfter, so that most of the files are still to be added when the stop
  // arrives.
  static constexpr int kFiles = 200;
  // The number of "Adding file: " lines after which the stop is asked for; by then there is
  // something scheduled to take back.
  static constexpr size_t kStopAfter = 20;
};

// The painter closes while the library schedules the files; the upload must end with the stop line, take back
// what it scheduled, keep every file of the user, and commit no file.
TEST_P(SvnUploadStopTest, TakesBackWhatItScheduledAndCommitsNoFile) {
  const SvnUploadStopCase& c = GetParam();
  if (!c.before.empty()) Tool(c.before);
  // Static because the timer callback is passed as a plain function pointer and so cannot capture
  // anything. Statics outlive a test, so each parameter's run must reset them, as the lines below
  // do. They are atomic because the output hook and the timer may run on different threads.
  static std::atomic<size_t> added;
  static std::atomic<bool> stopping, stopLineSeen;
  static std::atomic<Clock::rep> stopAt, stopLineAt;
  added = 0;
  stopping = stopLineSeen = false;
  // Called with each output line. It notes when the stop line came and, at one chosen line, holds
  // the library still until the timer has asked for the stop.
  m_fake->afterLine = [&](const std::u16string& text) {
    if (text == u"User has cancelled the operation.") {
      stopLineAt = Clock::now().time_since_epoch().count();
      stopLineSeen = true;
    }
    // The order of the two tests matters: the counter rises only for lines with this prefix. The
    // 19th and the 21st such line return at once; only the 20th goes on to the wait, so the
    // library is held once.
    if (text.rfind(u"Adding file: ", 0) != 0 || ++added != kStopAfter) return;
    // The library stays inside its report until the stop was asked for.
    const auto start = Clock::now();
    while (!stopping && Clock::now() - start < std::chrono::seconds(3)) Sleep(2);
    // The timer sets stopping just before it calls CancelAllTasks, so the flag alone does not mean
    // that the cancel has arrived. This pause gives the call time to take effect before the
    // library carries on.
    Sleep(100);
  };
  // A timer without a window is delivered through this thread's message loop, so it fires only
  // while the running command pumps messages. It does nothing before kStopAfter lines have come or
  // once the stop has been asked for.
  UINT_PTR timer = SetTimer(nullptr, 0, 2, [](HWND, UINT, UINT_PTR, DWORD) {
    if (added < kStopAfter || stopping) return;
    // Set before the cancel, so that a further timer message handled during the call returns at
    // once instead of cancelling a second time.
    stopping = true;
    // Taken before the call, so the time spent in CancelAllTasks counts towards the two-second
    // bound.
    stopAt = Clock::now().time_since_epoch().count();
    CSourceControl::GetInstance()->CancelAllTasks();
  });
  std::string filesBefore;
  const TaskLines lines = Upload([&] {
    // seq -w pads the numbers to equal width, so 200 files run from n_001.srw to n_200.srw, and
    // n_001.srw holds "n001" and a Windows line end.
    Tool("mkdir -p ws/many && cd ws/many && for i in $(seq -w 1 " + std::to_string(kFiles) +
         "); do printf 'n%s\\r\\n' $i > n_$i.srw; done");
    // Records the user's files just before the command runs. The .svn folder is pruned because its
    // contents belong to Subversion and may change or vanish.
    filesBefore = Tool("cd ws && find . -path ./.svn -prune -o -type f -print | sort");
  });
  KillTimer(nullptr, timer);
  m_fake->afterLine = nullptr;

  // If fewer lines came, the stop was never asked for and none of the checks below would mean
  // anything.
  ASSERT_LE(kStopAfter, added.load()) << testing::PrintToString(lines);
  ASSERT_TRUE(stopLineSeen) << testing::PrintToString(lines);
  // The bound includes the 100 ms for which the hook itself holds the library.
  EXPECT_LT(Clock::duration(stopLineAt.load() - stopAt.load()), std::chrono::seconds(2));
  EXPECT_EQ(1u, CountPrefix(lines, u"User has cancelled the operation.")) << testing::PrintToString(lines);
  // A stopped task writes neither an outcome nor its closing line. That differs from a cancelled
  // dialog, where the closing line does follow; see the lines expected in SvnCancelTest.
  for (const char16_t* absent :
       {u"SVN client has uploaded the files successfully.", u"Add to source control success.",
        u"Failed to add files to repository.", u"SVN client error code: ", u"Adding to source control completed."})
    EXPECT_EQ(0u, CountPrefix(lines, absent)) << text::ToUtf8(absent);
  // The engine must be ready for another command and the painter's window must accept input again.
  EXPECT_EQ(0, Helper().IsBusy());
  EXPECT_TRUE(IsWindowEnabled(m_ide->Frame()));
  // No file reached the repository, which stays whole.
  EXPECT_EQ(std::string(c.youngestAfter) + "\n", Tool("svnlook youngest repo"));
  EXPECT_EQ(c.repositoryAfter, Svn("ls -R " + SvnUrl()));
  Tool("svnadmin verify -q repo");
  // Every file of the user is still there; nothing stays scheduled.
  ASSERT_NE(std::string::npos, filesBefore.find("./many/n_001.srw\n"));
  // Walks the recorded list line by line; an entry such as ./many/n_001.srw is looked up under ws
  // in the host folder.
  size_t kept = 0;
  for (size_t at = 0, end; (end = filesBefore.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string file = filesBefore.substr(at, end - at);
    EXPECT_TRUE(std::filesystem::exists(HostPath() / "ws" / file)) << file;
    ++kept;
  }
  // Strictly more than kFiles, because the list also holds the sample's own files.
  EXPECT_LT(static_cast<size_t>(kFiles), kept);
  EXPECT_EQ(c.workingCopyAfter, std::filesystem::exists(HostPath() / "ws/.svn"));
  if (c.workingCopyAfter) {
    // With -q unversioned files are not listed, so empty output means that no addition is left
    // scheduled, while the user's files may still lie there.
    EXPECT_EQ("", Svn("status -q ws"));
  }
}

// Both cases end at revision 1, with a different maker: in the first the upload creates the
// folder, in the second the prepared command does.
INSTANTIATE_TEST_SUITE_P(
    WhileAdding, SvnUploadStopTest,
    testing::Values(
        // The upload made the repository folder and the working copy: the folder stays empty for the next
        // upload, the working copy goes.
        SvnUploadStopCase{"NewWorkingCopy", "", "1", "sample/\n", false},
        // A working copy of the empty folder was there before: it stays, with nothing scheduled.
        SvnUploadStopCase{"ExistingWorkingCopy",
                          "svn --non-interactive mkdir -q -m empty \"file://$PWD/repo/sample\" && "
                          "svn --non-interactive checkout -q \"file://$PWD/repo/sample\" ws",
                          "1", "sample/\n", true}),
    [](const testing::TestParamInfo<SvnUploadStopCase>& info) { return std::string(info.param.name); });

// ---- Each dialog cancelled ----

struct SvnCancelCase {
  const char* name;
  // The command to run: 1644 adds to source control, 1643 connects, 1647 commits and 1656 uploads
  // the libraries.
  LONG command;
  // Takes the base fixture because SvnCancelTest is declared only after this struct; a case that
  // needs its members casts down.
  std::function<void(SvnWorkspaceTaskTest&, fakeide::State&)> arrange;
  // The complete output expected, apart from the "Finding file: " lines, which the test filters
  // out.
  TaskLines lines;
};

// The accessors are public because the case lambdas stand outside the class and could not reach
// protected members.
class SvnCancelTest : public SvnWorkspaceTaskTest, public testing::WithParamInterface<SvnCancelCase> {
 public:
  bool& UntickAll() { return m_untickAll; }
  LONG& CommitAnswer() { return m_commitAnswer; }
  // The commit and upload commands work on a connected workspace. No upload or connect has run in
  // these cases, so the client and its status converter are registered by hand.
  void UseSvnClient() {
    Helper().SetObject(kSvnClientName, new CSvnClient());
    Helper().SetObject(kStatusConverterName, new CSvnFileStatusConverter());
  }
};

TEST_P(SvnCancelTest, WritesThePartsLinesAtOnce) {
  const SvnCancelCase& c = GetParam();
  WriteSample("ws");
  m_workspace->SetPath(Path(u"ws\\sample.qxw"));
  // Comes after SetUp, so that it can replace the handlers installed there, and before Run, which
  // opens the dialogs.
  c.arrange(*this, *m_fake);
  // The run ends within about two seconds of the answer: of the dialog that was cancelled, or of the commit
  // dialog, which answers once the files it waits for are found.
  m_answeredAt = Clock::now();
  EXPECT_EQ(c.lines, Without(Run(c.command, &m_selections[0]), u"Finding file: "));
  // The sanitizers slow every step several times over; the bound stays a bound on waiting, not on speed.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
  constexpr std::chrono::milliseconds kEndsWithin(10000);
#else
  // Half a second above the two seconds named above, as a margin for the machine.
  constexpr std::chrono::milliseconds kEndsWithin(2500);
#endif
  EXPECT_LT(Clock::now() - m_answeredAt, kEndsWithin);
  // Still revision 0: a cancel must not even leave the repository folder that a real upload makes
  // first.
  EXPECT_EQ("0\n", Tool("svnlook youngest repo"));
}

// A null handler stands for a cancelled dialog, while the commit dialog is cancelled by an answer
// of 0. The expected lines differ by dialog: cancelling the login writes "Login is cancelled.",
// and Connect writes the general cancel line after it. Each case here still ends with its closing
// line.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, SvnCancelTest,
    testing::Values(
        SvnCancelCase{"SystemType", 1644,
                      [](SvnWorkspaceTaskTest&, fakeide::State& f) { f.systemDialog = nullptr; },
                      {{u"Adding to source control", 0},
                       {u"User has cancelled the operation.", 1},
                       {u"Adding to source control completed.", 2}}},
        SvnCancelCase{"Login", 1644, [](SvnWorkspaceTaskTest&, fakeide::State& f) { f.loginDialog = nullptr; },
                      {{u"Adding to source control", 0},
                       {u"Login is cancelled.", 1},
                       {u"Adding to source control completed.", 2}}},
        SvnCancelCase{"AddCommit", 1644,
                      [](SvnWorkspaceTaskTest& t, fakeide::State&) {
                        // The cast holds because the test body passes itself, which is a
                        // SvnCancelTest.
                        static_cast<SvnCancelTest&>(t).CommitAnswer() = 0;
                      },
                      {{u"Adding to source control", 0},
                       {u"Starting to find files...", 1},
                       {u"Completed in finding files.", 1},
                       {u"Preparing to add to source control...", 1},
                       {u"User has cancelled the operation.", 1},
                       {u"Adding to source control completed.", 2}}},
        SvnCancelCase{"SvnCommit", 1647,
                      [](SvnWorkspaceTaskTest& t, fakeide::State&) {
                        static_cast<SvnCancelTest&>(t).UseSvnClient();
                        static_cast<SvnCancelTest&>(t).CommitAnswer() = 0;
                      },
                      {{u"SVN commit", 0},
                       {u"SVN client is finding files. Please wait...", 1},
                       {u"SVN client has finished finding files. 0 file(s) found.", 1},
                       {u"User has cancelled the operation.", 1},
                       {u"SVN commit completed.", 2}}},
        SvnCancelCase{"UploadQxl", 1656,
                      [](SvnWorkspaceTaskTest& t, fakeide::State&) {
                        static_cast<SvnCancelTest&>(t).UseSvnClient();
                        static_cast<SvnCancelTest&>(t).CommitAnswer() = 0;
                      },
                      {{u"Upload QXL", 0},
                       {u"SVN client is finding files. Please wait...", 1},
                       {u"SVN client has finished finding files. 0 file(s) found.", 1},
                       {u"User has cancelled the operation.", 1},
                       {u"Upload QXL completed.", 2}}},
        SvnCancelCase{"Connect", 1643, [](SvnWorkspaceTaskTest&, fakeide::State& f) { f.connectDialog = nullptr; },
                      {{u"Connecting to workspace", 0},
                       {u"Login is cancelled.", 1},
                       {u"User has cancelled the operation.", 1},
                       {u"Connecting to workspace completed.", 2}}}),
    [](const testing::TestParamInfo<SvnCancelCase>& info) { return std::string(info.param.name); });

// ---- SVN Commit and Upload QXL on a working copy ----

class SvnWorkingCopyTaskTest : public SvnWorkspaceTaskTest {
 protected:
  // Builds a working copy whose revision 1 holds the sample and the exported sources of app.qxl.
  // Tests built directly on this fixture count their revisions from there.
  void SetUp() override {
    SvnWorkspaceTaskTest::SetUp();
    // The checkout of the still empty repository comes first, so that ws is already a working copy
    // when the sample is written into it.
    Svn("checkout -q " + SvnUrl() + " ws");
    WriteSample("ws");
    auto compiler = CreatePainterCompiler();
    ASSERT_TRUE(compiler);
    LONG error = 0;
    ASSERT_EQ(1, compiler->ExportLibrarySources(Path(u"ws\\app.qxl").c_str(), Sources().c_str(), &error, 4));
    // Names the items to add instead of taking the whole folder; the sample's other files stay
    // unversioned, and SvnCommitStopTest expects them as '?' lines.
    Svn("add -q --force ws/ws_objects ws/sample.qxw ws/app.qxt ws/app.qxl ws/shared.qxl");
    Svn("commit -q -m start ws");
    for (const auto& entry : std::filesystem::directory_iterator(HostPath() / "ws/ws_objects/app.qxl.src"))
      m_sources.push_back(entry.path().filename().string());
    // A directory iterator gives no fixed order; sorting makes m_sources[0] the same file on each
    // run.
    std::sort(m_sources.begin(), m_sources.end());
    // The commit test below uses the entries 0 to 3, one for each state it prepares.
    ASSERT_GE(m_sources.size(), 4u);
    State().SetText(u"Type", u"Subversion (SVN)");
    m_client = new CSvnClient();
    Helper().SetObject(kSvnClientName, m_client);
    Helper().SetObject(kStatusConverterName, new CSvnFileStatusConverter());
    m_workspace->SetPath(Path(u"ws\\sample.qxw"));
    m_fake->itemTarget = Path(u"ws\\app.qxt");
    // Drops the calls recorded during set-up, so that a test sees only those of its own command.
    m_fake->compilerCalls.clear();
  }
  // With no name this is the source folder itself, otherwise the file in it, as a path on the
  // emulated drive. OnHost gives the same file for shell and svn commands.
  std::u16string Sources(const std::string& name = {}) const {
    return Path(u"ws\\ws_objects\\app.qxl.src") + (name.empty() ? u"" : u"\\" + text::FromUtf8(name));
  }
  std::string OnHost(const std::string& name) const { return "ws/ws_objects/app.qxl.src/" + name; }

  // A plain pointer that must not be deleted here.
  CSvnClient* m_client = nullptr;  // owned by the engine's context
  std::vector<std::string> m_sources;
};

TEST_F(SvnWorkingCopyTaskTest, CommitsNewChangedDeletedAndRestoredSourcesAndKeepsLocksWhenAsked) {
  // Puts four sources into four different states: edited, removed through svn, removed only from
  // disk, and locked but unchanged. A fifth file, n_new.srw, is not yet under version control.
  const std::string changed = m_sources[0], deleted = m_sources[1], missing = m_sources[2], locked = m_sources[3];
  Write(u"ws\\ws_objects\\app.qxl.src\\n_new.srw", "forward\r\n");
  Tool("printf '\\r\\n// changed\\r\\n' >> " + OnHost(changed));
  Svn("rm -q " + OnHost(deleted));
  // Read before the file is removed, to compare with what the commit writes back.
  const std::string missingBefore = Read(u"ws\\ws_objects\\app.qxl.src\\" + text::FromUtf8(missing));
  Tool("rm " + OnHost(missing));
  Svn("lock -q " + OnHost(locked));
  m_fake->scannedPaths = {Sources()};
  m_fake->commitComment = u"my change";
  m_fake->commitOption = 1;  // keep the locks
  const TaskLines lines = Run(1647, &m_selections[0]);
  // All five must be offered in the commit dialog, including the locked file, whose content did
  // not change.
  for (const auto& name : {changed, deleted, missing, locked, std::string("n_new.srw")})
    EXPECT_NE(m_offered.end(), std::find(m_offered.begin(), m_offered.end(), Sources(name))) << name;
  EXPECT_EQ(missingBefore, Read(u"ws\\ws_objects\\app.qxl.src\\" + text::FromUtf8(missing))) << "written again";
  // The fourth line, after the opening line and the two about finding files. It appears because
  // n_new.srw must be added before it can be committed.
  EXPECT_EQ((TaskLine{u"SVN client is adding files. Please wait...", 1}), lines[3]);
  EXPECT_EQ((TaskLines{{u"SVN commit success.", 1}, {u"SVN commit completed.", 2}}),
            TaskLines(lines.end() - 2, lines.end()));
  EXPECT_EQ("2\n", Tool("svnlook youngest repo"));
  EXPECT_EQ("my change\n", Tool("svnlook log repo"));
  const std::string committed = Tool("svnlook changed repo");
  // svnlook puts the change letter first: A for added, U for updated, D for deleted. The restored
  // and the locked file have no change of content to commit.
  EXPECT_NE(std::string::npos, committed.find("A   ws_objects/app.qxl.src/n_new.srw"));
  EXPECT_NE(std::string::npos, committed.find("U   ws_objects/app.qxl.src/" + changed));
  EXPECT_NE(std::string::npos, committed.find("D   ws_objects/app.qxl.src/" + deleted));
  // The K in the sixth column marks a lock held by this working copy. A commit normally releases
  // the locks of what it commits; commitOption 1 is what keeps this one.
  EXPECT_EQ("     K  " + OnHost(locked) + "\n", Svn("status -q ws")) << "nothing left to commit, the lock kept";
  EXPECT_EQ(std::vector<IUnknown*>{&m_items[0]}, m_fake->notifiedBrowsers);
}

TEST_F(SvnWorkingCopyTaskTest, NothingTickedIsACancel) {
  Tool("printf '\\r\\n// changed\\r\\n' >> " + OnHost(m_sources[0]));
  m_fake->scannedPaths = {Sources()};
  // The changed file is found and offered, but the dialog returns with nothing selected; that must
  // end as a cancel and not as an empty commit.
  m_untickAll = true;
  EXPECT_EQ((TaskLines{{u"SVN commit", 0},
                       {u"SVN client is finding files. Please wait...", 1},
                       {u"SVN client has finished finding files. 1 file(s) found.", 1},
                       {u"User has cancelled the operation.", 1},
                       {u"SVN commit completed.", 2}}),
            Run(1647, &m_selections[0]));
  EXPECT_EQ("1\n", Tool("svnlook youngest repo"));
}

TEST_F(SvnWorkingCopyTaskTest, UploadQxlResolvesAConflictedLibraryBeforeTheCommit) {
  // Prepares a real conflict: the same library is changed and committed from a second checkout,
  // then changed differently in ws, and the update is told to leave the conflict open.
  Tool("rm -rf elsewhere");
  Svn("checkout -q " + SvnUrl() + " elsewhere");
  Tool("printf 'other' >> elsewhere/app.qxl");
  Svn("commit -q -m other elsewhere");
  Tool("printf 'mine' >> ws/app.qxl");
  Svn("update -q --accept postpone ws");
  // Confirms the starting point; without a conflict the commit below would prove nothing.
  ASSERT_EQ(kStatusConflicted, State().GetFileStatus(Path(u"ws\\app.qxl").c_str()));
  // Both libraries are scanned, but only app.qxl differs, hence "1 file(s) found" below.
  m_fake->scannedPaths = {Path(u"ws\\app.qxl"), Path(u"ws\\shared.qxl")};
  m_fake->commitComment = u"libraries";
  const TaskLines lines = Run(1656, &m_selections[0]);
  EXPECT_EQ((TaskLines{{u"Upload QXL", 0},
                       {u"SVN client is finding files. Please wait...", 1},
                       {u"SVN client has finished finding files. 1 file(s) found.", 1}}),
            TaskLines(lines.begin(), lines.begin() + 3));
  EXPECT_EQ((TaskLines{{u"SVN commit success.", 1}, {u"Upload QXL completed.", 2}}), TaskLines(lines.end() - 2, lines.end()));
  // Revision 1 is the set-up, 2 the commit from elsewhere and 3 this upload.
  EXPECT_EQ("3\n", Tool("svnlook youngest repo"));
  EXPECT_EQ("U   app.qxl\n", Tool("svnlook changed repo"));
  // Empty output shows that the conflict mark is gone too, not just that the file was sent.
  EXPECT_EQ("", Svn("status -q ws"));
}

// ---- A long commit stopped while the client library works ----

struct SvnStopCase {
  const char* name;
  // Asks for the stop. It receives the workspace because closing needs it; the other case ignores
  // it.
  std::function<void(IUnknown* workspace)> stop;
};

class SvnCommitStopTest : public SvnWorkingCopyTaskTest, public testing::WithParamInterface<SvnStopCase> {
 protected:
  // Enough files that a commit held at its first one still has nearly all of its work to do.
  static constexpr int kFiles = 80;
};

// The stop arrives while the library reports the commit's first file, so the commit still has most of its
// files before it; the line must follow within two seconds, and neither the repository nor the working copy
// may keep a half-done commit.
TEST_P(SvnCommitStopTest, WritesTheStopLineSoonAndLeavesRepositoryAndWorkingCopyWhole) {
  // The files are first committed and only then changed, so the commit under test consists of
  // modifications, which can be told from the status letter M afterwards.
  Tool("cd ws/ws_objects/app.qxl.src && for i in $(seq -w 1 " + std::to_string(kFiles) +
       "); do printf 'n%s\\r\\n' $i > n_$i.srw; done");
  Svn("add -q ws/ws_objects/app.qxl.src/n_*.srw");
  Svn("commit -q -m many ws");
  const std::string youngest = Tool("svnlook youngest repo");
  Tool("cd ws/ws_objects/app.qxl.src && for f in n_*.srw; do printf '// changed\\r\\n' >> $f; done");
  m_fake->scannedPaths = {Sources()};
  m_fake->commitComment = u"all of them";

  // A manual-reset event that starts unset. The worker sets it at the first reported file, and the
  // test thread polls it without blocking so that it can keep handling messages.
  HANDLE inside = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> fired{false}, stopping{false}, stopLineSeen{false};
  std::atomic<Clock::rep> stopLineAt{0};
  m_fake->afterLine = [&](const std::u16string& text) {
    if (text == u"User has cancelled the operation.") {
      stopLineAt = Clock::now().time_since_epoch().count();
      stopLineSeen = true;
    }
    // Only the first committed file passes; later lines, and those with another prefix, return at
    // once.
    if (fired || text.rfind(u"Committing the modified file: ", 0) != 0) return;
    fired = true;
    SetEvent(inside);
    // The worker stays inside the library's report until the stop was asked for.
    const auto start = Clock::now();
    while (!stopping && Clock::now() - start < std::chrono::seconds(10)) Sleep(2);
    // stopping is set just before the stop call, so this gives the call time to arrive before the
    // library goes on.
    Sleep(100);
  };
  // Takes the reference that the command gives back; the last check of the test expects the count
  // to be 1 again.
  m_selections[0].AddRef();
  // Starts the command directly instead of through Run, because the test has to act while the
  // commit is still going on.
  EXPECT_EQ(0, CSourceControl::GetInstance()->ExecuteCommand(&m_selections[0], m_host.get(), 1647));
  PumpUntil([&] { return WaitForSingleObject(inside, 0) == WAIT_OBJECT_0; });
  CloseHandle(inside);
  // The hook sets fired before it signals the event, so this fails only if no file was reported in
  // the time PumpUntil allows.
  ASSERT_TRUE(fired) << "the commit reported a file";
  const auto stopAt = Clock::now();
  // Releases the waiting worker, then asks for the stop. stopAt is taken before both, so the bound
  // covers the whole reaction.
  stopping = true;
  GetParam().stop(m_workspace.get());
  PumpUntil([&] { return stopLineSeen.load(); });
  ASSERT_TRUE(stopLineSeen) << testing::PrintToString(OutputTexts().size());
  EXPECT_LT(Clock::time_point(Clock::duration(stopLineAt.load())) - stopAt, std::chrono::seconds(2));
  // The stop line may come before the worker has wound down, so the test waits for the engine to
  // be idle as well.
  PumpUntil([this] { return Helper().IsBusy() == 0; });
  EXPECT_EQ(0, Helper().IsBusy());
  // Tasks end before the hook is removed. The hook refers to local variables of this test, so it
  // must not run after they are gone.
  ShutdownAllTasks();
  m_fake->afterLine = nullptr;

  const auto texts = OutputTexts();
  EXPECT_EQ(1, std::count(texts.begin(), texts.end(), u"User has cancelled the operation."));
  EXPECT_EQ(0, std::count(texts.begin(), texts.end(), u"SVN commit success."));
  EXPECT_EQ(0, std::count(texts.begin(), texts.end(), u"SVN commit completed."));
  EXPECT_EQ(0, std::count(texts.begin(), texts.end(), u"Failed to do SVN commit."));
  EXPECT_EQ(youngest, Tool("svnlook youngest repo")) << "nothing was committed";
  Tool("svnadmin verify -q repo");
  // Every file is still simply modified: no lock left, nothing half committed.
  const std::string status = Svn("status ws");
  size_t modified = 0;
  for (size_t at = 0, end; (end = status.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = status.substr(at, end - at);
    if (line.find("/n_") == std::string::npos) {
      EXPECT_EQ('?', line[0]) << line << " (only the sample's files that were never added)";
      continue;
    }
    // The first eight characters are status columns: M first and blanks after it, so the file has
    // a plain edit with no working copy lock and no other mark.
    EXPECT_EQ("M       ", line.substr(0, 8)) << line;
    ++modified;
  }
  EXPECT_EQ(static_cast<size_t>(kFiles), modified);
  // The working copy takes the next commit.
  Svn("commit -q -m after ws");
  // stoi stops at the line break. The set-up made revision 1 and the many files 2, so this commit
  // must be 3, with nothing slipped in by the stopped one.
  EXPECT_EQ(std::to_string(std::stoi(youngest) + 1) + "\n", Tool("svnlook youngest repo"));
  EXPECT_EQ(1u, m_selections[0].Refs());
}

// Two ways for the painter to end the work: cancelling all tasks and closing the workspace. Both
// must give the same result.
INSTANTIATE_TEST_SUITE_P(
    During, SvnCommitStopTest,
    testing::Values(SvnStopCase{"AllTasksCancelled", [](IUnknown*) { CSourceControl::GetInstance()->CancelAllTasks(); }},
                    SvnStopCase{"WorkspaceClosed",
                                [](IUnknown* workspace) {
                                  EXPECT_EQ(0, CSourceControl::GetInstance()->Close(workspace));
                                }}),
    [](const testing::TestParamInfo<SvnStopCase>& info) { return std::string(info.param.name); });

// ---- SVN Update over svnserve ----

class SvnUpdateTaskTest : public SvnWorkingCopyTaskTest {
 protected:
  void SetUp() override {
    SvnWorkingCopyTaskTest::SetUp();
    LONG error = 0;
    auto compiler = CreatePainterCompiler();
    ASSERT_EQ(1, compiler->ExportLibrarySources(Path(u"ws\\shared.qxl").c_str(),
                                                Path(u"ws\\ws_objects\\shared.qxl.src").c_str(), &error, 4));
    // Every library of the target has its source folder under version control.
    for (const char* style : {"dxstyletradition190", "dxstylecontemp190"})
      std::filesystem::create_directories(HostPath() / "ws/ws_objects" / (std::string(style) + ".qxl.src"));
    Svn("add -q --force ws/ws_objects");
    Svn("commit -q -m shared ws");
    m_server = std::make_unique<testkit::SvnServer>(HostPath() / "repo", "ann", "secret");
    ASSERT_TRUE(m_server->Running());
    Svn("relocate " + SvnUrl() + " " + text::ToUtf8(m_server->Url()) + " ws --username ann --password secret");
    // Gives the engine the login that the server was started with, so that updates can run without
    // a dialog.
    ASSERT_EQ(0, Helper().SetServerInfo(1, u"ann", u"secret", m_server->Url().c_str()));
    ASSERT_EQ(u"", m_ide->OpenWorkspace(Path(u"ws\\sample.qxw")));
    // Tells the fake painter which item is the workspace and which is the target. m_fileItem is
    // registered as neither, and an update started from it works on scannedPaths instead.
    m_fake->workspaceItems = {&m_workspaceItem};
    m_fake->targetItems = {&m_targetItem};
    m_fake->itemPaths[&m_targetItem] = Path(u"ws\\app.qxt");
    // Reads and drops the events and output of the opening above, so they are not counted as
    // results of an update.
    qxsys::TakeIdeEvents();
    OutputTexts();
  }
  // Plays another user: commits changes from a second checkout, which leaves ws one revision
  // behind. The checkout is made anew each time and stays afterwards, so its files can be
  // compared.
  void ChangeElsewhere(const std::vector<std::string>& files) {
    Tool("rm -rf elsewhere");
    Svn("checkout -q " + SvnUrl() + " elsewhere");
    for (const auto& file : files) Tool("printf '\\r\\n// other\\r\\n' >> elsewhere/" + file);
    Svn("commit -q -m other elsewhere");
  }
  // Lists the import-and-compile calls as mode and path. The tests below expect mode 1 with the
  // workspace, 2 with a target and 3 with a library.
  std::vector<std::string> Compiles() {
    std::vector<std::string> found;
    for (const auto& call : m_fake->compilerCalls)
      if (call.operation == "import-and-compile")
        found.push_back(std::to_string(call.mode) + " " + text::ToUtf8(call.first));
    return found;
  }
  // Takes the events out, so each call counts only the reopenings since the one before.
  size_t Reopens() { return TakeIdeEvents("QX_OpenWorkspace_SrcCtrl").size(); }

  std::unique_ptr<testkit::SvnServer> m_server;
  FakeItem m_workspaceItem, m_targetItem, m_fileItem;
  FakeSelection m_workspaceSelection{{&m_workspaceItem}}, m_targetSelection{{&m_targetItem}},
      m_fileSelection{{&m_fileItem}};
};

TEST_F(SvnUpdateTaskTest, AWorkspaceUpdateCompilesAndReopensUnlessNothingChanged) {
  ChangeElsewhere({"ws_objects/app.qxl.src/" + m_sources[0]});
  const TaskLines lines = Run(1649, &m_workspaceSelection);
  EXPECT_EQ((TaskLines{{u"SVN update", 0}, {u"SVN client is updating workspace. Please wait...", 1}}),
            TaskLines(lines.begin(), lines.begin() + 2));
  EXPECT_EQ((TaskLines{{u"SVN update success.", 1}, {u"SVN update completed.", 2}}), TaskLines(lines.end() - 2, lines.end()));
  EXPECT_EQ(Read(u"elsewhere\\ws_objects\\app.qxl.src\\" + text::FromUtf8(m_sources[0])), Read(u"ws\\ws_objects\\app.qxl.src\\" + text::FromUtf8(m_sources[0])));
  EXPECT_EQ((std::vector<std::string>{"1 " + text::ToUtf8(Path(u"ws\\sample.qxw"))}), Compiles());
  EXPECT_EQ(1u, Reopens());

  // Second round with nothing new on the server: the same command must succeed but neither compile
  // nor reopen. The earlier calls are cleared first, or they would be counted again.
  m_fake->compilerCalls.clear();
  EXPECT_EQ((TaskLines{{u"SVN update", 0},
                       {u"SVN client is updating workspace. Please wait...", 1},
                       {u"SVN update success.", 1},
                       {u"SVN update completed.", 2}}),
            Without(Run(1649, &m_workspaceSelection), u"Updating the completed directory: "));
  EXPECT_TRUE(Compiles().empty());
  EXPECT_EQ(0u, Reopens());
}

// One changed source in the target's library is enough to compile the whole target, here in mode
// 2, and to reopen the workspace once.
TEST_F(SvnUpdateTaskTest, ATargetWhoseSourceFolderChangedIsCompiledAndReopened) {
  ChangeElsewhere({"ws_objects/app.qxl.src/" + m_sources[0]});
  const TaskLines lines = Run(1649, &m_targetSelection);
  EXPECT_EQ((TaskLine{u"SVN client is updating target. Please wait...", 1}), lines[1]);
  EXPECT_EQ((TaskLines{{u"SVN update success.", 1}, {u"SVN update completed.", 2}}), TaskLines(lines.end() - 2, lines.end()));
  EXPECT_EQ((std::vector<std::string>{"2 " + text::ToUtf8(Path(u"ws\\app.qxt"))}), Compiles()) << testing::PrintToString(lines);
  EXPECT_EQ(1u, Reopens());
}

TEST_F(SvnUpdateTaskTest, FolderUpdatesGoOnAfterAnUnchangedFolderAndImportTheChangedOne) {
  ChangeElsewhere({"ws_objects/app.qxl.src/" + m_sources[0]});
  const std::u16string shared = Path(u"ws\\ws_objects\\shared.qxl.src"), app = Sources();
  // The unchanged folder stands first on purpose: an update that ended at "No file updated" would
  // never reach the second one.
  m_fake->scannedPaths = {shared, app};
  const TaskLines lines = Without(Run(1649, &m_fileSelection), u"Updating the completed directory: ");
  EXPECT_EQ((TaskLines{{u"SVN update", 0},
                       {u"SVN client is updating files. Please wait...", 1},
                       {u"No file updated at directory: " + shared + u".", 1},
                       {u"Updating the updated file: " + Sources(m_sources[0]) + u".", 1}}),
            TaskLines(lines.begin(), lines.begin() + 4));
  EXPECT_EQ((TaskLines{{u"SVN update success.", 1}, {u"SVN update completed.", 2}}), TaskLines(lines.end() - 2, lines.end()));
  // A folder update imports into the one library the folder belongs to, and the workspace is not
  // reopened.
  EXPECT_EQ((std::vector<std::string>{"3 " + text::ToUtf8(Path(u"ws\\app.qxl"))}), Compiles());
  EXPECT_EQ(0u, Reopens());
}

TEST_F(SvnUpdateTaskTest, AConflictIsLeftWithItsStatus) {
  const std::string file = "ws_objects/app.qxl.src/" + m_sources[0];
  ChangeElsewhere({file});
  // Appends at the place where the other user's commit appended, so Subversion cannot merge the
  // two changes.
  Tool("printf 'mine\\r\\n' >> ws/" + file);
  m_fake->scannedPaths = {Sources()};
  Run(1649, &m_fileSelection);
  EXPECT_EQ(kStatusConflicted, State().GetFileStatus(Sources(m_sources[0]).c_str()));
}


// ---- A long update stopped while the client library works ----

class SvnUpdateStopTest : public SvnUpdateTaskTest, public testing::WithParamInterface<SvnStopCase> {
 protected:
  // Many new files, so that the update is still far from done when its first report is held.
  static constexpr int kFiles = 200;
};

// The update runs while the command is still on the user-interface thread; the painter's close reaches the
// engine as a window message, here a timer, while the library reports the update's first file.
TEST_P(SvnUpdateStopTest, WritesTheStopLineSoonAndLeavesTheWorkingCopyUnlockedForTheNextUpdate) {
  Tool("rm -rf elsewhere");
  Svn("checkout -q " + SvnUrl() + " elsewhere");
  Tool("cd elsewhere/ws_objects/app.qxl.src && for i in $(seq -w 1 " + std::to_string(kFiles) +
       "); do printf 'n%s\\r\\n' $i > n_$i.srw; done");
  Svn("add -q elsewhere/ws_objects/app.qxl.src/n_*.srw");
  Svn("commit -q -m many elsewhere");

  // Static for the captureless timer callback, as in the upload test. That includes the two
  // pointers, which give it this run's stop case and workspace; all are set again for each
  // parameter.
  static std::atomic<bool> reported, stopping, stopLineSeen;
  static std::atomic<Clock::rep> stopAt, stopLineAt;
  static const SvnStopCase* stopCase;
  static IUnknown* workspace;
  reported = stopping = stopLineSeen = false;
  stopCase = &GetParam();
  workspace = m_workspace.get();
  m_fake->afterLine = [&](const std::u16string& text) {
    if (text == u"User has cancelled the operation.") {
      stopLineAt = Clock::now().time_since_epoch().count();
      stopLineSeen = true;
    }
    // The prefix is kept short so that any kind of update line, for a file or a folder, serves as
    // the first report.
    if (reported || text.rfind(u"Updating the ", 0) != 0) return;
    reported = true;
    // The library stays inside its report until the stop was asked for.
    const auto start = Clock::now();
    while (!stopping && Clock::now() - start < std::chrono::seconds(3)) Sleep(2);
    Sleep(100);
  };
  // Stops once, after the first report. It can fire only because the update lets this thread
  // handle messages while the library works.
  UINT_PTR timer = SetTimer(nullptr, 0, 2, [](HWND, UINT, UINT_PTR, DWORD) {
    if (!reported || stopping) return;
    stopping = true;
    stopAt = Clock::now().time_since_epoch().count();
    stopCase->stop(workspace);
  });
  const TaskLines lines = Run(1649, &m_workspaceSelection);
  KillTimer(nullptr, timer);
  m_fake->afterLine = nullptr;

  ASSERT_TRUE(reported) << "the update reported a file";
  ASSERT_TRUE(stopLineSeen) << testing::PrintToString(lines);
  EXPECT_LT(Clock::duration(stopLineAt.load() - stopAt.load()), std::chrono::seconds(2));
  EXPECT_EQ(1u, CountPrefix(lines, u"User has cancelled the operation.")) << testing::PrintToString(lines);
  for (const char16_t* absent : {u"SVN update success.", u"Failed to do SVN update.", u"SVN update completed.",
                                 u"SVN client error code: ", u"Failed to update: "})
    EXPECT_EQ(0u, CountPrefix(lines, absent)) << text::ToUtf8(absent);
  // Fewer than kFiles added lines prove that the stop cut the update short and did not just
  // relabel a finished one.
  EXPECT_LT(CountPrefix(lines, u"Updating the added file: "), static_cast<size_t>(kFiles)) << "stopped midway";
  // A half-updated workspace must be neither compiled nor reopened.
  EXPECT_TRUE(Compiles().empty());
  EXPECT_EQ(0u, Reopens());
  EXPECT_EQ(0, Helper().IsBusy());
  // Nothing is left locked: only the folders the update had open are marked unfinished, and the next update
  // brings the rest without a cleanup.
  EXPECT_EQ("!       ws\n!       ws/ws_objects\n!       ws/ws_objects/app.qxl.src\n", Svn("status -q ws"));
  // Names the login because the working copy now points at the server. No svn cleanup comes before
  // it, which would be needed if a lock had stayed.
  Svn("update -q --username ann --password secret ws");
  EXPECT_EQ("", Svn("status -q ws"));
  // Checks the highest-numbered file, n_200.srw with "n200", as a sample of what the second update
  // brought.
  EXPECT_EQ("n" + std::to_string(kFiles) + "\r\n", Read(u"ws\\ws_objects\\app.qxl.src\\n_" +
                                                          text::FromUtf8(std::to_string(kFiles)) + u".srw"));
  EXPECT_EQ(1u, m_workspaceSelection.Refs());
}

INSTANTIATE_TEST_SUITE_P(
    During, SvnUpdateStopTest,
    testing::Values(SvnStopCase{"AllTasksCancelled", [](IUnknown*) { CSourceControl::GetInstance()->CancelAllTasks(); }},
                    SvnStopCase{"WorkspaceClosed",
                                [](IUnknown* workspace) {
                                  EXPECT_EQ(0, CSourceControl::GetInstance()->Close(workspace));
                                }}),
    [](const testing::TestParamInfo<SvnStopCase>& info) { return std::string(info.param.name); });

}  // namespace

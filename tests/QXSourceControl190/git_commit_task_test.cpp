// Git Commit end to end: command 1646 on a real repository, through the stand-in painter's dialog, to the
// output lines and the tree refresh.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>

#include "config.h"
#include "output/error_texts.h"
#include "real_clients_fixture.h"
#include "ISourceControl/Workflow/task_dispatch.h"

namespace {

using namespace enginetest;
using Clock = std::chrono::steady_clock;

// One output line cut down to the two values these tests compare. In the expected lists kind 0 is
// the heading, 1 a progress or result line and 2 the closing line. The defaulted equality lets
// whole vectors be compared at once.
struct Line {
  std::u16string text;
  LONG kind;
  bool operator==(const Line&) const = default;
};

// GoogleTest picks this operator up when an assertion fails and prints lines as kind and text. The
// UTF-16 text goes through UTF-8 because a narrow stream cannot print it.
std::ostream& operator<<(std::ostream& out, const Line& line) {
  return out << line.kind << " " << text::ToUtf8(line.text);
}

// SetUp leaves a clone with one commit named "start", the client registered with the helper and a
// scripted dialog that answers OK. A test then changes files on disk, adjusts the scanned paths or
// the dialog, runs the command and compares the output lines and the repository with what it
// expects.
class GitCommitTaskTest : public RealGitTest {
 protected:
  void SetUp() override {
    RealGitTest::SetUp();
    InitializeEngine();
    // The fixture never deletes this client. It goes to the helper through SetObject below, and
    // the raw pointer is kept only so that tests can ask for the last result.
    m_client = new CGitClient();
    ASSERT_EQ(0, m_client->Clone(Path(u"remote.git").c_str(), Path(u"ws").c_str(), nullptr, nullptr));
    Write(u"ws\\app.qxw", "workspace\n");
    Write(u"ws\\b.srw", "first\n");
    // The author has to be stored before the commit two lines below, since the library cannot sign
    // one without it. One test later removes the same two settings from the clone's configuration.
    ASSERT_EQ(0, m_client->SaveSignatureConfig(u"Ann Author", u"ann@example.org"));
    ASSERT_EQ(0, m_client->Add({Path(u"ws\\app.qxw"), Path(u"ws\\b.srw")}, nullptr, nullptr));
    // This commit gives HEAD a known subject. Tests that expect no new commit check that the
    // subject still reads "start".
    ASSERT_EQ(0, m_client->Commit({Path(u"ws\\app.qxw"), Path(u"ws\\b.srw")}, u"start", nullptr, nullptr));
    State().SetText(u"Type", u"Git");
    Helper().SetObject(kGitClientName, m_client);
    Helper().SetObject(kStatusConverterName, new CGitFileStatusConverter());
    Helper().RegisterTreeviewObserver(&m_items[0]);
    m_workspace->SetPath(Path(u"ws\\app.qxw"));
    m_fake->scannedPaths = {Path(u"ws\\app.qxw"), Path(u"ws\\b.srw")};
    m_fake->commitComment = u"my change";
    // The dialog waits for the file list as the painter's does, then leaves every file ticked.
    m_fake->commitDialog = [this](ITaskData* data) -> LONG {
      // The wait is limited to ten seconds so that a list that never arrives fails the test
      // instead of hanging it. Messages are dispatched meanwhile, so work that is sent or posted
      // to this thread's windows can still finish.
      const auto start = Clock::now();
      while (!data->IsReady() && Clock::now() - start < std::chrono::seconds(10)) {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(5);
      }
      // The answer is 1 even after a timeout, so a missing list shows only in this flag. A test
      // that cares about it has to check m_listShown itself.
      m_listShown = data->IsReady() && data->GetList();
      return 1;
    };
  }

  // Answers window messages, as the IDE's thread would, until the condition holds or the worker's wait passed.
  static void PumpUntil(const std::function<bool()>& done) {
    // A timeout returns in the same way as success. Callers therefore test their condition again
    // afterwards, as RunCommit does with IsBusy. The condition is looked at before the first
    // message, so one that already holds costs no wait.
    const auto start = Clock::now();
    while (!done() && Clock::now() - start < kWorkerWait) {
      MSG message{};
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      Sleep(2);
    }
  }

  static std::vector<Line> LastLines(const std::vector<Line>& lines, size_t count) {
    // With fewer lines than asked for, the whole output comes back, which keeps the iterator
    // inside the vector and shows everything in the failure text. From 9 lines with a count of 3,
    // the lines at index 6 to 8 remain.
    return lines.size() <= count ? lines : std::vector<Line>(lines.end() - static_cast<long>(count), lines.end());
  }

  // Runs command 1646 and waits, pumping, for the commit step to end.
  std::vector<Line> RunCommit() {
    // The run gives back one reference to the selection when it ends, so the test adds that
    // reference first. Without it the count could not be back at 1 afterwards.
    m_selections[0].AddRef();
    // A result of 0 says only that the command was accepted. The steps go on after the call
    // returns, which is why the waiting below is needed.
    EXPECT_EQ(0, CSourceControl::GetInstance()->ExecuteCommand(&m_selections[0], m_host.get(), 1646));
    PumpUntil([this] { return Helper().IsBusy() == 0; });
    // This tells a finished run from a wait that timed out.
    EXPECT_EQ(0, Helper().IsBusy());
    ShutdownAllTasks();  // waits for the step's worker to finish its last call
    std::vector<Line> lines;
    // The lines are taken only after the tasks have shut down, so that a late one from the worker
    // is not missed.
    for (auto& line : m_fake->TakeLines()) lines.push_back({line.text, line.mode});
    return lines;
  }

  // The tool's output keeps its final newline, so expected values are written as "start\n".
  std::string HeadMessage() { return Tool("cd ws && git log -1 --format=%s"); }

  CGitClient* m_client = nullptr;  // owned by the engine's context
  bool m_listShown = false;
};

// Of the three scanned files app.qxw is unchanged, a.srw is new and b.srw is modified, hence "2
// file(s) found". The add step names only a.srw, because b.srw is already tracked, while the
// commit step names both.
TEST_F(GitCommitTaskTest, CommitsTheChangedAndNewFilesWithProgressAndRefreshesTheTree) {
  Write(u"ws\\a.srw", "new\n");
  // The new path goes between the two existing ones, which gives the order app.qxw, a.srw, b.srw.
  // The expected lines list a.srw before b.srw in the same way.
  m_fake->scannedPaths.insert(m_fake->scannedPaths.begin() + 1, Path(u"ws\\a.srw"));
  Write(u"ws\\b.srw", "changed\n");
  const std::vector<Line> expected = {
      {u"Git commit", 0},
      {u"Git client is finding files. Please wait...", 1},
      {u"Git client has finished finding files. 2 file(s) found.", 1},
      {u"Git client is adding files. Please wait...", 1},
      {u"Committing file: T:\\ws\\a.srw.", 1},
      {u"Git client is committing files. Please wait...", 1},
      {u"Committing file: T:\\ws\\a.srw.", 1},
      {u"Committing file: T:\\ws\\b.srw.", 1},
      {u"Git commit success.", 1},
      {u"Git commit completed.", 2},
  };
  EXPECT_EQ(expected, RunCommit());
  EXPECT_TRUE(m_listShown);
  ASSERT_EQ(1u, m_fake->commitDialogs.size());
  EXPECT_EQ(231, m_fake->commitDialogs[0].captionId);
  EXPECT_EQ("my change\n", HeadMessage());
  // The empty format drops the commit header, leaving just the names of the files in the commit.
  EXPECT_EQ("a.srw\nb.srw\n", Tool("cd ws && git show --name-only --format= HEAD"));
  // Empty output means that the index, the working files and HEAD agree, so neither change was
  // left behind or left staged.
  EXPECT_EQ("", Tool("cd ws && git status --porcelain"));
  EXPECT_EQ(std::vector<IUnknown*>{&m_items[0]}, m_fake->notifiedBrowsers);
  EXPECT_EQ(1u, m_selections[0].Refs()) << "the selection went back at the end of the run";
}

TEST_F(GitCommitTaskTest, TheTreeOpenedAfterAClosedOneIsRefreshed) {
  // m_items[0] stands for the tree that closed, m_items[1] for the one opened after it.
  EXPECT_EQ(0, Helper().UnregisterTreeviewObserver(&m_items[0]));
  EXPECT_EQ(1u, m_items[0].Refs()) << "the engine let the closed tree go";
  // A second removal of the same tree answers -1, because the first one already took it out.
  EXPECT_EQ(-1, Helper().UnregisterTreeviewObserver(&m_items[0]));
  Helper().RegisterTreeviewObserver(&m_items[1]);
  Write(u"ws\\b.srw", "changed\n");
  RunCommit();
  EXPECT_EQ("my change\n", HeadMessage());
  // The list holds the newly registered tree alone, so the run did not call the one that had
  // closed.
  EXPECT_EQ(std::vector<IUnknown*>{&m_items[1]}, m_fake->notifiedBrowsers);
}

// No file differs from HEAD, yet the scripted dialog still answers OK on the empty list. The run
// skips the add step, as there is nothing new to add, and reaches the commit step, where the
// client's answer becomes the result.
TEST_F(GitCommitTaskTest, NothingToCommitReportsTheLibrarysAnswer) {
  const auto lines = RunCommit();
  // The checks below read the lines at index 2 and 3 and build a range from index 4, so a shorter
  // output has to stop the test here.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ((Line{u"Git client has finished finding files. 0 file(s) found.", 1}), lines[2]);
  EXPECT_EQ((Line{u"Git client is committing files. Please wait...", 1}), lines[3]);
  const std::vector<Line> tail(lines.begin() + 4, lines.end());
  EXPECT_EQ((std::vector<Line>{{u"Git client error code: No file update.", 1},
                               {u"Failed to do Git commit.", 1},
                               {u"Git commit completed.", 2}}),
            tail);
  EXPECT_EQ("start\n", HeadMessage());
  // The tree is refreshed even though no commit was made.
  EXPECT_EQ(std::vector<IUnknown*>{&m_items[0]}, m_fake->notifiedBrowsers);
}

TEST_F(GitCommitTaskTest, ACommitTheLibraryRefusesLeavesTheHeadAsItWas) {
  Write(u"ws\\b.srw", "changed\n");
  // Without an author the library cannot sign the commit.
  Tool("cd ws && git config --unset user.name && git config --unset user.email");
  const auto lines = RunCommit();
  // The expected text is built from the client's own last result, so the test does not depend on
  // one particular error number. The check below that this result is not 0 keeps the comparison
  // from passing on a success code.
  EXPECT_EQ((std::vector<Line>{{u"Git client error code: " + GetErrorText(kGitError, m_client->GetLastResult()), 1},
                               {u"Failed to do Git commit.", 1},
                               {u"Git commit completed.", 2}}),
            LastLines(lines, 3));
  EXPECT_NE(0, m_client->GetLastResult());
  EXPECT_EQ("start\n", HeadMessage());
  EXPECT_EQ(std::vector<IUnknown*>{&m_items[0]}, m_fake->notifiedBrowsers);
}

TEST_F(GitCommitTaskTest, ACancelledDialogCommitsNothing) {
  Write(u"ws\\b.srw", "changed\n");
  // The fixture's dialog is copied before the member is replaced. The new dialog calls the copy,
  // because calling through the member would call itself without end.
  auto waitForList = m_fake->commitDialog;
  m_fake->commitDialog = [&](ITaskData* data) -> LONG {
    waitForList(data);
    // The answer 0 stands for Cancel. It comes after the list has arrived, so the output still
    // reports one file found before the cancellation, and no add or commit line follows.
    return 0;
  };
  EXPECT_EQ((std::vector<Line>{{u"Git commit", 0},
                               {u"Git client is finding files. Please wait...", 1},
                               {u"Git client has finished finding files. 1 file(s) found.", 1},
                               {u"User has cancelled the operation.", 1},
                               {u"Git commit completed.", 2}}),
            RunCommit());
  EXPECT_EQ("start\n", HeadMessage());
}

TEST_F(GitCommitTaskTest, AnAddTheLibraryRefusesEndsTheRunWithoutACommit) {
  Write(u"ws\\a.srw", "new\n");
  m_fake->scannedPaths.push_back(Path(u"ws\\a.srw"));
  // Another program holds the index.
  Write(u"ws\\.git\\index.lock", "");
  // The existing index.lock makes the library refuse to write the index. The changed files are
  // still found, but the first write, in the add step, fails. The closing line follows directly,
  // with no line about committing files.
  EXPECT_EQ((std::vector<Line>{{u"Git client is adding files. Please wait...", 1},
                               {u"Git client error code: Lock file prevented operation.", 1},
                               {u"Git add failed.", 1},
                               {u"Git commit completed.", 2}}),
            LastLines(RunCommit(), 4));
  EXPECT_EQ("start\n", HeadMessage());
  EXPECT_EQ(std::vector<IUnknown*>{&m_items[0]}, m_fake->notifiedBrowsers);
}

// The scanned path names a source that is not on disk, while the library beside the workspace
// holds the object. The run has to export it first and then treat it as a new file, which gives
// one file found, added and committed.
TEST_F(GitCommitTaskTest, AnObjectSourceMissingFromDiskIsWrittenAgainFromItsLibraryBeforeTheCommit) {
  MakeLibrary(u"ws\\lib.qxl", {{u"w_main.srw", u"forward\r\nglobal type w_main from window\r\n"}});
  // The folder's name leads back to the library: ws_objects\lib.qxl.src belongs to lib.qxl in the
  // workspace folder, as the recorded compiler call below confirms.
  const std::u16string folder = Path(u"ws\\ws_objects\\lib.qxl.src");
  m_fake->scannedPaths.push_back(folder + u"\\w_main.srw");
  const auto lines = RunCommit();
  ASSERT_EQ(1u, m_fake->compilerCalls.size());
  EXPECT_EQ("export-entry", m_fake->compilerCalls[0].operation);
  EXPECT_EQ(Path(u"ws\\lib.qxl"), m_fake->compilerCalls[0].first);
  // The second argument joins the object's name and the target folder with a bar.
  EXPECT_EQ(u"w_main.srw|" + folder, m_fake->compilerCalls[0].second);
  EXPECT_EQ(1, QX_IsObjectSrcSame(m_workspace.get(), Path(u"ws\\lib.qxl").c_str(), 0, u"w_main.srw"))
      << "the library's object as its export file";
  // The same line is expected twice, once from the add step and once from the commit step.
  const std::u16string committing = u"Committing file: " + folder + u"\\w_main.srw.";
  EXPECT_EQ((std::vector<Line>{{u"Git commit", 0},
                               {u"Git client is finding files. Please wait...", 1},
                               {u"Git client has finished finding files. 1 file(s) found.", 1},
                               {u"Git client is adding files. Please wait...", 1},
                               {committing, 1},
                               {u"Git client is committing files. Please wait...", 1},
                               {committing, 1},
                               {u"Git commit success.", 1},
                               {u"Git commit completed.", 2}}),
            lines);
  EXPECT_EQ("ws_objects/lib.qxl.src/w_main.srw\n", Tool("cd ws && git show --name-only --format= HEAD"));
}

// ---- Runs stopped from outside, while the client library works on a real repository ----

struct StopCase {
  const char* name;
  // The progress line after which the next file's report lets the action run.
  std::u16string stepLine;
  // This takes the base fixture because the derived one is declared only later. Actions that need
  // the workspace or the record cast down, which is valid since the cases run under
  // GitCommitStopTest alone.
  std::function<void(GitCommitTaskTest&)> act;
};

// The public accessors are there for the actions in the case table. Those are lambdas outside the
// class and cannot reach the fixture's protected members.
class GitCommitStopTest : public GitCommitTaskTest, public testing::WithParamInterface<StopCase> {
 public:
  IUnknown* Workspace() { return m_workspace.get(); }
  SourceControlHostRecord* Record() { return &m_record; }
};

TEST_P(GitCommitStopTest, StopsTheRunningStepCommitsNothingAndSaysSo) {
  const StopCase& c = GetParam();
  Write(u"ws\\a.srw", "new\n");
  Write(u"ws\\c.srw", "new too\n");
  Write(u"ws\\b.srw", "changed\n");
  // Two new files and one changed file leave work after the first report in either step, a.srw
  // being first. A stop that arrived too late would let the step go on to c.srw or b.srw.
  m_fake->scannedPaths = {Path(u"ws\\app.qxw"), Path(u"ws\\a.srw"), Path(u"ws\\b.srw"), Path(u"ws\\c.srw")};
  // The first file of the step is held in the library's report until the action has begun, so the stop
  // arrives while the library works.
  HANDLE inside = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // The output hook and the test thread share these flags, so they are atomic. The hook sets armed
  // and fired, and the test sets acting to let the hook go on.
  std::atomic<bool> armed{false}, fired{false}, acting{false};
  m_fake->afterLine = [&](const std::u16string& text) {
    // Both steps report with the prefix "Committing file: ", so the step's own line has to come
    // first. In a commit case the add step's report of a.srw passes through here without effect,
    // because armed is still false.
    if (text == c.stepLine) armed = true;
    if (!armed || fired || text.rfind(u"Committing file: ", 0) != 0) return;
    fired = true;
    SetEvent(inside);
    // The limit of ten seconds lets the worker go on if the test thread never gets as far as its
    // action.
    const auto start = Clock::now();
    while (!acting && Clock::now() - start < std::chrono::seconds(10)) Sleep(2);
    // The flag acting is set just before the action is called. This pause gives the action time to
    // ask for the stop before the library continues.
    Sleep(300);
  };
  m_selections[0].AddRef();
  EXPECT_EQ(0, CSourceControl::GetInstance()->ExecuteCommand(&m_selections[0], m_host.get(), 1646));
  // The event is polled with a zero timeout, so the test thread keeps answering messages while the
  // worker moves towards the chosen step. The event is a manual-reset one and stays set once
  // signalled.
  PumpUntil([&] { return WaitForSingleObject(inside, 0) == WAIT_OBJECT_0; });
  CloseHandle(inside);
  ASSERT_TRUE(fired) << "the step reported a file";
  // This has to come before the action. If the action waits for the worker, setting it afterwards
  // would keep the worker in the hook until its limit ran out.
  acting = true;
  c.act(*this);
  PumpUntil([this] { return Helper().IsBusy() == 0; });
  EXPECT_EQ(0, Helper().IsBusy());
  // The hook refers to this test's local variables, so the worker must have made its last call
  // before they go out of scope.
  ShutdownAllTasks();

  const auto texts = OutputTexts();
  // The cancellation must appear exactly once, although both the stopping call and the stopped
  // step could report it.
  EXPECT_EQ(1, std::count(texts.begin(), texts.end(), u"User has cancelled the operation."))
      << testing::PrintToString(texts.size());
  EXPECT_EQ(0, std::count(texts.begin(), texts.end(), u"Git commit completed."));
  EXPECT_EQ(0, std::count(texts.begin(), texts.end(), u"Git commit success."));
  EXPECT_EQ("start\n", HeadMessage());
  // The blank first column means that nothing is staged, and the M in the second that b.srw is
  // still changed on disk. Untracked files are hidden, but a.srw or c.srw would show as an added
  // file if it had stayed in the index.
  EXPECT_EQ(" M b.srw\n", Tool("cd ws && git status --porcelain --untracked-files=no"))
      << "nothing the add step staged stays staged";
  EXPECT_EQ(1u, m_selections[0].Refs());
}

// The stop cases compare these texts with whole output lines. If the wording changed in one place
// only, the hook would never arm and the test would fail on fired.
const std::u16string kAdding = u"Git client is adding files. Please wait...";
const std::u16string kCommitting = u"Git client is committing files. Please wait...";

// Each way of stopping is tried in the add step, and two of them, cancelling the tasks and closing
// the workspace, in the commit step too. The last argument turns the case's name into the test's
// suffix, so names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    During, GitCommitStopTest,
    testing::Values(
        StopCase{"AddAllTasksCancelled", kAdding, [](GitCommitTaskTest&) { CSourceControl::GetInstance()->CancelAllTasks(); }},
        StopCase{"CommitAllTasksCancelled", kCommitting,
                 [](GitCommitTaskTest&) { CSourceControl::GetInstance()->CancelAllTasks(); }},
        StopCase{"AddWorkspaceClosed", kAdding,
                 [](GitCommitTaskTest& t) {
                   EXPECT_EQ(0, CSourceControl::GetInstance()->Close(static_cast<GitCommitStopTest&>(t).Workspace()));
                 }},
        StopCase{"CommitWorkspaceClosed", kCommitting,
                 [](GitCommitTaskTest& t) {
                   EXPECT_EQ(0, CSourceControl::GetInstance()->Close(static_cast<GitCommitStopTest&>(t).Workspace()));
                 }},
        StopCase{"AddSystemSetToNone", kAdding,
                 [](GitCommitTaskTest&) { EXPECT_EQ(0, CSourceControl::GetInstance()->SetSystemType(u"None")); }},
        StopCase{"AddServerSettingsApplied", kAdding,
                 [](GitCommitTaskTest&) {
                   // Applying the server settings has to stop the running step too, so the case
                   // needs no explicit cancel.
                   CConfig config;
                   config.ApplyServerInfo();
                 }},
        StopCase{"AddEngineInitialisedAgain", kAdding,
                 [](GitCommitTaskTest& t) {
                   // The engine is initialised with the same record while a run is going on. The
                   // call succeeds and the old run still has to end as cancelled.
                   EXPECT_EQ(0, SourceControlNS::CHelper::GetInstance()->Initialize(
                                    static_cast<GitCommitStopTest&>(t).Record()));
                 }},
        StopCase{"AddEngineUninitialised", kAdding,
                 [](GitCommitTaskTest&) { EXPECT_EQ(0, SourceControlNS::CHelper::GetInstance()->Uninitialize()); }}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

}  // namespace

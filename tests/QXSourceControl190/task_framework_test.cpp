// The task framework: worker steps beside a pumping user-interface thread, cooperative cancellation, the
// command table, overlapping commands, failures and shutdown.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "ISourceControl/Workflow/git_commit_task.h"
#include "ISourceControl/Workflow/ide_enable_switch.h"
#include "ISourceControl/Workflow/source_control_async_task.h"
#include "ISourceControl/Workflow/task_table.h"
#include "engine_fixture.h"
#include "clients/status_converters.h"
#include "paths/file_status_tree.h"

using namespace SourceControlNS;
using namespace enginetest;
using Clock = std::chrono::steady_clock;

namespace {

// Drives the task framework from the user-interface thread while its steps run on worker threads.
// The early tests start ProbeTask or StubbornTask directly, with steps the test controls; the
// later ones send command numbers through the dispatcher, with fake clients and a scripted commit
// dialog. Results that cross between the threads are atomics, stand under a mutex, or are read
// once the worker is done. Tests that dispatch commands first initialise the engine, and a
// selection kept by a task comes back only with its next run or at shutdown.
long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Waits for the condition while answering window messages, as the IDE's thread would.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
  const auto start = Clock::now();
  // The condition is tested before the time limit, so one that already holds succeeds at once. The
  // limit is looked at only between rounds and can't interrupt a condition that blocks.
  while (!done()) {
    if (MsSince(start) > timeoutMs) return false;
    MSG message{};
    // Empties the whole queue in each round, because timer callbacks and posted messages run only
    // when this thread dispatches them.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // Gives the processor away between rounds, so that the wait doesn't compete with the worker it
    // is waiting for.
    Sleep(5);
  }
  return true;
}

// A task whose steps do what the test gives them.
class ProbeTask final : public CSourceControlAsyncTask {
 public:
  // Must be set before Start, since the worker reads it without a lock. With no body the step ends
  // at once.
  std::function<void(LONG step, ProbeTask& task)> body;
  std::atomic<DWORD> runThread{0};
  std::vector<LONG> completed;
  DWORD completedThread = 0;
  bool throwOnCompletion = false;

  void Run(LONG step) override {
    runThread = GetCurrentThreadId();
    if (body) body(step, *this);
  }
  void OnCompleted(LONG step) override {
    // Throws before anything is recorded, so a failed completion leaves the completed list empty.
    if (throwOnCompletion) throw std::runtime_error("completion failed");
    completed.push_back(step);
    completedThread = GetCurrentThreadId();
  }
  // Lets a body poll for the request that Cancel makes. Cancelling is cooperative: a loop that
  // doesn't look here runs on to its own end.
  bool StopRequested() const { return IsStopRequested(); }

  bool noThreads = false;  // as when the system can make no more threads

 protected:
  // A null handle plays the failed creation of a thread and leaves threadId unwritten; otherwise
  // the base class makes the real worker.
  HANDLE CreateWorkerThread(DWORD* threadId) override {
    return noThreads ? nullptr : CSourceControlAsyncTask::CreateWorkerThread(threadId);
  }
};

// A command's task whose worker goes on until it is released, whatever it is asked.
class StubbornTask final : public CSourceControlTask {
 public:
  explicit StubbornTask(HANDLE release) : m_release(release) {}
  void Execute(IUnknown*, IUnknown*) override {}
  void Reset() override {}
  void Close() override {}
  // Doesn't look at the stop request, so only the event ends it early. The limit of 20 seconds
  // lets the worker end even when a test never sets the event.
  void Run(LONG) override {
    WaitForSingleObject(m_release, 20000);
    finished = true;  // memory freed under the worker would show here
  }
  std::atomic<bool> finished{false};

 private:
  // Borrowed from the test, which may close it only after the worker has ended.
  HANDLE m_release;
};

// Global because a timer callback gets no pointer to the caller's data. Atomic because the
// user-interface thread counts while a worker reads.
std::atomic<int> g_ticks{0};
void CountTick(HWND, UINT, UINT_PTR, DWORD) { ++g_ticks; }

// Points the IDE switch at the fake library for each test and sets the usual name again
// afterwards, so that later tests in the process don't inherit the fake.
class TaskFrameworkTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SetVmLibraryNameForTesting(kFakeIde);
  }
  void TearDown() override {
    SetVmLibraryNameForTesting(u"qxvm190.dll");
    EngineTest::TearDown();
  }
};

TEST_F(TaskFrameworkTest, AWaitedStepRunsOnAWorkerWhileTheTimerOfTheUserInterfaceKeepsFiring) {
  g_ticks = 0;
  // A timer without a window puts its messages in this thread's queue, so CountTick runs only if
  // the thread dispatches messages. Ticks during the step therefore prove that Start pumps while
  // it waits.
  UINT_PTR timer = SetTimer(nullptr, 0, 10, &CountTick);
  ASSERT_NE(0u, timer);
  std::atomic<bool> sawTicks{false};
  ProbeTask task;
  task.body = [&](LONG, ProbeTask&) {
    // Ticks from before the step don't count. If no five new ones arrive, the loop gives up after
    // 5 seconds and sawTicks stays false.
    const int before = g_ticks;
    const auto start = Clock::now();
    while (g_ticks < before + 5 && MsSince(start) < 5000) Sleep(5);
    sawTicks = g_ticks >= before + 5;
  };
  task.Start(3, true);
  KillTimer(nullptr, timer);
  EXPECT_TRUE(sawTicks) << "the timer fired while the step ran";
  EXPECT_NE(GetCurrentThreadId(), task.runThread.load());
  EXPECT_EQ(std::vector<LONG>{3}, task.completed);
  // The step ran on a worker, but its completion is called on the thread that waited in Start, so
  // it may touch things that belong to the user interface.
  EXPECT_EQ(GetCurrentThreadId(), task.completedThread);
}

TEST_F(TaskFrameworkTest, AStepStartedWithoutWaitingReturnsAtOnceAndGetsNoCompletion) {
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ProbeTask task;
  // Holds the worker until the test has looked at it; a step that returned at once could be over
  // before IsWorkerAlive is asked.
  task.body = [&](LONG, ProbeTask&) { WaitForSingleObject(release, 5000); };
  task.Start(1, false);
  EXPECT_TRUE(task.IsWorkerAlive());
  SetEvent(release);
  EXPECT_TRUE(task.Cancel(2000));
  EXPECT_FALSE(task.IsWorkerAlive());
  EXPECT_TRUE(task.completed.empty());
  // Closed only after Cancel has seen the worker end, because the worker waits on this handle.
  CloseHandle(release);
}

enum class Worker { kNeverStarted, kFinished, kStopsWhenAsked, kStopsLate, kIgnoresTheRequest };

// One worker behaviour with the wait given to Cancel, the answer expected from it, and the bounds
// in milliseconds for the time the call itself may take.
struct CancelCase {
  const char* name;
  Worker worker;
  DWORD wait;
  bool stopped;
  long long atLeastMs;
  long long atMostMs;
};

class CancelTest : public TaskFrameworkTest, public testing::WithParamInterface<CancelCase> {};

// The waits are those the engine gives: 50 ms when all tasks are cancelled, 2000 ms after a cancelled dialog.
TEST_P(CancelTest, StopsTheWorkerCooperativelyWithinTheGivenWaits) {
  const CancelCase& c = GetParam();
  // Declared before the task and so destroyed after it: the task waits for its worker when it
  // goes, and that worker may still be waiting on this handle.
  testkit::ScopedHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ProbeTask task;
  std::atomic<bool> working{false};
  task.body = [&](LONG, ProbeTask& self) {
    working = true;
    const auto start = Clock::now();
    switch (c.worker) {
      case Worker::kStopsWhenAsked:
        while (!self.StopRequested() && MsSince(start) < 10000) Sleep(2);
        break;
      case Worker::kStopsLate:
        while (!self.StopRequested() && MsSince(start) < 10000) Sleep(2);
        // With a wait of 50 the worker ends about 650 ms after the request. That is past the given
        // wait but before Cancel gives up, so Cancel must take at least 600 ms and still answer
        // true.
        Sleep(c.wait + 600);
        break;
      case Worker::kIgnoresTheRequest:
        // Goes on until the test has seen Cancel give up, however slow the machine is.
        WaitForSingleObject(release.Get(), 20000);
        break;
      default:
        break;
    }
  };
  if (c.worker != Worker::kNeverStarted) {
    task.Start(1, false);
    // Makes sure that Cancel meets a step in progress, not a thread that is still starting.
    ASSERT_TRUE(PumpUntil([&] { return working.load(); }));
  }
  if (c.worker == Worker::kFinished) {
    // Waits for the thread itself to end, not just for the body to begin, since this case expects
    // Cancel to return within 50 ms.
    ASSERT_TRUE(PumpUntil([&] { return !task.IsWorkerAlive(); }));
  }
  const auto start = Clock::now();
  EXPECT_EQ(c.stopped, task.Cancel(c.wait));
  const long long elapsed = MsSince(start);
  EXPECT_GE(elapsed, c.atLeastMs);
  EXPECT_LE(elapsed, c.atMostMs);
  // Releases the worker that ignored the request; otherwise the end of the task would have to sit
  // out the rest of its 20 seconds.
  SetEvent(release.Get());
  // Nothing was killed: a worker that went on ends by itself, and the task waits for it before it goes.
}

// The given wait isn't the whole time Cancel may take. The worker that ignores the request gets a
// wait of 50, yet Cancel is expected to hold on for at least 2000 ms before it answers false.
INSTANTIATE_TEST_SUITE_P(
    Waits, CancelTest,
    testing::Values(CancelCase{"NeverStarted", Worker::kNeverStarted, 2000, true, 0, 50},
                    CancelCase{"Finished", Worker::kFinished, 2000, true, 0, 50},
                    CancelCase{"StopsWhenAsked50", Worker::kStopsWhenAsked, 50, true, 0, 500},
                    CancelCase{"StopsWhenAsked2000", Worker::kStopsWhenAsked, 2000, true, 0, 500},
                    CancelCase{"StopsLateButWithinTheExtraRounds", Worker::kStopsLate, 50, true, 600, 2050},
                    CancelCase{"IgnoresTheRequest", Worker::kIgnoresTheRequest, 50, false, 2000, 4000}),
    [](const testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

TEST_F(TaskFrameworkTest, AQuitDuringAWaitedStepIsPostedAgainOnceAndEndsTheWaitWithoutCompletion) {
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ProbeTask task;
  task.body = [&](LONG, ProbeTask&) { WaitForSingleObject(release, 5000); };
  // The quit is pending before Start begins, so the waiting loop meets it while the event still
  // holds the step, and no second thread is needed to time it.
  PostQuitMessage(0);
  task.Start(2, true);
  EXPECT_TRUE(task.IsWorkerAlive()) << "the worker goes on by itself";
  EXPECT_TRUE(task.completed.empty());
  int quits = 0;
  MSG message{};
  // One quit left in the queue shows that Start handed it on to the outer message loop and didn't
  // swallow it. Removing it here also keeps it away from the tests that follow.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    if (message.message == WM_QUIT) ++quits;
  EXPECT_EQ(1, quits);
  SetEvent(release);
  EXPECT_TRUE(task.Cancel(2000));
  CloseHandle(release);
}

TEST_F(TaskFrameworkTest, TheNextStepStartsOnlyAfterThePreviousWorkerEnded) {
  std::mutex lock;
  std::vector<std::string> events;
  // The two steps run on different workers, so the list needs the lock in case they overlap, which
  // is the very fault this test looks for.
  auto note = [&](std::string event) {
    std::lock_guard<std::mutex> guard(lock);
    events.push_back(std::move(event));
  };
  ProbeTask task;
  task.body = [&](LONG step, ProbeTask&) {
    note(std::to_string(step) + " begins");
    // Leaves time for step 6 to begin too early: if Start didn't wait for the first worker, "6
    // begins" would stand before "1 ends".
    if (step == 1) Sleep(200);
    note(std::to_string(step) + " ends");
  };
  task.Start(1, false);
  task.Start(6, false);
  // Must succeed before the list is read, since the comparison below takes no lock.
  ASSERT_TRUE(task.Cancel(5000));
  EXPECT_EQ((std::vector<std::string>{"1 begins", "1 ends", "6 begins", "6 ends"}), events);
}

// The field ideEnabled is the state before the run and enableCalls lists the calls the failure
// should cause. An IDE that is already enabled is not enabled again, hence the empty list in that
// row.
struct FailureCase {
  const char* name;
  bool inCompletion;  // thrown on the user-interface thread after the step, not in the worker
  LONG ideEnabled;
  std::vector<LONG> enableCalls;
  std::u16string message;
};

class WorkerFailureTest : public TaskFrameworkTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(WorkerFailureTest, AFailedStepReportsOnceClearsTheBusyFlagAndEnablesTheIde) {
  const FailureCase& c = GetParam();
  InitializeEngine();
  m_fake->ideEnabled = c.ideEnabled;
  // The step is started directly and not by a command, so the test itself sets the busy flag that
  // the failure has to clear.
  Helper().SetBusy(1);
  ProbeTask task;
  if (c.inCompletion)
    task.throwOnCompletion = true;
  else
    task.body = [](LONG, ProbeTask&) { throw std::runtime_error("step failed"); };
  // Waiting matters here: the report and the enabling of the IDE are done when Start returns, so
  // they can be checked without pumping.
  task.Start(4, true);
  EXPECT_EQ(std::vector<std::u16string>{c.message}, OutputTexts());
  EXPECT_EQ(0, Helper().IsBusy());
  EXPECT_EQ(c.enableCalls, m_fake->enableCalls);
  EXPECT_EQ(1, m_fake->ideEnabled);
}

INSTANTIATE_TEST_SUITE_P(Ide, WorkerFailureTest,
                         testing::Values(FailureCase{"WorkerIdeDisabled", false, 0, {1}, u"Failed to execute process."},
                                         FailureCase{"WorkerIdeEnabled", false, 1, {}, u"Failed to execute process."},
                                         FailureCase{"CompletionIdeDisabled", true, 0, {1},
                                                     u"Failed to execute the process. An exception has occurred."}),
                         [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(TaskFrameworkTest, AWorkerThatCannotBeMadeEndsTheRunWithALineAndTheEngineNoLongerBusy) {
  InitializeEngine();
  m_fake->ideEnabled = 0;
  // The fake IDE is disabled only before the first pass. The second begins with it enabled, and
  // both must leave it that way; the busy flag is set anew each time.
  for (bool wait : {false, true}) {
    SCOPED_TRACE(wait);
    Helper().SetBusy(1);
    ProbeTask task;
    task.noThreads = true;
    bool ran = false;
    task.body = [&](LONG, ProbeTask&) { ran = true; };
    EXPECT_FALSE(task.Start(6, wait));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(task.completed.empty());
    EXPECT_EQ(0, Helper().IsBusy());
    EXPECT_EQ(std::vector<std::u16string>{u"Failed to execute process."}, OutputTexts());
    EXPECT_EQ(1, m_fake->ideEnabled);
    EXPECT_TRUE(task.Cancel(50));
  }
}

TEST_F(TaskFrameworkTest, AtExitTheWaitForAWorkerIsBoundedAndATaskStillRunningIsKeptNotFreed) {
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Slot 0 gets a running worker, slot 1 stays empty and slot 2 holds a task that was never
  // started, so the exit code meets all three cases.
  std::unique_ptr<CSourceControlTask> tasks[3];
  // The plain pointer is still needed after slot 0 has been emptied. It stays valid because the
  // running task is handed over and not freed.
  auto* stubborn = new StubbornTask(release);
  tasks[0].reset(stubborn);
  tasks[2] = std::make_unique<StubbornTask>(release);
  stubborn->Start(1, false);
  testing::internal::CaptureStderr();
  const auto start = Clock::now();
  EndTasksForExit(tasks, 50);
  const long long elapsed = MsSince(start);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_LT(elapsed, 3000);
  EXPECT_EQ(nullptr, tasks[0]) << "handed over to the list of tasks left running";
  EXPECT_EQ(nullptr, tasks[2]) << "a task without a worker is freed";
  EXPECT_NE(std::string::npos, said.find("did not stop")) << said;
  SetEvent(release);
  // The worker writes this member after the exit code has finished with the task, so the task's
  // memory must still be there.
  EXPECT_TRUE(PumpUntil([&] { return stubborn->finished.load(); }));
  EXPECT_TRUE(stubborn->Cancel(2000));
  CloseHandle(release);
}

TEST_F(TaskFrameworkTest, WithoutTheVirtualMachineLibraryTheSwitchDoesNothing) {
  SetVmLibraryNameForTesting(u"missingvm.dll");
  // Both calls answer 0, and the empty list of calls shows that the switch didn't fall back to the
  // fake library set by the fixture.
  EXPECT_EQ(0, EnableIde(0));
  EXPECT_EQ(0, IsIdeEnabled());
  EXPECT_TRUE(m_fake->enableCalls.empty());
}

// ---- The command table ----

TEST_F(TaskFrameworkTest, NumbersWithoutATaskWriteNothingAndGiveTheSelectionBack) {
  InitializeEngine();
  Helper().SetBusy(0);
  for (LONG command : {1642, 1650, 1666}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(0, CSourceControl::GetInstance()->ExecuteCommand(nullptr, m_host.get(), command));
    m_selections[0].AddRef();  // the reference the caller hands over
    EXPECT_EQ(0, CSourceControl::GetInstance()->ExecuteCommand(&m_selections[0], m_host.get(), command));
    // Back to the fixture's own reference: where no task exists to keep the selection, the command
    // itself must release the one it was handed.
    EXPECT_EQ(1u, m_selections[0].Refs());
  }
  EXPECT_TRUE(OutputTexts().empty());
  EXPECT_TRUE(m_fake->commitDialogs.empty());
  EXPECT_EQ(0, Helper().IsBusy());
}

// A workspace not connected to the command's system has no client for it: the command says so between its
// title and completion lines, asks nothing, does nothing and fails the run.
TEST_F(TaskFrameworkTest, ACommandWithoutItsClientSaysTheWorkspaceIsNotConnectedAndFails) {
  InitializeEngine();
  const std::u16string git = u"The workspace is not connected to Git.";
  const std::u16string svn = u"The workspace is not connected to Subversion.";
  const struct {
    LONG command;
    const std::u16string& line;
  } cases[] = {{1645, git}, {1646, git}, {1648, git}, {1652, git}, {1654, git}, {1657, git},
               {1647, svn}, {1649, svn}, {1651, svn}, {1653, svn}, {1656, svn}, {1659, svn}, {1660, svn}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // The mark outlasts a run, so it is removed before each command; otherwise the first failure
    // would make all later checks pass.
    Helper().SetObject(kTaskFailureMarkName, nullptr);
    m_selections[0].AddRef();  // the reference the caller hands over
    DispatchSourceControlCommand(c.command, &m_selections[0], m_host.get());
    const auto lines = m_fake->TakeLines();
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(kOutputStart, lines[0].mode);
    EXPECT_EQ(c.line, lines[1].text);
    EXPECT_EQ(kOutputEnd, lines[2].mode);
    EXPECT_NE(nullptr, Helper().GetObject(kTaskFailureMarkName)) << "the run failed";
    EXPECT_EQ(0, Helper().IsBusy());
  }
  EXPECT_TRUE(m_fake->commitDialogs.empty());
  ShutdownAllTasks();
  // Each of the 13 runs was handed a reference of its own. Once shutdown has made the tasks let
  // go, only the fixture's reference remains.
  EXPECT_EQ(1u, m_selections[0].Refs());
}

TEST_F(TaskFrameworkTest, TheTaskIsReusedAndEachSelectionIsReleasedOnceUpToShutdown) {
  InitializeEngine();
  FakeSelection& first = m_selections[0];
  FakeSelection& second = m_selections[1];
  first.AddRef();  // the references the caller hands over
  second.AddRef();
  DispatchSourceControlCommand(1646, &first, m_host.get());
  EXPECT_EQ(2u, first.Refs()) << "the task keeps the selection of its run";
  // Both counts begin at 1 and the hand-over makes them 2. The first drops back to 1 only through
  // this second run, not at the end of its own.
  DispatchSourceControlCommand(1646, &second, m_host.get());
  EXPECT_EQ(1u, first.Refs()) << "the next run of the same task lets the first selection go";
  EXPECT_EQ(2u, second.Refs());
  ShutdownAllTasks();
  EXPECT_EQ(1u, second.Refs());
  ShutdownAllTasks();
  EXPECT_EQ(1u, second.Refs()) << "released once only";
}

TEST_F(TaskFrameworkTest, AnExceptionInExecuteClearsTheBusyFlagAndIsReportedOnce) {
  InitializeEngine();
  // With the type set and a client present, the command gets past the check for a connected
  // workspace and reaches the dialog.
  State().SetText(u"Type", u"Git");
  Helper().SetObject(kGitClientName, new FakeGitClient());
  m_fake->commitDialog = [](ITaskData*) -> LONG { throw std::runtime_error("dialog failed"); };
  DispatchSourceControlCommand(1646, nullptr, m_host.get());
  EXPECT_EQ(0, Helper().IsBusy());
  auto texts = OutputTexts();
  EXPECT_EQ(1, std::count(texts.begin(), texts.end(), u"Failed to execute task.")) << testing::PrintToString(texts.size());
  EXPECT_EQ(0, std::count(texts.begin(), texts.end(), u"Git commit completed."));
  ShutdownAllTasks();
}

TEST_F(TaskFrameworkTest, ACommandOfARunningTaskStartsNoSecondRunAndGivesItsSelectionBack) {
  InitializeEngine();
  State().SetText(u"Type", u"Git");
  Helper().SetObject(kGitClientName, new FakeGitClient());
  FakeSelection& later = m_selections[1];
  later.AddRef();
  // The dialog is called inside the first run, so the nested command meets its own task still
  // running, on the same thread.
  m_fake->commitDialog = [&](ITaskData*) -> LONG {
    DispatchSourceControlCommand(1646, &later, m_host.get());
    return 0;
  };
  DispatchSourceControlCommand(1646, nullptr, m_host.get());
  EXPECT_EQ(1u, m_fake->commitDialogs.size());
  // The refused command gives its selection back at once. Nothing has been shut down yet, so no
  // task can have kept it.
  EXPECT_EQ(1u, later.Refs());
  auto texts = OutputTexts();
  EXPECT_EQ(1, std::count(texts.begin(), texts.end(), u"Git commit"));
  EXPECT_EQ(1, std::count(texts.begin(), texts.end(), u"The previous run of this command has not finished yet."));
}

TEST_F(TaskFrameworkTest, CancellingTheDialogStopsTheCollectingWorkerWellWithinItsWait) {
  InitializeEngine();
  State().SetText(u"Type", u"Git");
  Helper().SetObject(kGitClientName, new FakeGitClient());
  Helper().SetObject(kStatusConverterName, new FakeConverter());
  for (int i = 0; i < 100; ++i) m_fake->scannedPaths.push_back(Path(u"ws\\f") + text::FromUtf8(std::to_string(i)));
  g_git.duringStatus = [] { Sleep(50); };  // five seconds of collecting when nobody stops it
  // Closes after 100 ms with 0, which counts as cancelled. At 50 ms a file the worker has asked
  // for only about two of the hundred by then.
  m_fake->commitDialog = [](ITaskData*) -> LONG {
    Sleep(100);
    return 0;
  };
  m_selections[0].AddRef();
  const auto start = Clock::now();
  DispatchSourceControlCommand(1646, &m_selections[0], m_host.get());
  EXPECT_LT(MsSince(start), 1500);
  EXPECT_LT(g_git.statusAsked.size(), 20u) << "the collection stopped early";
  EXPECT_EQ((std::vector<std::u16string>{u"Git commit", u"Git client is finding files. Please wait...",
                                         u"User has cancelled the operation.", u"Git commit completed."}),
            OutputTexts());
  EXPECT_EQ(0, Helper().IsBusy());
  EXPECT_FALSE(TaskForCommand(1646)->IsWorkerAlive());
}

TEST_F(TaskFrameworkTest, CancelAllTasksStopsARunningCollectionAndShutdownResetsIt) {
  InitializeEngine();
  State().SetText(u"Type", u"Git");
  Helper().SetObject(kGitClientName, new FakeGitClient());
  Helper().SetObject(kStatusConverterName, new FakeConverter());
  for (int i = 0; i < 100; ++i) m_fake->scannedPaths.push_back(Path(u"ws\\f") + text::FromUtf8(std::to_string(i)));
  g_git.duringStatus = [] { Sleep(50); };
  FakeSelection& selection = m_selections[0];
  selection.AddRef();
  bool stopped = false;
  m_fake->commitDialog = [&](ITaskData* data) -> LONG {
    // The worker may be in the middle of a 50 ms status query, so it can't stop instantly, but it
    // must have ended by the time this call returns.
    CSourceControl::GetInstance()->CancelAllTasks();
    stopped = !TaskForCommand(1646)->IsWorkerAlive();
    // The dialog waiting for the list must come to an end: it gets a list with nothing in it.
    EXPECT_EQ(1, data->IsReady());
    std::vector<std::u16string> listed;
    CollectCheckedPaths(listed, static_cast<FileStatusNode*>(data->GetList()));
    EXPECT_TRUE(listed.empty());
    return 1;  // confirmed, yet the stopped run commits nothing
  };
  DispatchSourceControlCommand(1646, &selection, m_host.get());
  EXPECT_TRUE(stopped);
  EXPECT_EQ(0, Helper().IsBusy());
  // Unlike a run cancelled by its dialog, this one ends without the line "Git commit completed."
  EXPECT_EQ((std::vector<std::u16string>{u"Git commit", u"Git client is finding files. Please wait...",
                                         u"User has cancelled the operation."}),
            OutputTexts());
  ShutdownAllTasks();
  EXPECT_EQ(1u, selection.Refs());
  EXPECT_FALSE(TaskForCommand(1646)->IsWorkerAlive());
}

TEST_F(TaskFrameworkTest, TheCommitDialogShowsTheStatusesTheCollectionFoundWithoutAskingEachFileAgain) {
  InitializeEngine();
  State().SetText(u"Type", u"Git");
  Helper().SetObject(kGitClientName, new FakeGitClient());
  Helper().SetObject(kStatusConverterName, new CGitFileStatusConverter());
  const std::u16string sources = Path(u"ws\\lib.qxl.src\\");
  // The library's folder lists its sources with their statuses; a.srw is picked outside any library.
  m_fake->scannedPaths = {Path(u"ws\\lib.qxl"), Path(u"ws\\a.srw")};
  g_git.listAnswer = 0;
  g_git.listed = {sources + u"new.srw", sources + u"changed.srw", sources + u"gone.srw", sources + u"same.srw"};
  // The Git converter turns 0x80 into new, 0x100 into modified and 0x4 into deleted. The file with
  // status 0 must not appear in the dialog at all.
  g_git.statusByPath = {{sources + u"new.srw", 0x80},  {sources + u"changed.srw", 0x100},
                        {sources + u"gone.srw", 0x4},   {sources + u"same.srw", 0},
                        {Path(u"ws\\a.srw"), 0x100}};
  std::vector<std::pair<std::u16string, LONG>> shown;
  m_fake->commitDialog = [&](ITaskData* data) -> LONG {
    // The worker fills the list while the dialog is open, so the dialog has to wait for IsReady
    // before it reads the list.
    EXPECT_TRUE(PumpUntil([data] { return data->IsReady() != 0; }));
    std::vector<const FileStatusNode*> pending{static_cast<const FileStatusNode*>(data->GetList())};
    while (!pending.empty()) {
      const FileStatusNode* node = pending.back();
      pending.pop_back();
      for (; node; node = node->next) {
        if (node->kind == kNodeFile) shown.emplace_back(node->path, node->status);
        // Children wait on the stack until the whole chain of siblings has been noted, so a level
        // comes before what lies below it. A null child may be pushed too, as the inner loop then
        // does nothing.
        pending.push_back(node->firstChild);
      }
    }
    return 0;
  };
  m_selections[0].AddRef();
  DispatchSourceControlCommand(1646, &m_selections[0], m_host.get());
  // Comes before the counting below, so that no worker can still be adding to the paths asked for.
  ShutdownAllTasks();
  EXPECT_EQ((std::vector<std::pair<std::u16string, LONG>>{{Path(u"ws\\a.srw"), kTreeModified},
                                                          {sources + u"new.srw", kTreeNew},
                                                          {sources + u"changed.srw", kTreeModified},
                                                          {sources + u"gone.srw", kTreeDeleted}}),
            shown);
  std::map<std::u16string, int> asked;
  for (const auto& path : g_git.statusAsked) ++asked[path];
  // Looking up a path that was never asked for adds it to the map with 0, which is just the value
  // expected here.
  for (const auto& path : g_git.listed) EXPECT_EQ(0, asked[path]) << "listed with its status: " << text::ToUtf8(path);
  EXPECT_EQ(1, asked[Path(u"ws\\a.srw")]) << "a picked file is asked for once";
}

}  // namespace

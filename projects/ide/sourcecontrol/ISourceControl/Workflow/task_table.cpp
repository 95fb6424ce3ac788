// task_table.cpp - the command table, the task singletons and the dispatcher over them.
#include "ISourceControl/Workflow/task_table.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "ISourceControl/Workflow/git_commit_task.h"
#include "ISourceControl/Workflow/git_resolve_revert_tasks.h"
#include "ISourceControl/Workflow/git_sync_tasks.h"
#include "ISourceControl/Workflow/git_upload_qxl_task.h"
#include "ISourceControl/Workflow/refresh_folder_tasks.h"
#include "ISourceControl/Workflow/svn_commit_tasks.h"
#include "ISourceControl/Workflow/svn_lock_tasks.h"
#include "ISourceControl/Workflow/svn_resolve_revert_tasks.h"
#include "ISourceControl/Workflow/svn_update_task.h"
#include "ISourceControl/Workflow/workspace_download_task.h"
#include "ISourceControl/Workflow/viewer_tasks.h"
#include "ISourceControl/Workflow/workspace_upload_task.h"
#include "ISourceControl/Workflow/ide_enable_switch.h"
#include "helper.h"
#include "output/output.h"
#include "output/resource_strings.h"

namespace SourceControlNS {
namespace {

constexpr LONG kFirstCommand = 1643;
constexpr LONG kLastCommand = 1665;
constexpr ResourceText kExecuteTaskException{155, u"Failed to execute task."};
constexpr ResourceText kTaskStillRunning{173, u"The previous run of this command has not finished yet."};
// Shutdown lets a running worker finish its piece of work before the task forgets its inputs.
constexpr DWORD kShutdownWait = 2000;
constexpr DWORD kExitWait = 2000;

using TaskMaker = std::unique_ptr<CSourceControlTask> (*)();

template <typename Task>
std::unique_ptr<CSourceControlTask> Make() {
  return std::make_unique<Task>();
}

// The tasks of the numbers from 1643 on; a null maker is a number without a task.
constexpr std::array<TaskMaker, kLastCommand - kFirstCommand + 1> kMakers = {
    &Make<CWorkspaceDownloadTask>,  // 1643 workspace download
    &Make<CWorkspaceUploadTask>,    // 1644 workspace upload
    &Make<CGitPushTask>,            // 1645 Git push
    &Make<CGitCommitTask>,          // 1646 Git commit
    &Make<CSvnCommitTask>,          // 1647 SVN commit
    &Make<CGitPullTask>,            // 1648 Git pull
    &Make<CSvnUpdateTask>,          // 1649 SVN update
    nullptr,                        // 1650 none
    &Make<CSvnResolveTask>,            // 1651 SVN resolve
    &Make<CGitResolveTask>,            // 1652 Git resolve
    &Make<CSvnRevertTask>,             // 1653 SVN revert
    &Make<CGitRevertTask>,             // 1654 Git revert
    &Make<CRefreshTask>,               // 1655 refresh
    &Make<CSvnUploadQXLTask>,          // 1656 SVN library upload
    &Make<CGitUploadQXLTask>,          // 1657 Git library upload
    &Make<CDownloadQXLTask>,           // 1658 library download
    &Make<CSvnGetLockTask>,            // 1659 SVN get lock
    &Make<CSvnReleaseLockTask>,        // 1660 SVN release lock
    &Make<CSvnDiffrentTask>,           // 1661 SVN diff
    &Make<CGitDiffrentTask>,           // 1662 Git diff
    &Make<CSvnShowLogTask>,            // 1663 SVN show log
    &Make<CGitShowLogTask>,            // 1664 Git show log
    &Make<COpenContainingFloderTask>,  // 1665 open containing folder
};

// The tasks that CancelAll and Shutdown reach, in their order.
constexpr LONG kStoppable[] = {1644, 1643, 1655, 1658, 1645, 1646, 1648, 1652, 1654, 1657, 1647, 1649, 1651, 1653, 1656};

using TaskSlots = std::array<std::unique_ptr<CSourceControlTask>, kMakers.size()>;

// At exit each task gets a bounded time to stop its worker. One that still runs is left in memory rather
// than freed under it, and said so: the process is going anyway.
struct TaskSingletons {
  TaskSlots tasks;
  ~TaskSingletons() { EndTasksForExit(tasks, kExitWait); }
};

TaskSlots& Singletons() {
  static TaskSingletons singletons;
  return singletons.tasks;
}

bool InTable(LONG command) { return command >= kFirstCommand && command <= kLastCommand; }

class EngineDispatcher final : public ITaskDispatcher {
 public:
  void Dispatch(LONG command, IUnknown* items, IUnknown* view) override {
    try {
      // The selection's reference comes with the command: a command that runs no task gives it back.
      CSourceControlTask* task = TaskForCommand(command);
      if (!task) {
        if (items) items->Release();
        return;
      }
      // A second command of a running task would run over the first one's inputs and worker.
      if (task->IsRunning()) {
        if (items) items->Release();
        WriteOutputMessage(LoadResourceString(kTaskStillRunning), kOutputProgress);
        return;
      }
      task->SetExecuting(true);
      struct ExecutingGuard {
        CSourceControlTask* task;
        ~ExecutingGuard() { task->SetExecuting(false); }
      } guard{task};
      task->Execute(items, view);
    } catch (...) {
      if (CHelper* helper = CHelper::GetInstance()) helper->SetBusy(0);
      WriteTaskFailure(kExecuteTaskException);
    }
  }

  void CancelAll(DWORD milliseconds) override {
    for (LONG command : kStoppable)
      if (CSourceControlTask* task = ExistingTaskForCommand(command)) task->Cancel(milliseconds);
  }

  void Shutdown() override {
    FreeIdeEnableSwitch();
    for (LONG command : kStoppable) ResetForShutdown(command);
    // The lock and viewer tasks hold the last run's selection too: the IDE's items would outlive the painter.
    for (LONG command = kFirstCommand; command <= kLastCommand; ++command)
      if (std::find(std::begin(kStoppable), std::end(kStoppable), command) == std::end(kStoppable))
        ResetForShutdown(command);
  }

 private:
  static void ResetForShutdown(LONG command) {
    CSourceControlTask* task = ExistingTaskForCommand(command);
    if (!task) return;
    // Reset frees what a live worker still reads; a worker that does not stop keeps its inputs.
    if (task->IsWorkerAlive() && !task->Cancel(kShutdownWait)) return;
    task->Reset();
  }
};

}  // namespace

void EndTasksForExit(std::span<std::unique_ptr<CSourceControlTask>> tasks, DWORD milliseconds) {
  // Never freed: what it holds is still in use by running workers.
  static auto* leftRunning = new std::vector<CSourceControlTask*>();
  for (auto& task : tasks) {
    if (!task || task->Cancel(milliseconds)) {
      task.reset();
      continue;
    }
    std::fprintf(stderr, "QXSourceControl190: a source-control task's worker did not stop at exit; it is left running\n");
    leftRunning->push_back(task.release());
  }
}

ITaskDispatcher& EngineTaskDispatcher() {
  static EngineDispatcher dispatcher;
  return dispatcher;
}

CSourceControlTask* TaskForCommand(LONG command) {
  if (!InTable(command)) return nullptr;
  const size_t index = static_cast<size_t>(command - kFirstCommand);
  auto& slot = Singletons()[index];
  if (!slot && kMakers[index]) slot = kMakers[index]();
  return slot.get();
}

CSourceControlTask* ExistingTaskForCommand(LONG command) {
  return InTable(command) ? Singletons()[static_cast<size_t>(command - kFirstCommand)].get() : nullptr;
}

}  // namespace SourceControlNS

// task_table.h - the task singletons behind the command numbers.
#pragma once

#include <memory>
#include <span>

#include "ISourceControl/Workflow/source_control_async_task.h"
#include "ISourceControl/Workflow/task_dispatch.h"

namespace SourceControlNS {

// The engine's own dispatcher, used whenever no other one is set.
ITaskDispatcher& EngineTaskDispatcher();

// The task singleton of the command, made on first use; null for a number without a task.
CSourceControlTask* TaskForCommand(LONG command);
// The singleton when it exists; never makes one.
CSourceControlTask* ExistingTaskForCommand(LONG command);

// Frees the tasks once their workers stopped, waiting at most the given time for each; a task whose worker
// still runs is written out and kept in memory, never freed under its worker.
void EndTasksForExit(std::span<std::unique_ptr<CSourceControlTask>> tasks, DWORD milliseconds);

}  // namespace SourceControlNS

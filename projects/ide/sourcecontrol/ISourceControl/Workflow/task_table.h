// task_table.h - the task singletons behind the command numbers.
#pragma once

#include "ISourceControl/Workflow/source_control_async_task.h"
#include "ISourceControl/Workflow/task_dispatch.h"

namespace SourceControlNS {

// The engine's own dispatcher, used whenever no other one is set.
ITaskDispatcher& EngineTaskDispatcher();

// The task singleton of the command, made on first use; null for a number without a task.
CSourceControlTask* TaskForCommand(LONG command);
// The singleton when it exists; never makes one.
CSourceControlTask* ExistingTaskForCommand(LONG command);

}  // namespace SourceControlNS

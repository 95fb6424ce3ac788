// task_dispatch.h - where the engine hands its commands to the source-control tasks.
#pragma once

#include <windows.h>

#include "ide_objects.h"

namespace SourceControlNS {

// The task framework registers itself here. Without it no task object exists: commands do nothing and
// there is nothing to cancel or shut down.
class ITaskDispatcher {
 public:
  virtual ~ITaskDispatcher() = default;
  // Runs the task of the command number (1643 to 1665); other numbers do nothing.
  virtual void Dispatch(LONG command, IUnknown* items, IUnknown* view) = 0;
  // Asks every running task to stop, waiting at most the given time for each.
  virtual void CancelAll(DWORD milliseconds) = 0;
  // Resets every task object that exists.
  virtual void Shutdown() = 0;
};

// Not owned; null removes the dispatcher.
void SetTaskDispatcher(ITaskDispatcher* dispatcher);

void DispatchSourceControlCommand(LONG command, IUnknown* items, IUnknown* view);
void CancelAllSourceControlTasks(DWORD milliseconds);
void ShutdownAllTasks();

}  // namespace SourceControlNS

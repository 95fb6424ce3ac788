// task_dispatch.h - where the engine hands its commands to the source-control tasks.
#pragma once

#include <windows.h>

#include "ide_objects.h"

namespace SourceControlNS {

// Commands go to the engine's own tasks unless another dispatcher is set (tests record them instead).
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

// Not owned; null brings back the engine's own tasks.
void SetTaskDispatcher(ITaskDispatcher* dispatcher);

void DispatchSourceControlCommand(LONG command, IUnknown* items, IUnknown* view);
void CancelAllSourceControlTasks(DWORD milliseconds);
void ShutdownAllTasks();

}  // namespace SourceControlNS

// task_dispatch.cpp - where the engine hands its commands to the source-control tasks.
#include "ISourceControl/Workflow/task_dispatch.h"

#include <atomic>

#include "ISourceControl/Workflow/task_table.h"

namespace SourceControlNS {
namespace {

// Passes engine commands, cancellation and shutdown to the dispatcher set here, or to the engine's
// own while the pointer is null. Each call loads the pointer afresh, so a switch takes effect from
// the next call.
std::atomic<ITaskDispatcher*> g_dispatcher{nullptr};

ITaskDispatcher& Active() {
  ITaskDispatcher* dispatcher = g_dispatcher.load();
  return dispatcher ? *dispatcher : EngineTaskDispatcher();
}

}  // namespace

// The dispatcher must stay alive until another one or null is set.
void SetTaskDispatcher(ITaskDispatcher* dispatcher) { g_dispatcher.store(dispatcher); }

void DispatchSourceControlCommand(LONG command, IUnknown* items, IUnknown* view) {
  Active().Dispatch(command, items, view);
}

void CancelAllSourceControlTasks(DWORD milliseconds) {
  Active().CancelAll(milliseconds);
}

void ShutdownAllTasks() {
  Active().Shutdown();
}

}  // namespace SourceControlNS

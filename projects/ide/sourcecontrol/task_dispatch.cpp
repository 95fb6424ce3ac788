// task_dispatch.cpp - where the engine hands its commands to the source-control tasks.
#include "task_dispatch.h"

#include <atomic>

namespace SourceControlNS {
namespace {

// Forwards source-control commands to one registered dispatcher through an atomic pointer that
// starts null, so registration and use may happen on different threads.
std::atomic<ITaskDispatcher*> g_dispatcher{nullptr};

}  // namespace

void SetTaskDispatcher(ITaskDispatcher* dispatcher) { g_dispatcher.store(dispatcher); }

void DispatchSourceControlCommand(LONG command, IUnknown* items, IUnknown* view) {
  // One load keeps the null test and the call on the same pointer.
  if (ITaskDispatcher* dispatcher = g_dispatcher.load()) dispatcher->Dispatch(command, items, view);
}

void CancelAllSourceControlTasks(DWORD milliseconds) {
  if (ITaskDispatcher* dispatcher = g_dispatcher.load()) dispatcher->CancelAll(milliseconds);
}

void ShutdownAllTasks() {
  if (ITaskDispatcher* dispatcher = g_dispatcher.load()) dispatcher->Shutdown();
}

}  // namespace SourceControlNS

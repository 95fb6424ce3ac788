// task_object.h - what threads and processes share: a waitable object that ends once, with an exit code.
#pragma once

#include "kernel/kernel_object.h"

namespace platform {

class TaskObject : public KernelObject {
 public:
  bool IsWaitable() const override { return true; }
  bool IsSignaled() const override { return HasEnded(); }
  // Both with the wait hub's lock held; the exit code is STILL_ACTIVE (259) while the task runs.
  virtual bool HasEnded() const = 0;
  virtual DWORD ExitCode() const = 0;
  virtual bool IsProcess() const = 0;
};

// The exit code of the thread (or process) a handle names; pseudo handles of the caller are still active.
bool QueryExitCode(HANDLE handle, bool process, LPDWORD exitCode);

// Pseudo handles of the calling thread and process, as Windows spells them.
inline HANDLE CurrentProcessPseudoHandle() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }
inline HANDLE CurrentThreadPseudoHandle() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2)); }

}  // namespace platform

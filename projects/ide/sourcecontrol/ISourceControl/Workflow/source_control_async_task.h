// source_control_async_task.h - the base of every source-control task: its steps run on a worker thread
// while the user-interface thread keeps answering window messages.
#pragma once

#include <windows.h>

#include <atomic>

#include "ide_objects.h"

namespace SourceControlNS {

class CSourceControlAsyncTask {
 public:
  CSourceControlAsyncTask() = default;
  CSourceControlAsyncTask(const CSourceControlAsyncTask&) = delete;
  CSourceControlAsyncTask& operator=(const CSourceControlAsyncTask&) = delete;
  // Asks a live worker to stop and waits for it: a task never goes while its worker still uses it.
  virtual ~CSourceControlAsyncTask();

  // The work of one step, on the worker thread.
  virtual void Run(LONG step);
  // Asks the worker to stop and waits: first the given time, then up to ten short rounds more. Workers are
  // never killed, since a killed thread leaves its locks taken and its files half written. True once no
  // worker runs; false when it still runs, and it then stops at its next check by itself. Called on the
  // worker's own thread (its step closing the workspace) it does nothing and answers false.
  virtual bool Cancel(DWORD milliseconds);
  // On the user-interface thread, after a waited step ended normally.
  virtual void OnCompleted(LONG step);

  // Runs the step on a new worker thread, after the previous step's worker has ended; with wait, pumps
  // window messages until the step ends. False when no worker could be started: the failure is then
  // written out and the engine is no longer busy.
  bool Start(LONG step, bool wait);
  bool IsWorkerAlive() const;
  // A client library's stop callback, with the task as its context: non-zero once the task is asked to stop.
  static LONG AnswerStop(void* task);

 protected:
  // Workers test this between pieces of work and end early when it is set.
  bool IsStopRequested() const { return m_stopped.load(); }
  // On the user-interface thread: pumps window messages until the current step's worker has ended. False
  // when the IDE quit meanwhile.
  bool FinishWorker();
  // On the worker thread, after the step threw: the task closes whatever its run left open.
  virtual void OnRunFailed(LONG step);
  // The worker thread of the current step, running AsyncTaskThreadProc; null when none can be made.
  virtual HANDLE CreateWorkerThread(DWORD* threadId);
  static DWORD WINAPI AsyncTaskThreadProc(LPVOID parameter);

 private:
  enum class WaitEnd { kEnded, kQuit, kFailed };
  // Dispatches window messages, one per wake-up, until the thread ends or the IDE quits.
  WaitEnd PumpUntilEnded(HANDLE thread);

  std::atomic<LONG> m_step{0};
  HANDLE m_thread = nullptr;  // the user-interface thread's alone
  std::atomic<DWORD> m_threadId{0};
  std::atomic<bool> m_stopped{false};
};

// The command side of every task.
class ISourceControlTask {
 public:
  virtual void Execute(IUnknown* selection, IUnknown* host) = 0;
  virtual void Reset() = 0;
  virtual void Close() = 0;

 protected:
  ~ISourceControlTask() = default;
};

// What the dispatcher keeps of each task.
class CSourceControlTask : public CSourceControlAsyncTask, public ISourceControlTask {
 public:
  // A run lasts while Execute is on the stack (its dialogs pump messages) or a worker lives.
  bool IsRunning() const { return m_executing || IsWorkerAlive(); }
  void SetExecuting(bool executing) { m_executing = executing; }

 private:
  bool m_executing = false;  // the user-interface thread's alone
};

}  // namespace SourceControlNS

// source_control_async_task.cpp - worker threads of the tasks, the message pump that waits for them, and
// cooperative cancellation.
#include "ISourceControl/Workflow/source_control_async_task.h"

#include <cstdio>

#include "ISourceControl/Workflow/ide_enable_switch.h"
#include "ISourceControl/Workflow/task_common.h"
#include "helper.h"
#include "output/output.h"
#include "output/resource_strings.h"

namespace SourceControlNS {
namespace {

constexpr ResourceText kExecuteProcessException{157, u"Failed to execute the process. An exception has occurred."};
constexpr ResourceText kWorkerException{158, u"Failed to execute process."};
constexpr DWORD kCancelRoundMs = 200;
constexpr int kCancelRounds = 10;

void ClearBusy() {
  if (CHelper* helper = CHelper::GetInstance()) helper->SetBusy(0);
}

// A failed step ends its run: the IDE comes back on and the engine is no longer busy.
void RecoverFromFailure(const ResourceText& message) {
  MarkTaskFailure();
  WriteOutputMessage(LoadResourceString(message), kOutputProgress);
  EnsureIdeEnabled();
  ClearBusy();
}

// Waits for the thread while answering only the messages other threads send to this one: a stopping worker
// that switches the IDE back on or writes to a window must not wait for the thread that waits for it.
bool WaitAnsweringSent(HANDLE thread, DWORD milliseconds) {
  return MsgWaitForMultipleObjects(1, &thread, FALSE, milliseconds, 0) == WAIT_OBJECT_0;
}

}  // namespace

CSourceControlAsyncTask::~CSourceControlAsyncTask() {
  if (!m_thread) return;
  m_stopped.store(true);
  WaitForSingleObject(m_thread, INFINITE);
  CloseHandle(m_thread);
}

void CSourceControlAsyncTask::Run(LONG) {}
void CSourceControlAsyncTask::OnCompleted(LONG) {}
void CSourceControlAsyncTask::OnRunFailed(LONG) {}

LONG CSourceControlAsyncTask::AnswerStop(void* task) {
  return task && static_cast<CSourceControlAsyncTask*>(task)->IsStopRequested() ? 1 : 0;
}

bool CSourceControlAsyncTask::IsWorkerAlive() const {
  return m_thread && WaitForSingleObject(m_thread, 0) == WAIT_TIMEOUT;
}

CSourceControlAsyncTask::WaitEnd CSourceControlAsyncTask::PumpUntilEnded(HANDLE thread) {
  for (;;) {
    DWORD result = MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT);
    if (result == WAIT_OBJECT_0) return WaitEnd::kEnded;
    if (result != WAIT_OBJECT_0 + 1) return WaitEnd::kFailed;
    MSG message{};
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) continue;
    if (message.message == WM_QUIT) {
      // The IDE's own loop must still see the quit.
      PostQuitMessage(0);
      return WaitEnd::kQuit;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

bool CSourceControlAsyncTask::FinishWorker() {
  if (!IsWorkerAlive()) return true;
  if (PumpUntilEnded(m_thread) == WaitEnd::kEnded) return true;
  m_stopped.store(true);
  return false;
}

bool CSourceControlAsyncTask::Start(LONG step, bool wait) {
  try {
    if (m_thread) {
      // Steps of one task never overlap: the next waits for the previous one's worker.
      if (!FinishWorker()) return false;
      CloseHandle(m_thread);
      m_thread = nullptr;
    }
    m_step.store(step);
    m_stopped.store(false);
    DWORD threadId = 0;
    m_thread = CreateWorkerThread(&threadId);
    if (!m_thread) {
      // Nobody would end the run.
      RecoverFromFailure(kWorkerException);
      return false;
    }
    m_threadId.store(threadId);
    if (!wait) return true;
    switch (PumpUntilEnded(m_thread)) {
      case WaitEnd::kEnded:
        break;
      case WaitEnd::kQuit:
        m_stopped.store(true);
        break;
      case WaitEnd::kFailed:
        std::fprintf(stderr, "assertion failed: ISourceControl/Workflow/SourceControlAsyncTask: wait for step %d\n",
                     static_cast<int>(step));
        return true;
    }
    if (!m_stopped.load()) OnCompleted(step);
  } catch (...) {
    RecoverFromFailure(kExecuteProcessException);
  }
  return true;
}

HANDLE CSourceControlAsyncTask::CreateWorkerThread(DWORD* threadId) {
  return CreateThread(nullptr, 0, &AsyncTaskThreadProc, this, 0, threadId);
}

DWORD WINAPI CSourceControlAsyncTask::AsyncTaskThreadProc(LPVOID parameter) {
  auto* task = static_cast<CSourceControlAsyncTask*>(parameter);
  const LONG step = task->m_step.load();
  try {
    task->Run(step);
  } catch (...) {
    RecoverFromFailure(kWorkerException);
    try {
      task->OnRunFailed(step);
    } catch (...) {
    }
  }
  return 0;
}

bool CSourceControlAsyncTask::Cancel(DWORD milliseconds) {
  if (!m_thread) return true;
  if (WaitForSingleObject(m_thread, 0) == WAIT_OBJECT_0) return true;
  // The worker's own step closing the workspace is not stopped by it, and cannot wait for its own end.
  if (m_threadId.load() == GetCurrentThreadId()) return false;
  m_stopped.store(true);
  if (WaitAnsweringSent(m_thread, milliseconds)) return true;
  for (int round = 0; round < kCancelRounds; ++round) {
    if (WaitAnsweringSent(m_thread, kCancelRoundMs)) return true;
  }
  return false;
}

}  // namespace SourceControlNS

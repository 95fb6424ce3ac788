// threads.cpp - threads behind waitable handles, their exit codes and cooperative cancellation.
#include "win/threads.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <type_traits>
#include <memory>

#include "kernel/task_object.h"
#include "win/error.h"
#include "win/sync.h"

using platform::TaskObject;
using platform::WaitHub;

namespace {

// How long TerminateThread gives a thread to notice the request and end on its own.
constexpr DWORD kTerminateGraceMilliseconds = 200;

class ThreadObject : public TaskObject {
 public:
  ThreadObject(LPTHREAD_START_ROUTINE start, LPVOID parameter, bool suspended)
      : m_start(start), m_parameter(parameter), m_suspendCount(suspended ? 1 : 0) {}

  bool HasEnded() const override { return m_ended; }
  DWORD ExitCode() const override { return m_ended ? m_exitCode : STILL_ACTIVE; }
  bool IsProcess() const override { return false; }

  // The rest is guarded by the wait hub's lock, except the cancellation flag which the thread polls freely.
  LPTHREAD_START_ROUTINE m_start;
  LPVOID m_parameter;
  DWORD m_suspendCount;
  DWORD m_id = 0;
  bool m_ended = false;
  DWORD m_exitCode = 0;
  std::atomic<bool> m_cancelRequested{false};
  DWORD m_cancelCode = 0;
};

thread_local ThreadObject* t_self = nullptr;
// The code ExitThread leaves for the unwinding thread to publish.
thread_local DWORD t_exitCode = 0;

// Marks the thread ended when its routine returns and also when ExitThread unwinds through it.
class EndOnExit {
 public:
  explicit EndOnExit(ThreadObject& thread) : m_thread(thread) {}
  ~EndOnExit() {
    {
      std::lock_guard lock(WaitHub::Mutex());
      // A thread asked to stop reports the code its terminator gave, as a terminated thread would.
      m_thread.m_exitCode = m_thread.m_cancelRequested ? m_thread.m_cancelCode : t_exitCode;
      m_thread.m_ended = true;
    }
    WaitHub::NotifyAll();
  }
  EndOnExit(const EndOnExit&) = delete;
  EndOnExit& operator=(const EndOnExit&) = delete;

 private:
  ThreadObject& m_thread;
};

void* RunThread(void* argument) {
  std::unique_ptr<std::shared_ptr<ThreadObject>> owner(static_cast<std::shared_ptr<ThreadObject>*>(argument));
  std::shared_ptr<ThreadObject> self = std::move(*owner);
  owner.reset();
  t_self = self.get();
  {
    std::unique_lock lock(WaitHub::Mutex());
    self->m_id = platform::CurrentThreadId();
    WaitHub::NotifyAll();
    // A thread terminated while suspended never runs its routine.
    while (self->m_suspendCount > 0 && !self->m_cancelRequested)
      WaitHub::WaitUntil(lock, std::chrono::steady_clock::time_point::max());
  }
  EndOnExit end(*self);
  if (!self->m_cancelRequested) t_exitCode = self->m_start(self->m_parameter);
  return nullptr;
}

// Only threads started here: the main thread of a child process cannot be resumed or asked to stop.
std::shared_ptr<ThreadObject> LookupThread(HANDLE handle) { return platform::LookupHandleAs<ThreadObject>(handle); }

bool StartThread(const std::shared_ptr<ThreadObject>& thread, SIZE_T stackSize) {
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return false;
  ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  size_t defaultSize = 0;
  // Windows sizes are usually far below the host default, which the thread keeps then.
  if (::pthread_attr_getstacksize(&attributes, &defaultSize) == 0 && stackSize > defaultSize)
    ::pthread_attr_setstacksize(&attributes, stackSize);
  auto* argument = new std::shared_ptr<ThreadObject>(thread);
  pthread_t id;
  int error = ::pthread_create(&id, &attributes, RunThread, argument);
  ::pthread_attr_destroy(&attributes);
  if (error != 0) {
    delete argument;
    return false;
  }
  return true;
}

}  // namespace

namespace platform {

bool IsThreadCancelRequested() { return t_self && t_self->m_cancelRequested; }

bool QueryExitCode(HANDLE handle, bool process, LPDWORD exitCode) {
  if (!exitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (handle == (process ? CurrentProcessPseudoHandle() : CurrentThreadPseudoHandle())) {
    *exitCode = STILL_ACTIVE;
    return true;
  }
  auto task = LookupHandleAs<TaskObject>(handle);
  if (!task || task->IsProcess() != process) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  std::lock_guard lock(WaitHub::Mutex());
  *exitCode = task->ExitCode();
  return true;
}

}  // namespace platform

WINBASEAPI HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                                      LPVOID parameter, DWORD flags, LPDWORD threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto thread = std::make_shared<ThreadObject>(start, parameter, (flags & CREATE_SUSPENDED) != 0);
  if (!StartThread(thread, stackSize)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  {
    // The id is the host's thread id, which only the new thread can learn.
    std::unique_lock lock(WaitHub::Mutex());
    while (thread->m_id == 0) WaitHub::WaitUntil(lock, std::chrono::steady_clock::time_point::max());
    if (threadId) *threadId = thread->m_id;
  }
  return platform::RegisterHandle(thread);
}

WINBASEAPI uintptr_t _beginthreadex(void* security, unsigned stackSize, _beginthreadex_proc_type start, void* argument,
                                    unsigned flags, unsigned* threadId) {
  static_assert(std::is_same_v<_beginthreadex_proc_type, LPTHREAD_START_ROUTINE>, "the same routine type");
  if (!start) {
    errno = EINVAL;
    return 0;
  }
  DWORD id = 0;
  HANDLE thread = CreateThread(static_cast<LPSECURITY_ATTRIBUTES>(security), stackSize, start, argument,
                               flags & CREATE_SUSPENDED, &id);
  if (!thread) {
    errno = EAGAIN;
    return 0;
  }
  if (threadId) *threadId = id;
  return reinterpret_cast<uintptr_t>(thread);
}

WINBASEAPI void _endthreadex(unsigned exitCode) { ExitThread(exitCode); }

WINBASEAPI DWORD WINAPI ResumeThread(HANDLE handle) {
  auto thread = LookupThread(handle);
  if (!thread) return static_cast<DWORD>(-1);
  DWORD previous;
  {
    std::lock_guard lock(WaitHub::Mutex());
    previous = thread->m_suspendCount;
    if (previous > 0) --thread->m_suspendCount;
  }
  WaitHub::NotifyAll();
  return previous;
}

WINBASEAPI BOOL WINAPI GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
  return platform::QueryExitCode(thread, false, exitCode) ? TRUE : FALSE;
}

WINBASEAPI void WINAPI ExitThread(DWORD exitCode) {
  t_exitCode = exitCode;
  // Unwinds the thread's stack, so destructors run and EndOnExit publishes the code.
  ::pthread_exit(nullptr);
}

WINBASEAPI BOOL WINAPI TerminateThread(HANDLE handle, DWORD exitCode) {
  if (handle == platform::CurrentThreadPseudoHandle()) ExitThread(exitCode);
  auto thread = LookupThread(handle);
  if (!thread) return FALSE;
  if (thread.get() == t_self) ExitThread(exitCode);
  {
    std::lock_guard lock(WaitHub::Mutex());
    if (thread->m_ended) return TRUE;
    if (!thread->m_cancelRequested) thread->m_cancelCode = exitCode;
    thread->m_cancelRequested = true;
  }
  WaitHub::NotifyAll();
  if (WaitForSingleObject(handle, kTerminateGraceMilliseconds) == WAIT_OBJECT_0) return TRUE;
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

WINBASEAPI HANDLE WINAPI GetCurrentThread() { return platform::CurrentThreadPseudoHandle(); }
WINBASEAPI HANDLE WINAPI GetCurrentProcess() { return platform::CurrentProcessPseudoHandle(); }
namespace platform {
namespace {
// The id of the calling thread, asked of the kernel once per thread: window and message calls ask for it all
// the time. A forked child is a new thread of its own. The library is loaded with the program, so the id can
// sit in the static TLS block and be read without asking the dynamic loader where this thread's copy is.
__attribute__((tls_model("initial-exec"))) thread_local DWORD t_threadId = 0;
const int kForgetThreadIdInChild = ::pthread_atfork(nullptr, nullptr, [] { t_threadId = 0; });
}  // namespace

DWORD CurrentThreadId() {
  if (!t_threadId) t_threadId = static_cast<DWORD>(::syscall(SYS_gettid));
  return t_threadId;
}
}  // namespace platform

WINBASEAPI DWORD WINAPI GetCurrentThreadId() { return platform::CurrentThreadId(); }
WINBASEAPI DWORD WINAPI GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

// sync.cpp - events, mutexes, semaphores and the wait functions.
#include "win/sync.h"

#include <thread>
#include <vector>

#include "kernel/kernel_object.h"
#include "win/error.h"

using platform::KernelObject;
using platform::WaitHub;

namespace {

class Event : public KernelObject {
 public:
  Event(bool manual, bool initial) : m_manual(manual), m_signaled(initial) {}
  bool IsWaitable() const override { return true; }
  bool IsSignaled() const override { return m_signaled; }
  void OnWaitSatisfied() override {
    if (!m_manual) m_signaled = false;
  }
  void Set(bool on) { m_signaled = on; }
  bool IsManual() const { return m_manual; }

 private:
  bool m_manual;
  bool m_signaled;
};

class Mutex : public KernelObject {
 public:
  explicit Mutex(bool owned) {
    if (owned) {
      m_owner = std::this_thread::get_id();
      m_count = 1;
    }
  }
  bool IsWaitable() const override { return true; }
  bool IsSignaled() const override { return m_count == 0 || m_owner == std::this_thread::get_id(); }
  void OnWaitSatisfied() override {
    m_owner = std::this_thread::get_id();
    ++m_count;
  }
  bool Release() {
    if (m_count == 0 || m_owner != std::this_thread::get_id()) return false;
    if (--m_count == 0) m_owner = std::thread::id();
    return true;
  }

 private:
  std::thread::id m_owner;
  int m_count = 0;
};

class Semaphore : public KernelObject {
 public:
  Semaphore(LONG initial, LONG maximum) : m_count(initial), m_max(maximum) {}
  bool IsWaitable() const override { return true; }
  bool IsSignaled() const override { return m_count > 0; }
  void OnWaitSatisfied() override { --m_count; }
  bool Release(LONG n, LONG* previous) {
    if (n <= 0 || m_count + n > m_max) return false;
    if (previous) *previous = m_count;
    m_count += n;
    return true;
  }

 private:
  LONG m_count;
  LONG m_max;
};

std::shared_ptr<Event> LookupEvent(HANDLE handle) { return platform::LookupHandleAs<Event>(handle); }

BOOL ChangeEvent(HANDLE handle, bool on, bool pulse) {
  auto event = LookupEvent(handle);
  if (!event) return FALSE;
  {
    std::lock_guard lock(WaitHub::Mutex());
    event->Set(on);
  }
  WaitHub::NotifyAll();
  if (pulse) {
    // Let the woken waiters run before the event falls back.
    std::this_thread::yield();
    std::lock_guard lock(WaitHub::Mutex());
    event->Set(false);
  }
  return TRUE;
}

}  // namespace

WINBASEAPI BOOL WINAPI CloseHandle(HANDLE handle) {
  if (!handle || handle == INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return platform::UnregisterHandle(handle) ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI DuplicateHandle(HANDLE, HANDLE source, HANDLE, LPHANDLE target, DWORD, BOOL, DWORD options) {
  auto object = platform::LookupHandle(source);
  if (!object || !target) {
    if (object) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *target = platform::RegisterHandle(object);
  if (options & DUPLICATE_CLOSE_SOURCE) platform::UnregisterHandle(source);
  return TRUE;
}

WINBASEAPI HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR) {
  SetLastError(ERROR_SUCCESS);
  return platform::RegisterHandle(std::make_shared<Event>(manualReset != FALSE, initialState != FALSE));
}

WINBASEAPI BOOL WINAPI SetEvent(HANDLE event) { return ChangeEvent(event, true, false); }
WINBASEAPI BOOL WINAPI ResetEvent(HANDLE event) { return ChangeEvent(event, false, false); }
WINBASEAPI BOOL WINAPI PulseEvent(HANDLE event) { return ChangeEvent(event, true, true); }

WINBASEAPI HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR) {
  SetLastError(ERROR_SUCCESS);
  return platform::RegisterHandle(std::make_shared<Mutex>(initialOwner != FALSE));
}

WINBASEAPI BOOL WINAPI ReleaseMutex(HANDLE handle) {
  auto mutex = platform::LookupHandleAs<Mutex>(handle);
  if (!mutex) return FALSE;
  bool released;
  {
    std::lock_guard lock(WaitHub::Mutex());
    released = mutex->Release();
  }
  if (!released) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  WaitHub::NotifyAll();
  return TRUE;
}

WINBASEAPI HANDLE WINAPI CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCWSTR) {
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return platform::RegisterHandle(std::make_shared<Semaphore>(initialCount, maximumCount));
}

WINBASEAPI BOOL WINAPI ReleaseSemaphore(HANDLE handle, LONG releaseCount, LPLONG previousCount) {
  auto semaphore = platform::LookupHandleAs<Semaphore>(handle);
  if (!semaphore) return FALSE;
  bool released;
  {
    std::lock_guard lock(WaitHub::Mutex());
    released = semaphore->Release(releaseCount, previousCount);
  }
  if (!released) {
    SetLastError(ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  WaitHub::NotifyAll();
  return TRUE;
}

WINBASEAPI DWORD WINAPI WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // Hold references for the whole wait: another thread may close a handle meanwhile.
  std::vector<std::shared_ptr<KernelObject>> objects;
  for (DWORD i = 0; i < count; ++i) {
    auto object = platform::LookupHandle(handles[i]);
    if (!object || !object->IsWaitable()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objects.push_back(std::move(object));
  }
  auto deadline = platform::DeadlineAfter(milliseconds);
  std::unique_lock lock(WaitHub::Mutex());
  bool timedOut = false;
  for (;;) {
    if (waitAll) {
      bool all = true;
      for (auto& o : objects) all = all && o->IsSignaled();
      if (all) {
        for (auto& o : objects) o->OnWaitSatisfied();
        return WAIT_OBJECT_0;
      }
    } else {
      for (DWORD i = 0; i < count; ++i) {
        if (objects[i]->IsSignaled()) {
          objects[i]->OnWaitSatisfied();
          return WAIT_OBJECT_0 + i;
        }
      }
    }
    if (timedOut || milliseconds == 0) return WAIT_TIMEOUT;
    // One last look after the deadline, so a signal that raced the time-out still counts.
    timedOut = !WaitHub::WaitUntil(lock, deadline);
  }
}

WINBASEAPI DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

WINBASEAPI DWORD WINAPI WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL) {
  return WaitForSingleObject(handle, milliseconds);
}

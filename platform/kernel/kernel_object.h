// kernel_object.h - kernel objects behind HANDLEs, the handle table and the one place where waits happen.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "win/types.h"

namespace platform {

// Anything a HANDLE can name. Waitable objects answer IsSignaled and are told when a wait consumed them;
// both are called with the wait hub's lock held.
class KernelObject {
 public:
  virtual ~KernelObject() = default;
  virtual bool IsWaitable() const { return false; }
  virtual bool IsSignaled() const { return false; }
  virtual void OnWaitSatisfied() {}
  // After OnWaitSatisfied: true (once) when the wait took a mutex whose owner thread ended without releasing it.
  virtual bool TakeAbandoned() { return false; }
};

// Every signal change and every wait goes through this one lock and condition, so a wait on several
// objects (and the message queues, which notify it too) never misses a wake-up.
class WaitHub {
 public:
  PLATFORM_API static std::mutex& Mutex();
  // Wakes every waiter; call after changing a signal state (with or without the lock held).
  PLATFORM_API static void NotifyAll();
  // Waits until the deadline; false when it passed. Call with Mutex() held by lock.
  PLATFORM_API static bool WaitUntil(std::unique_lock<std::mutex>& lock,
                                     std::chrono::steady_clock::time_point deadline);
};

PLATFORM_API void SetLastErrorInvalidHandle();

// Adds an object to the handle table and returns its new handle.
PLATFORM_API HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);
// The object a handle names, or null (last error ERROR_INVALID_HANDLE) when it names none.
PLATFORM_API std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
template <typename T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  auto object = LookupHandle(handle);
  auto typed = std::dynamic_pointer_cast<T>(object);
  if (object && !typed) SetLastErrorInvalidHandle();
  return typed;
}
// Removes a handle from the table; the object lives on while others hold it.
PLATFORM_API bool UnregisterHandle(HANDLE handle);

// Deadline for a time-out in milliseconds; INFINITE gives a far future.
PLATFORM_API std::chrono::steady_clock::time_point DeadlineAfter(DWORD milliseconds);

}  // namespace platform

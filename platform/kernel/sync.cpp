// sync.cpp - events, mutexes, semaphores and the wait functions.
#include "win/sync.h"

#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kernel/kernel_object.h"
#include "win/error.h"

using platform::KernelObject;
using platform::WaitHub;

namespace {

// Implements events, mutexes and semaphores as kernel objects behind handles, together with the
// functions that create, signal and wait on them. Their state is guarded by one lock, that of
// WaitHub. A wait tests IsSignaled and takes the object through OnWaitSatisfied without letting go
// of that lock in between. Code that changes state does so under the lock, releases it and then
// calls NotifyAll, so that waiters look again. Names live in ObjectNames, which has its own lock.
class Event : public KernelObject {
 public:
  Event(bool manual, bool initial) : m_manual(manual), m_signaled(initial) {}
  bool IsWaitable() const override { return true; }
  bool IsSignaled() const override { return m_signaled; }
  void OnWaitSatisfied() override {
    // An auto-reset event is used up by the wait it satisfies, so one Set lets one wait through; a
    // manual one stays signaled until reset.
    if (!m_manual) m_signaled = false;
  }
  void Set(bool on) { m_signaled = on; }
  bool IsManual() const { return m_manual; }

 private:
  bool m_manual;
  bool m_signaled;
};

// Declared early because OwnedMutexes stores pointers to it; the destructor that needs the full
// class is defined after it.
class Mutex;

// The mutexes the calling thread owns: when the thread ends, each is abandoned, so that the next wait gets it
// with WAIT_ABANDONED instead of waiting for ever.
struct OwnedMutexes {
  // Weak, so that this list does not keep a mutex alive after its last handle is closed.
  std::vector<std::weak_ptr<Mutex>> owned;  // guarded by the wait hub's lock
  ~OwnedMutexes();
};

// One list per thread; its destructor runs as the thread ends, which is what triggers the
// abandoning.
thread_local OwnedMutexes t_ownedMutexes;

// A mutex must be created through a shared_ptr, as CreateMutexW does; otherwise weak_from_this is
// empty and the thread's list can't find it.
class Mutex : public KernelObject, public std::enable_shared_from_this<Mutex> {
 public:
  bool IsWaitable() const override { return true; }
  // The owner finds its own mutex signaled, so a nested wait passes instead of blocking on itself.
  bool IsSignaled() const override { return m_count == 0 || m_owner == std::this_thread::get_id(); }
  // Must run on the thread that waited, since that thread becomes the owner. Nested waits only
  // raise the count, so two waits need two releases.
  void OnWaitSatisfied() override {
    if (m_count++ == 0) {
      m_owner = std::this_thread::get_id();
      t_ownedMutexes.owned.push_back(weak_from_this());
    }
  }
  // Reads and clears the flag in one step, so a single wait reports the abandonment.
  bool TakeAbandoned() override { return std::exchange(m_abandoned, false); }
  bool Release() {
    if (m_count == 0 || m_owner != std::this_thread::get_id()) return false;
    // Inner releases only lower the count; ownership ends when it reaches 0.
    if (--m_count == 0) Disown();
    return true;
  }
  // Called with the hub lock held, on the owner thread as it ends.
  void Abandon() {
    if (m_count == 0 || m_owner != std::this_thread::get_id()) return;
    m_count = 0;
    // A default id matches no running thread, so no caller passes the owner test.
    m_owner = std::thread::id();
    m_abandoned = true;
  }

 private:
  // Relies on being called by the owner, as Release has checked: the list it edits is that of the
  // calling thread. Entries whose mutex is gone are dropped on the way.
  void Disown() {
    m_owner = std::thread::id();
    std::erase_if(t_ownedMutexes.owned, [this](const std::weak_ptr<Mutex>& m) {
      auto held = m.lock();
      return !held || held.get() == this;
    });
  }

  std::thread::id m_owner;
  int m_count = 0;
  bool m_abandoned = false;
};

OwnedMutexes::~OwnedMutexes() {
  bool any = false;
  {
    std::lock_guard lock(WaitHub::Mutex());
    for (auto& weak : owned)
      if (auto mutex = weak.lock()) {
        mutex->Abandon();
        any = true;
      }
    owned.clear();
  }
  // Sent after the inner block has released the lock, so woken waiters can take it at once.
  if (any) WaitHub::NotifyAll();
}

// One namespace of named events, mutexes and semaphores for the process: creating a name that exists opens
// the object (ERROR_ALREADY_EXISTS); a name taken by another kind of object fails (ERROR_INVALID_HANDLE).
class ObjectNames {
 public:
  // Runs make only when a new object is needed. For a named one the lock covers lookup, creation
  // and storing, so two threads asking for the same new name get one object.
  template <typename T, typename Make>
  HANDLE CreateOrOpen(LPCWSTR name, Make make) {
    if (!name || !*name) {
      // Null and empty names are never stored, so each such call makes a separate object.
      SetLastError(ERROR_SUCCESS);
      return platform::RegisterHandle(make());
    }
    std::lock_guard lock(m_mutex);
    // A new name yields an empty slot and a name whose object is gone an expired one; lock()
    // returns null for both, and the slot is filled below.
    auto& slot = m_objects[std::u16string(name)];
    if (auto existing = slot.lock()) {
      auto typed = std::dynamic_pointer_cast<T>(existing);
      if (!typed) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
      }
      HANDLE handle = platform::RegisterHandle(typed);
      // The handle is valid in both cases, so this code is how a caller tells opening from
      // creating.
      SetLastError(ERROR_ALREADY_EXISTS);
      return handle;
    }
    std::shared_ptr<T> created = make();
    slot = created;
    SetLastError(ERROR_SUCCESS);
    return platform::RegisterHandle(created);
  }

  template <typename T>
  HANDLE Open(LPCWSTR name) {
    if (!name) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    std::lock_guard lock(m_mutex);
    // Uses find, not [], so that a failed open leaves no entry behind.
    auto it = m_objects.find(std::u16string(name));
    auto existing = it == m_objects.end() ? nullptr : it->second.lock();
    if (!existing) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
    auto typed = std::dynamic_pointer_cast<T>(existing);
    if (!typed) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    return platform::RegisterHandle(typed);
  }

 private:
  // Guards the map only; the state of the objects belongs to the hub's lock.
  std::mutex m_mutex;
  // An object goes with its last handle; its name is free again then.
  std::unordered_map<std::u16string, std::weak_ptr<KernelObject>> m_objects;
};

ObjectNames& NamedObjects() {
  static auto* names = new ObjectNames;  // never destroyed: handles may be closed while the process exits
  return *names;
}

class Semaphore : public KernelObject {
 public:
  Semaphore(LONG initial, LONG maximum) : m_count(initial), m_max(maximum) {}
  bool IsWaitable() const override { return true; }
  bool IsSignaled() const override { return m_count > 0; }
  void OnWaitSatisfied() override { --m_count; }
  // All or nothing: with a count of 2 and a maximum of 3, releasing 2 fails and changes nothing,
  // while releasing 1 gives 3 and reports 2 as the previous count.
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
  // A reset notifies as well; waiters then look, find nothing and sleep on.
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
  // A wait in progress holds its own reference, so closing the handle does not destroy the object
  // under it.
  return platform::UnregisterHandle(handle) ? TRUE : FALSE;
}

// The new handle names the same object, so both share one state. The process, access and inherit
// arguments are ignored.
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

// If the name exists, the lambda never runs and both flags are ignored: the event keeps its type
// and state.
WINBASEAPI HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  return NamedObjects().CreateOrOpen<Event>(
      name, [&] { return std::make_shared<Event>(manualReset != FALSE, initialState != FALSE); });
}

WINBASEAPI HANDLE WINAPI OpenEventW(DWORD, BOOL, LPCWSTR name) { return NamedObjects().Open<Event>(name); }

WINBASEAPI BOOL WINAPI SetEvent(HANDLE event) { return ChangeEvent(event, true, false); }
WINBASEAPI BOOL WINAPI ResetEvent(HANDLE event) { return ChangeEvent(event, false, false); }
WINBASEAPI BOOL WINAPI PulseEvent(HANDLE event) { return ChangeEvent(event, true, true); }

WINBASEAPI HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
  bool created = false;
  HANDLE handle = NamedObjects().CreateOrOpen<Mutex>(name, [&] {
    // Set inside the lambda, which runs only for a new mutex, so it tells creating from opening.
    created = true;
    return std::make_shared<Mutex>();
  });
  // Only the creator of a mutex can own it from the start; opening an existing one never takes it.
  if (handle && created && initialOwner) {
    // Saved because the caller reads the last error to learn whether the name existed, and the
    // wait could overwrite it.
    DWORD error = GetLastError();
    WaitForSingleObject(handle, 0);
    SetLastError(error);
  }
  return handle;
}

WINBASEAPI HANDLE WINAPI OpenMutexW(DWORD, BOOL, LPCWSTR name) { return NamedObjects().Open<Mutex>(name); }

WINBASEAPI BOOL WINAPI ReleaseMutex(HANDLE handle) {
  auto mutex = platform::LookupHandleAs<Mutex>(handle);
  if (!mutex) return FALSE;
  bool released;
  {
    std::lock_guard lock(WaitHub::Mutex());
    // Fails if the mutex is free or another thread owns it.
    released = mutex->Release();
  }
  if (!released) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  WaitHub::NotifyAll();
  return TRUE;
}

WINBASEAPI HANDLE WINAPI CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount,
                                          LPCWSTR name) {
  // Checked before the name lookup, so bad counts fail even if the semaphore exists. An initial
  // count of 0 is valid and makes the first wait block.
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return NamedObjects().CreateOrOpen<Semaphore>(
      name, [&] { return std::make_shared<Semaphore>(initialCount, maximumCount); });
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

// Resolves all handles first, then loops under the hub's lock: test, take and return, or sleep
// until notified or out of time. A bad handle fails the call before any object is taken.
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
  // Fixed once before the loop, so repeated wake-ups don't extend the wait.
  auto deadline = platform::DeadlineAfter(milliseconds);
  // A unique_lock, because WaitUntil must be able to release it while the thread sleeps.
  std::unique_lock lock(WaitHub::Mutex());
  bool timedOut = false;
  for (;;) {
    if (waitAll) {
      // Nothing is taken until all objects are signaled in the same look, so a waiter never holds
      // some while it sleeps for the rest.
      bool all = true;
      for (auto& o : objects) all = all && o->IsSignaled();
      if (all) {
        bool abandoned = false;
        for (auto& o : objects) {
          o->OnWaitSatisfied();
          // TakeAbandoned stands on the left so that || can't skip it; each object's flag must be
          // cleared.
          abandoned = o->TakeAbandoned() || abandoned;
        }
        return abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
      }
    } else {
      // The lowest signaled index wins: if objects 1 and 2 are ready, the result is WAIT_OBJECT_0
      // + 1 and object 2 stays untouched.
      for (DWORD i = 0; i < count; ++i) {
        if (objects[i]->IsSignaled()) {
          objects[i]->OnWaitSatisfied();
          return (objects[i]->TakeAbandoned() ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
        }
      }
    }
    // Comes after the test, so a time-out of 0 still takes an object that is ready.
    if (timedOut || milliseconds == 0) return WAIT_TIMEOUT;
    // One last look after the deadline, so a signal that raced the time-out still counts.
    timedOut = !WaitHub::WaitUntil(lock, deadline);
  }
}

WINBASEAPI DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

// The alertable flag is ignored, so this waits just as WaitForSingleObject does.
WINBASEAPI DWORD WINAPI WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL) {
  return WaitForSingleObject(handle, milliseconds);
}

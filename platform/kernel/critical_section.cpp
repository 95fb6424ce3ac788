// critical_section.cpp - recursive locks in the Windows record, each backed by a host mutex.
#include <pthread.h>

#include "win/threads.h"

namespace {

pthread_mutex_t* HostLock(LPCRITICAL_SECTION section) { return static_cast<pthread_mutex_t*>(section->DebugInfo); }

HANDLE CallerAsOwner() { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(GetCurrentThreadId())); }

void TakeOwnership(LPCRITICAL_SECTION section) {
  // Other threads may read the owner while testing whether they hold the section.
  __atomic_store_n(&section->OwningThread, CallerAsOwner(), __ATOMIC_RELAXED);
  ++section->RecursionCount;
}

}  // namespace

WINBASEAPI BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount) {
  auto* lock = new pthread_mutex_t;
  pthread_mutexattr_t attributes;
  ::pthread_mutexattr_init(&attributes);
  ::pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  ::pthread_mutex_init(lock, &attributes);
  ::pthread_mutexattr_destroy(&attributes);
  *section = CRITICAL_SECTION{};
  section->DebugInfo = lock;
  section->LockCount = -1;
  section->SpinCount = spinCount;
  return TRUE;
}

WINBASEAPI void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section) {
  InitializeCriticalSectionAndSpinCount(section, 0);
}

WINBASEAPI void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section) {
  ::pthread_mutex_lock(HostLock(section));
  TakeOwnership(section);
}

WINBASEAPI BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  if (::pthread_mutex_trylock(HostLock(section)) != 0) return FALSE;
  TakeOwnership(section);
  return TRUE;
}

WINBASEAPI void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section) {
  // Leaving a section another thread holds would break it for that thread: ignore the stray call.
  if (__atomic_load_n(&section->OwningThread, __ATOMIC_RELAXED) != CallerAsOwner() || section->RecursionCount <= 0)
    return;
  if (--section->RecursionCount == 0) __atomic_store_n(&section->OwningThread, HANDLE(nullptr), __ATOMIC_RELAXED);
  ::pthread_mutex_unlock(HostLock(section));
}

WINBASEAPI void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section) {
  if (auto* lock = HostLock(section)) {
    ::pthread_mutex_destroy(lock);
    delete lock;
  }
  *section = CRITICAL_SECTION{};
}

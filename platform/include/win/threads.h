// threads.h - threads, time, critical sections, interlocked operations and thread-local storage.
#pragma once

#include "win/types.h"

#define STILL_ACTIVE 259
#define CREATE_SUSPENDED 0x00000004
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000
#define TLS_OUT_OF_INDEXES 0xFFFFFFFFu

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID parameter);
typedef LPTHREAD_START_ROUTINE PTHREAD_START_ROUTINE;

WINBASEAPI HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                                      LPVOID parameter, DWORD flags, LPDWORD threadId);
// The C runtime's thread start: a CreateThread whose handle comes back as a number (0 and errno on failure);
// the handle is closed with CloseHandle. _endthreadex ends the calling thread as ExitThread does.
typedef unsigned(WINAPI* _beginthreadex_proc_type)(void* argument);
WINBASEAPI uintptr_t _beginthreadex(void* security, unsigned stackSize, _beginthreadex_proc_type start, void* argument,
                                    unsigned flags, unsigned* threadId);
WINBASEAPI __attribute__((noreturn)) void _endthreadex(unsigned exitCode);
// Returns the previous suspend count, or (DWORD)-1 on failure.
WINBASEAPI DWORD WINAPI ResumeThread(HANDLE thread);
WINBASEAPI BOOL WINAPI GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
WINBASEAPI __attribute__((noreturn)) void WINAPI ExitThread(DWORD exitCode);
// Killing a thread leaks its locks, so this only asks it to stop (see platform::IsThreadCancelRequested)
// and waits a short while: TRUE once it has ended, FALSE with ERROR_NOT_SUPPORTED while it still runs.
WINBASEAPI BOOL WINAPI TerminateThread(HANDLE thread, DWORD exitCode);

// The pseudo handles of the caller: valid only in the calling thread and never closed.
WINBASEAPI HANDLE WINAPI GetCurrentThread();
WINBASEAPI HANDLE WINAPI GetCurrentProcess();
WINBASEAPI DWORD WINAPI GetCurrentThreadId();
WINBASEAPI DWORD WINAPI GetCurrentProcessId();

WINBASEAPI void WINAPI Sleep(DWORD milliseconds);
WINBASEAPI DWORD WINAPI SleepEx(DWORD milliseconds, BOOL alertable);
WINBASEAPI BOOL WINAPI SwitchToThread();
WINBASEAPI DWORD WINAPI GetTickCount();
// The platform's version: major in the low byte, minor in the next (6.1 here).
WINBASEAPI DWORD WINAPI GetVersion();
WINBASEAPI ULONGLONG WINAPI GetTickCount64();
WINBASEAPI BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count);
WINBASEAPI BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// The Windows layout; DebugInfo holds the recursive host lock the section stands for.
typedef struct _RTL_CRITICAL_SECTION {
  PVOID DebugInfo;
  LONG LockCount;
  LONG RecursionCount;
  HANDLE OwningThread;
  HANDLE LockSemaphore;
  ULONG_PTR SpinCount;
} CRITICAL_SECTION, *LPCRITICAL_SECTION, *PCRITICAL_SECTION;

WINBASEAPI void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section);
WINBASEAPI BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
WINBASEAPI void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section);
WINBASEAPI BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION section);
WINBASEAPI void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section);
WINBASEAPI void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section);

// Interlocked operations are full barriers, as on Windows; each returns what Windows returns.
inline LONG InterlockedIncrement(LONG volatile* target) { return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedDecrement(LONG volatile* target) { return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchange(LONG volatile* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchangeAdd(LONG volatile* target, LONG value) {
  return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand) {
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;  // the value found, whether or not it was replaced
}
inline PVOID InterlockedExchangePointer(PVOID volatile* target, PVOID value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline PVOID InterlockedCompareExchangePointer(PVOID volatile* target, PVOID exchange, PVOID comparand) {
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}

// A fresh slot reads as null in every thread, also when it reuses a freed one.
WINBASEAPI DWORD WINAPI TlsAlloc();
WINBASEAPI LPVOID WINAPI TlsGetValue(DWORD index);
WINBASEAPI BOOL WINAPI TlsSetValue(DWORD index, LPVOID value);
WINBASEAPI BOOL WINAPI TlsFree(DWORD index);

namespace platform {
// The id of the calling thread (gettid), as GetCurrentThreadId and the message functions know it.
PLATFORM_API DWORD CurrentThreadId();
// True once TerminateThread asked the calling thread to stop; long-running work polls it and returns.
PLATFORM_API bool IsThreadCancelRequested();
}  // namespace platform

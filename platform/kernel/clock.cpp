// clock.cpp - sleeping, yielding and the tick and performance counters.
#include <sched.h>
#include <time.h>

#include <chrono>
#include <thread>

#include "win/threads.h"

namespace {

// Windows counts ticks from boot, including time spent suspended.
ULONGLONG NanosecondsSinceBoot() {
  timespec now;
  ::clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<ULONGLONG>(now.tv_sec) * 1000000000ull + static_cast<ULONGLONG>(now.tv_nsec);
}

}  // namespace

WINBASEAPI void WINAPI Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    ::sched_yield();
    return;
  }
  if (milliseconds == INFINITE) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// No asynchronous procedure calls exist here, so an alertable sleep is never cut short.
WINBASEAPI DWORD WINAPI SleepEx(DWORD milliseconds, BOOL) {
  Sleep(milliseconds);
  return 0;
}

WINBASEAPI BOOL WINAPI SwitchToThread() { return ::sched_yield() == 0 ? TRUE : FALSE; }

WINBASEAPI ULONGLONG WINAPI GetTickCount64() { return NanosecondsSinceBoot() / 1000000ull; }
WINBASEAPI DWORD WINAPI GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

WINBASEAPI DWORD WINAPI GetVersion() { return 0x0106; }

WINBASEAPI BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  count->QuadPart = static_cast<LONGLONG>(NanosecondsSinceBoot());
  return TRUE;
}

WINBASEAPI BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  frequency->QuadPart = 1000000000;
  return TRUE;
}

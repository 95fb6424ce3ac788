// Threads, waits across threads, cancellation, critical sections, interlocked operations and TLS.
#include <gtest/gtest.h>
#include <unistd.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Body = std::function<DWORD()>;

// Thread entry shared by Start and SuspendedThreadNeverRuns. It takes ownership of the
// heap-allocated Body behind the parameter, and the Body's result becomes the thread's exit code.
// The closure is freed when this frame ends, whether by a return or by an exit that unwinds the
// stack.
DWORD WINAPI RunBody(LPVOID parameter) {
  std::unique_ptr<Body> body(static_cast<Body*>(parameter));
  return (*body)();
}

// The body is copied to the heap because CreateThread can return before the new thread has read
// its parameter, so a local would be gone too soon. On success RunBody owns the copy; on failure
// the result is null.
HANDLE Start(Body body, DWORD flags = 0, DWORD* id = nullptr) {
  auto* owned = new Body(std::move(body));
  HANDLE thread = CreateThread(nullptr, 0, RunBody, owned, flags, id);
  // Without a thread RunBody will not run, so the body has to be freed here.
  if (!thread) delete owned;
  return thread;
}

// The starting value matches none of the exit codes the tests expect, so a call that leaves it
// untouched shows up in the caller's comparison too.
DWORD ExitCodeOf(HANDLE thread) {
  DWORD code = 0xDEADBEEF;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  return code;
}

// Handles closed at the end of a test, so a failing assertion leaks nothing.
struct Handles {
  std::vector<HANDLE> list;
  // Returns the handle it stores, so a creation call can be wrapped in place. A null result is
  // stored as well and is left for the caller to check.
  HANDLE Add(HANDLE h) {
    list.push_back(h);
    return h;
  }
  // Runs on the early return of a failing ASSERT too. Closing a thread handle does not wait for
  // the thread, so a test whose body captures locals by reference has to wait for that thread
  // itself.
  ~Handles() {
    for (HANDLE h : list) CloseHandle(h);
  }
};

}  // namespace

TEST(Thread, RunsThenSignalsWithItsExitCode) {
  Handles h;
  HANDLE go = h.Add(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  // The body blocks on the event so that the checks for a running thread cannot race with its end.
  HANDLE thread = h.Add(Start([go] {
    WaitForSingleObject(go, INFINITE);
    return DWORD{42};
  }));
  ASSERT_NE(nullptr, thread);
  // STILL_ACTIVE is an ordinary number, 259, that a thread could also return. The timed wait that
  // follows therefore confirms that the thread is still running.
  EXPECT_EQ(DWORD{STILL_ACTIVE}, ExitCodeOf(thread));
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(thread, 30));
  SetEvent(go);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 5000));
  EXPECT_EQ(42u, ExitCodeOf(thread));
  // An ended thread stays signalled for every later wait.
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 0));
}

TEST(Thread, ReportsItsOwnIdToCreatorAndItself) {
  Handles h;
  std::atomic<DWORD> seen{0};
  DWORD id = 0;
  HANDLE thread = h.Add(Start(
      [&seen] {
        seen = GetCurrentThreadId();
        return DWORD{0};
      },
      0, &id));
  // Waiting first makes sure the thread has stored its id before the two values are compared.
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 5000));
  EXPECT_NE(0u, id);
  EXPECT_EQ(id, seen.load());
  EXPECT_NE(GetCurrentThreadId(), id);
}

TEST(Thread, SuspendedThreadWaitsForResume) {
  Handles h;
  std::atomic<bool> ran{false};
  HANDLE thread = h.Add(Start(
      [&ran] {
        ran = true;
        return DWORD{7};
      },
      CREATE_SUSPENDED));
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(thread, 50));
  EXPECT_FALSE(ran);
  // ResumeThread answers the suspend count from before the call. A thread created suspended has a
  // count of 1, so this call brings it to 0 and lets the body start.
  EXPECT_EQ(1u, ResumeThread(thread));
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 5000));
  EXPECT_TRUE(ran);
  EXPECT_EQ(7u, ExitCodeOf(thread));
  // An ended thread has no suspension left to undo, so the answer is 0 and not the failure value.
  EXPECT_EQ(0u, ResumeThread(thread));
}

namespace {
// Shows whether the stack was unwound: the flag turns true only when the destructor runs. The flag
// is held by reference and has to outlive the guard.
struct SetOnDestroy {
  std::atomic<bool>& flag;
  ~SetOnDestroy() { flag = true; }
};
// Calls ExitThread one frame below the body, so unwinding has to pass through this function before
// it reaches the guard in the caller.
[[noreturn]] void LeaveFromDeepInside(DWORD code) { ExitThread(code); }
}  // namespace

TEST(Thread, ExitThreadUnwindsAndKeepsTheCode) {
  Handles h;
  std::atomic<bool> destroyed{false};
  std::atomic<bool> pastExit{false};
  // Two outcomes are told apart here. If ExitThread ends the thread, the code is 5 and pastExit
  // stays false; if it came back, the code would be 1. The guard's flag shows separately that the
  // body's locals were destroyed on the way out.
  HANDLE thread = h.Add(Start([&] {
    SetOnDestroy guard{destroyed};
    LeaveFromDeepInside(5);
    pastExit = true;
    return DWORD{1};
  }));
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 5000));
  EXPECT_EQ(5u, ExitCodeOf(thread));
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(pastExit);
}

TEST(Thread, ClosingTheHandleEarlyLetsTheThreadFinish) {
  // Shared and captured by value, so the flag lives as long as the thread needs it even if the
  // test returns first.
  auto done = std::make_shared<std::atomic<bool>>(false);
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Takes the place of the thread handle, which is closed early and can no longer be waited on.
  HANDLE finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = Start([go, finished, done] {
    WaitForSingleObject(go, INFINITE);
    *done = true;
    SetEvent(finished);
    return DWORD{0};
  });
  ASSERT_NE(nullptr, thread);
  EXPECT_TRUE(CloseHandle(thread));
  // The test opens no handle between the two calls, so the second close meets a value that no
  // longer names anything.
  EXPECT_FALSE(CloseHandle(thread));
  EXPECT_EQ(DWORD{ERROR_INVALID_HANDLE}, GetLastError());
  SetEvent(go);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(finished, 5000));
  EXPECT_TRUE(*done);
  CloseHandle(go);
  CloseHandle(finished);
}

TEST(Thread, PseudoHandlesOfTheCaller) {
  DWORD code = 0;
  // The calling thread was not started through CreateThread, yet its pseudo handle must still
  // resolve to a running thread.
  EXPECT_TRUE(GetExitCodeThread(GetCurrentThread(), &code));
  EXPECT_EQ(DWORD{STILL_ACTIVE}, code);
  EXPECT_EQ(static_cast<DWORD>(::getpid()), GetCurrentProcessId());
  EXPECT_FALSE(GetExitCodeThread(reinterpret_cast<HANDLE>(0x7777), &code));
  EXPECT_EQ(DWORD{ERROR_INVALID_HANDLE}, GetLastError());
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  EXPECT_FALSE(GetExitCodeThread(event, &code));  // not a thread
  EXPECT_EQ(DWORD{ERROR_INVALID_HANDLE}, GetLastError());
  CloseHandle(event);
}

TEST(Terminate, CooperativeThreadStopsWithTheGivenCode) {
  Handles h;
  std::atomic<bool> started{false};
  // The body polls for the cancel request and then returns 0. The exit code checked below is 9, so
  // the code given to TerminateThread has to win over the body's own result.
  HANDLE thread = h.Add(Start([&started] {
    started = true;
    while (!platform::IsThreadCancelRequested()) Sleep(1);
    return DWORD{0};
  }));
  while (!started) Sleep(1);
  // As callers do: a few attempts, since each one waits only briefly for the thread to notice.
  bool ended = false;
  for (int attempt = 0; attempt < 10 && !ended; ++attempt) ended = TerminateThread(thread, 9) != FALSE;
  EXPECT_TRUE(ended);
  EXPECT_EQ(9u, ExitCodeOf(thread));
  // A zero timeout is enough because TerminateThread answers true only once the thread has ended.
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 0));
}

TEST(Terminate, ThreadThatDoesNotListenIsNotKilled) {
  Handles h;
  HANDLE go = h.Add(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::atomic<bool> started{false};
  std::atomic<bool> finishedWork{false};
  // An endless wait on the event never looks at the cancel request, so this thread stands for one
  // that cannot be stopped from outside.
  HANDLE thread = h.Add(Start([&] {
    started = true;
    WaitForSingleObject(go, INFINITE);
    finishedWork = true;
    return DWORD{3};
  }));
  while (!started) Sleep(1);
  // The refusal is reported as a failure with its own error code, and the thread stays alive. The
  // requested code 1 is remembered all the same and replaces the body's 3 at the end.
  EXPECT_FALSE(TerminateThread(thread, 1));
  EXPECT_EQ(DWORD{ERROR_NOT_SUPPORTED}, GetLastError());
  EXPECT_EQ(DWORD{STILL_ACTIVE}, ExitCodeOf(thread));
  // It keeps running to its end, and then reports the code its terminator asked for.
  SetEvent(go);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 5000));
  EXPECT_TRUE(finishedWork);
  EXPECT_EQ(1u, ExitCodeOf(thread));
}

TEST(Terminate, SuspendedThreadNeverRuns) {
  Handles h;
  std::atomic<bool> ran{false};
  // Allocated here and not through Start, because the test must keep the pointer. A thread
  // terminated before its first run never enters RunBody, so ownership never passes on.
  auto* body = new Body([&ran] {
    ran = true;
    return DWORD{0};
  });
  HANDLE thread = h.Add(CreateThread(nullptr, 0, RunBody, body, CREATE_SUSPENDED, nullptr));
  ASSERT_NE(nullptr, thread);
  EXPECT_TRUE(TerminateThread(thread, 4));
  EXPECT_EQ(4u, ExitCodeOf(thread));
  EXPECT_FALSE(ran);
  delete body;  // the routine that owned it never ran
}

TEST(Terminate, OwnThreadEndsAtOnce) {
  Handles h;
  std::atomic<bool> pastTerminate{false};
  // Termination through the caller's own pseudo handle takes effect inside the call: the store
  // after it is not reached, and the exit code is 12 instead of 0.
  HANDLE thread = h.Add(Start([&] {
    TerminateThread(GetCurrentThread(), 12);
    pastTerminate = true;
    return DWORD{0};
  }));
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 5000));
  EXPECT_EQ(12u, ExitCodeOf(thread));
  EXPECT_FALSE(pastTerminate);
}

// SetEvent is called once per case. An auto-reset event lets one waiter through and resets itself,
// so the other three time out and woken ends at 1. A manual-reset event stays set, so all four get
// through.
TEST(WaitAcrossThreads, EventWakesOneOrAllWaiters) {
  struct Case {
    const char* name;
    BOOL manualReset;
    int waiters;
    int expectedWoken;
  };
  const Case cases[] = {
      {"auto-reset wakes exactly one", FALSE, 4, 1},
      {"manual-reset wakes all", TRUE, 4, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Handles h;
    HANDLE event = h.Add(CreateEventW(nullptr, c.manualReset, FALSE, nullptr));
    std::atomic<int> woken{0};
    std::vector<HANDLE> threads;
    for (int i = 0; i < c.waiters; ++i) {
      threads.push_back(h.Add(Start([event, &woken] {
        // The limit lets the waiters that are not woken end by themselves. It is far longer than
        // the 50 ms pause before SetEvent, so a waiter does not give up before the event is set.
        if (WaitForSingleObject(event, 500) != WAIT_OBJECT_0) return DWORD{1};
        ++woken;
        return DWORD{0};
      })));
    }
    Sleep(50);  // let them all block first
    SetEvent(event);
    // Waits for the timed-out threads as well as the woken one, so the counter is final when it is
    // read.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, 5000));
    EXPECT_EQ(c.expectedWoken, woken.load());
  }
}

TEST(WaitAcrossThreads, AnyReturnsTheFirstToEndAllWaitsForEvery) {
  Handles h;
  HANDLE slowGo = h.Add(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  HANDLE fastGo = h.Add(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  // The body returns the result of its wait, so the thread ends as soon as its own event is set.
  HANDLE slow = h.Add(Start([slowGo] { return WaitForSingleObject(slowGo, INFINITE); }));
  HANDLE fast = h.Add(Start([fastGo] { return WaitForSingleObject(fastGo, INFINITE); }));
  // The order fixes the expected index: slow is 0 and fast is 1, so a wait for any that fast ends
  // answers WAIT_OBJECT_0 + 1.
  HANDLE both[] = {slow, fast};

  EXPECT_EQ(WAIT_TIMEOUT, WaitForMultipleObjects(2, both, FALSE, 30));
  SetEvent(fastGo);
  EXPECT_EQ(WAIT_OBJECT_0 + 1, WaitForMultipleObjects(2, both, FALSE, 5000));
  // One of the two has ended, which is not enough for a wait for all.
  EXPECT_EQ(WAIT_TIMEOUT, WaitForMultipleObjects(2, both, TRUE, 30));
  SetEvent(slowGo);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(2, both, TRUE, 5000));
}

TEST(WaitAcrossThreads, TimeOutWaitsAtLeastAsLongAsAsked) {
  Handles h;
  HANDLE never = h.Add(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  HANDLE thread = h.Add(Start([never] { return WaitForSingleObject(never, INFINITE); }));
  ULONGLONG before = GetTickCount64();
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(thread, 120));
  // One millisecond less than the 120 asked for, to allow for the tick counter's rounding to whole
  // milliseconds.
  EXPECT_GE(GetTickCount64() - before, 119u);
  SetEvent(never);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 5000));
}

TEST(Thread, BeginThreadExStartsAThreadWithAHandleToWaitOn) {
  // Static because the start routine must be a plain function pointer: a lambda converts to one
  // only without captures, and a static can be used without capturing it.
  static std::atomic<int> ran{0};
  unsigned id = 0;
  auto body = [](void* argument) -> unsigned {
    ran = *static_cast<int*>(argument);
    return 7;
  };
  int value = 5;
  // The result is an integer that holds the handle, and 0 means failure. The caller owns the
  // handle and closes it below.
  uintptr_t started = _beginthreadex(nullptr, 0, body, &value, CREATE_SUSPENDED, &id);
  ASSERT_NE(0u, started);
  auto thread = reinterpret_cast<HANDLE>(started);
  EXPECT_NE(0u, id);
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(thread, 20)) << "suspended until resumed";
  ResumeThread(thread);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 5000));
  EXPECT_EQ(5, ran.load());
  EXPECT_EQ(7u, ExitCodeOf(thread));
  EXPECT_TRUE(CloseHandle(thread));
  // The lambda has no return statement: _endthreadex ends the thread, and its argument becomes the
  // exit code.
  uintptr_t ended = _beginthreadex(nullptr, 0, [](void*) -> unsigned { _endthreadex(9); }, nullptr, 0, nullptr);
  ASSERT_NE(0u, ended);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(reinterpret_cast<HANDLE>(ended), 5000));
  EXPECT_EQ(9u, ExitCodeOf(reinterpret_cast<HANDLE>(ended)));
  CloseHandle(reinterpret_cast<HANDLE>(ended));
  // Cleared first so that EINVAL can come only from the call with a null start routine.
  errno = 0;
  EXPECT_EQ(0u, _beginthreadex(nullptr, 0, nullptr, nullptr, 0, nullptr));
  EXPECT_EQ(EINVAL, errno);
}

// Named events, mutexes and semaphores: one namespace in the process, ERROR_ALREADY_EXISTS for a second
// creation, the same object behind every handle, and the name free again when the last handle goes.
TEST(NamedObjects, ShareOneObjectPerName) {
  Handles h;
  // A successful creation is told apart from an opened object by the last error alone, so a value
  // left from earlier calls must not be mistaken for the answer.
  SetLastError(0);
  HANDLE first = h.Add(CreateEventW(nullptr, TRUE, FALSE, u"Orvanta.Refresh"));
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
  // Asks for an auto-reset event that starts set. Neither setting is applied, because the name
  // already has an event: the next wait times out on the unset original.
  HANDLE second = h.Add(CreateEventW(nullptr, FALSE, TRUE, u"Orvanta.Refresh"));
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(second, 0)) << "the existing event keeps its state";
  SetEvent(first);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(second, 0));
  HANDLE opened = h.Add(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"Orvanta.Refresh"));
  ASSERT_NE(nullptr, opened);
  // The reset goes through the third handle and is seen through the first, so all of them reach
  // one object.
  ResetEvent(opened);
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(first, 0));

  EXPECT_EQ(nullptr, CreateMutexW(nullptr, FALSE, u"Orvanta.Refresh")) << "the name is an event's";
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
  EXPECT_EQ(nullptr, OpenEventW(EVENT_ALL_ACCESS, FALSE, u"Orvanta.Nothing"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());

  HANDLE mutex = h.Add(CreateMutexW(nullptr, TRUE, u"Orvanta.Lock"));
  // The request for initial ownership counts only when the mutex is created, so the creator holds
  // it once and not twice.
  HANDLE again = h.Add(CreateMutexW(nullptr, TRUE, u"Orvanta.Lock"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
  std::atomic<DWORD> other{0};
  // The attempt has to come from another thread, since a mutex lets its owner in again and a wait
  // here would succeed.
  std::thread([&] { other = WaitForSingleObject(again, 0); }).join();
  EXPECT_EQ(WAIT_TIMEOUT, other.load()) << "the creator owns it through every handle";
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_FALSE(ReleaseMutex(again)) << "opening an existing mutex took no ownership";
  HANDLE semaphore = h.Add(CreateSemaphoreW(nullptr, 1, 2, u"Orvanta.Slots"));
  // The counts given here are ignored and the semaphore keeps its count of 1. The wait through
  // this handle takes that one, so the wait through the first handle finds 0 and times out.
  HANDLE same = h.Add(CreateSemaphoreW(nullptr, 0, 5, u"Orvanta.Slots"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(same, 0));
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(semaphore, 0));

  CloseHandle(first);
  CloseHandle(second);
  CloseHandle(opened);
  // These handles are closed by hand to free the names, so the list is emptied to keep the
  // destructor from closing them again.
  h.list.clear();
  CloseHandle(mutex);
  CloseHandle(again);
  CloseHandle(semaphore);
  CloseHandle(same);
  SetLastError(0);
  HANDLE fresh = CreateEventW(nullptr, TRUE, FALSE, u"Orvanta.Refresh");
  EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError()) << "the last handle freed the name";
  CloseHandle(fresh);
}

// A mutex whose owner ends without releasing it is not held for ever: the next wait takes it and is told.
TEST(NamedObjects, AMutexLeftByAnEndedThreadIsAbandoned) {
  Handles h;
  HANDLE mutex = h.Add(CreateMutexW(nullptr, FALSE, nullptr));
  HANDLE other = h.Add(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  // The thread takes the mutex and ends without releasing it. The join guarantees that it is over
  // before the next wait starts.
  std::thread([&] { EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex, 0)); }).join();
  // An abandoned result still passes ownership to the waiter, which is why a release has to
  // follow.
  EXPECT_EQ(WAIT_ABANDONED_0, WaitForSingleObject(mutex, 1000));
  EXPECT_TRUE(ReleaseMutex(mutex)) << "the waiter owns it now";
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex, 0)) << "abandoned only once";
  ReleaseMutex(mutex);
  std::thread([&] { WaitForSingleObject(mutex, 0); }).join();
  // The event is never set, so the mutex at index 1 must end the wait. The index is added to the
  // abandoned base: 0x80 + 1 = 0x81.
  HANDLE both[] = {other, mutex};
  EXPECT_EQ(WAIT_ABANDONED_0 + 1, WaitForMultipleObjects(2, both, FALSE, 1000));
  ReleaseMutex(mutex);
  std::thread([&] { WaitForSingleObject(mutex, 0); }).join();
  // A wake mask of 0 lets no input end the wait, so this call must report the abandoned mutex in
  // the same way as the plain wait.
  EXPECT_EQ(WAIT_ABANDONED_0 + 1, MsgWaitForMultipleObjects(2, both, FALSE, 1000, 0));
  ReleaseMutex(mutex);
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EXPECT_TRUE(TryEnterCriticalSection(&section));  // again, same thread
  // Tries from a fresh thread, because the holder itself would always get in. It returns 1 when
  // the section was free and leaves it again, so the attempt changes nothing for the next one.
  auto tryFromOtherThread = [&section] {
    HANDLE thread = Start([&section] {
      if (!TryEnterCriticalSection(&section)) return DWORD{0};
      LeaveCriticalSection(&section);
      return DWORD{1};
    });
    WaitForSingleObject(thread, 5000);
    DWORD entered = ExitCodeOf(thread);
    CloseHandle(thread);
    return entered;
  };
  // The section is held twice here. Each leave takes off one level, so other threads get in only
  // after the second.
  EXPECT_EQ(0u, tryFromOtherThread());
  LeaveCriticalSection(&section);
  EXPECT_EQ(0u, tryFromOtherThread());  // still held once
  LeaveCriticalSection(&section);
  EXPECT_EQ(1u, tryFromOtherThread());
  DeleteCriticalSection(&section);
}

TEST(CriticalSection, LeaveFromAThreadThatDoesNotHoldItIsIgnored) {
  CRITICAL_SECTION section;
  ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&section, 4000));
  EnterCriticalSection(&section);
  // The stray leave must not lower the owner's count. If it did, the attempt right after it would
  // enter and the exit code would be 1.
  HANDLE stray = Start([&section] {
    LeaveCriticalSection(&section);
    return TryEnterCriticalSection(&section) ? DWORD{1} : DWORD{0};
  });
  WaitForSingleObject(stray, 5000);
  EXPECT_EQ(0u, ExitCodeOf(stray));
  CloseHandle(stray);
  LeaveCriticalSection(&section);
  DeleteCriticalSection(&section);
}

TEST(CriticalSection, GuardsSharedStateAcrossThreads) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  long long counter = 0;  // deliberately not atomic
  std::vector<HANDLE> threads;
  for (int t = 0; t < 6; ++t) {
    threads.push_back(Start([&] {
      for (int i = 0; i < 20000; ++i) {
        EnterCriticalSection(&section);
        // The read and the write are separate steps, so two threads inside the section at once
        // would lose additions and the total would fall short of 120,000.
        counter = counter + 1;
        LeaveCriticalSection(&section);
      }
      return DWORD{0};
    }));
  }
  // The threads use the counter and the section by reference, so both may be read or deleted only
  // after all six have ended.
  EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, 30000));
  EXPECT_EQ(6 * 20000, counter);
  for (HANDLE t : threads) CloseHandle(t);
  DeleteCriticalSection(&section);
}

TEST(Interlocked, EachOperationReturnsWhatWindowsReturns) {
  struct Case {
    const char* name;
    std::function<LONG(LONG volatile*)> op;
    LONG initial;
    LONG returned;
    LONG after;
  };
  // Increment and decrement answer the new value; the exchange family answers the old one.
  // Exchange-add of -4 to 10 therefore returns 10 and leaves 6. A compare-exchange shows by its
  // answer whether it stored: it did when the answer equals the comparand.
  const Case cases[] = {
      {"increment gives the new value", [](LONG volatile* v) { return InterlockedIncrement(v); }, 5, 6, 6},
      {"decrement gives the new value", [](LONG volatile* v) { return InterlockedDecrement(v); }, 1, 0, 0},
      {"increment wraps", [](LONG volatile* v) { return InterlockedIncrement(v); }, INT32_MAX, INT32_MIN, INT32_MIN},
      {"exchange gives the old value", [](LONG volatile* v) { return InterlockedExchange(v, 9); }, 3, 3, 9},
      {"exchange-add gives the old value", [](LONG volatile* v) { return InterlockedExchangeAdd(v, -4); }, 10, 10, 6},
      {"compare-exchange replaces on match", [](LONG volatile* v) { return InterlockedCompareExchange(v, 8, 2); }, 2, 2,
       8},
      {"compare-exchange keeps on mismatch", [](LONG volatile* v) { return InterlockedCompareExchange(v, 8, 1); }, 2, 2,
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LONG volatile value = c.initial;
    EXPECT_EQ(c.returned, c.op(&value));
    EXPECT_EQ(c.after, value);
  }
  int a = 0, b = 0;
  PVOID volatile slot = &a;
  EXPECT_EQ(&a, InterlockedExchangePointer(&slot, &b));
  EXPECT_EQ(&b, InterlockedCompareExchangePointer(&slot, &a, &a));  // mismatch: unchanged
  EXPECT_EQ(&b, slot);
  EXPECT_EQ(&b, InterlockedCompareExchangePointer(&slot, &a, &b));
  EXPECT_EQ(&a, slot);
}

TEST(Interlocked, CountsExactlyUnderContention) {
  LONG volatile count = 0;
  std::vector<HANDLE> threads;
  for (int t = 0; t < 8; ++t) {
    // Each round adds 1, adds 2 and takes 1 away, a net gain of 2. Eight threads with 50,000
    // rounds each must reach exactly 800,000, and one lost update would show.
    threads.push_back(Start([&count] {
      for (int i = 0; i < 50000; ++i) {
        InterlockedIncrement(&count);
        InterlockedExchangeAdd(&count, 2);
        InterlockedDecrement(&count);
      }
      return DWORD{0};
    }));
  }
  EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, 30000));
  EXPECT_EQ(8 * 50000 * 2, count);
  for (HANDLE t : threads) CloseHandle(t);
}

TEST(Tls, EachThreadSeesItsOwnValue) {
  DWORD slot = TlsAlloc();
  ASSERT_NE(TLS_OUT_OF_INDEXES, slot);
  int mine = 1, theirs = 2;
  ASSERT_TRUE(TlsSetValue(slot, &mine));
  // The exit code names the step that failed: 1 when the new thread found a value already in the
  // slot, 2 when it could not read back its own, 0 when both were right.
  HANDLE thread = Start([slot, &theirs] {
    if (TlsGetValue(slot) != nullptr) return DWORD{1};  // fresh in a new thread
    TlsSetValue(slot, &theirs);
    return TlsGetValue(slot) == &theirs ? DWORD{0} : DWORD{2};
  });
  WaitForSingleObject(thread, 5000);
  EXPECT_EQ(0u, ExitCodeOf(thread));
  CloseHandle(thread);
  EXPECT_EQ(&mine, TlsGetValue(slot));
  EXPECT_TRUE(TlsFree(slot));
}

TEST(Tls, ReusedSlotStartsEmptyAndBadIndexesFail) {
  DWORD slot = TlsAlloc();
  int value = 1;
  // A value is left in the slot before it is freed, so the reused slot has something to forget.
  TlsSetValue(slot, &value);
  TlsFree(slot);
  DWORD again = TlsAlloc();
  ASSERT_EQ(slot, again);  // the lowest free slot comes back
  // Null is both the content of an empty slot and the answer to a bad index. A successful read
  // clears the last error to tell them apart, so an error is planted here to see it cleared.
  SetLastError(ERROR_GEN_FAILURE);
  EXPECT_EQ(nullptr, TlsGetValue(again));
  EXPECT_EQ(DWORD{ERROR_SUCCESS}, GetLastError());
  EXPECT_TRUE(TlsFree(again));

  EXPECT_FALSE(TlsFree(again));
  EXPECT_EQ(DWORD{ERROR_INVALID_PARAMETER}, GetLastError());
  EXPECT_FALSE(TlsSetValue(again, &value));
  EXPECT_EQ(nullptr, TlsGetValue(5000));
  EXPECT_EQ(DWORD{ERROR_INVALID_PARAMETER}, GetLastError());
}

TEST(Clock, TicksAndCountersAdvanceWithSleep) {
  LARGE_INTEGER frequency, start, end;
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  ASSERT_GT(frequency.QuadPart, 0);
  ULONGLONG ticks = GetTickCount64();
  DWORD ticks32 = GetTickCount();
  QueryPerformanceCounter(&start);
  Sleep(60);
  QueryPerformanceCounter(&end);
  EXPECT_GE(GetTickCount64() - ticks, 59u);
  // Casting the difference back to 32 bits keeps it right when the counter wraps: from 0xFFFFFFF0
  // to 0x2C is still 60.
  EXPECT_GE(DWORD(GetTickCount() - ticks32), 59u);
  // Multiplying before dividing keeps the milliseconds: 600,000 counts at 10,000,000 per second
  // give 60, while dividing first would give 0.
  EXPECT_GE((end.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart, 59);
  // An alertable sleep answers 0 when its time runs out and no queued call interrupted it.
  EXPECT_EQ(0u, SleepEx(1, TRUE));
}

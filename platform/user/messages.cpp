// messages.cpp - sending, posting, retrieving and dispatching messages; timers; waits on handles and queues.
#include <algorithm>
#include <atomic>

#include "kernel/kernel_object.h"
#include "user/input_state.h"
#include "user/message_queue.h"
#include "user/window_manager.h"
#include "win/error.h"
#include "win/input.h"
#include "win/sync.h"

namespace platform::user {

// Runs the procedure on the calling thread, whoever owns the window, so callers check the thread
// first. The lock covers only the look-up; the procedure runs without it and can call back into
// window functions.
LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc;
  if (Window* own = CachedOwnWindow(window)) {
    proc = own->proc.load(std::memory_order_relaxed);
  } else {
    Lock lock(Mutex());
    Window* w = Find(window);
    if (!w) return 0;
    proc = w->proc.load(std::memory_order_relaxed);
    CacheOwnWindow(window, w, platform::CurrentThreadId());
  }
  return proc ? proc(window, message, wParam, lParam) : 0;
}

}  // namespace platform::user

using namespace platform::user;
using platform::WaitHub;

namespace {

// Set by NoteRetrieved when GetMessageW or PeekMessageW hands out a message, and read back by
// GetMessageTime and GetMessagePos.
thread_local DWORD t_messageTime = 0;
thread_local DWORD t_messagePos = 0;

// The window's thread, or 0 for the desktop; false when the handle names no window.
bool ThreadOfWindow(HWND window, DWORD* threadId) {
  Lock lock(Mutex());
  Window* w = Find(window);
  if (!w) return false;
  *threadId = w->threadId;
  return true;
}

// Thread 0 stands for the desktop, whose procedure runs on whichever thread sends to it.
bool IsSameThread(DWORD threadId) { return threadId == 0 || threadId == platform::CurrentThreadId(); }

// Stamps the time and cursor position at the moment of the call. Posted messages therefore carry
// the time of posting, while the quit, paint and timer messages that TryFetch builds carry the
// time of fetching.
MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  POINT pt = CursorPosition();
  return MSG{window, message, wParam, lParam, TickCount(), pt};
}

// Collects the windows into a separate list first, so procedures that create or destroy windows
// during a broadcast do not disturb the loop over it.
std::vector<HWND> BroadcastTargets() {
  std::vector<HWND> targets;
  for (HWND w : ChildrenOf(DesktopHandle()))
    if (!(StyleOf(w) & WS_CHILD)) targets.push_back(w);
  return targets;
}

// Sends to a window of another thread and waits for the answer, handling messages sent to this thread meanwhile.
LRESULT SendAcross(DWORD threadId, HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeout,
                   bool* timedOut) {
  // Shared ownership lets the receiver finish with the message after a sender that timed out has
  // returned.
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = window;
  sent->message = message;
  sent->wParam = wParam;
  sent->lParam = lParam;
  // Must come before the hub lock: making the queue takes that same non-recursive mutex.
  auto own = SharedCurrentQueue();
  auto deadline = platform::DeadlineAfter(timeout);
  std::unique_lock lock(WaitHub::Mutex());
  auto target = QueueOfThread(threadId);
  if (!target || !target->alive) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  target->sent.push_back(sent);
  target->changed |= QS_SENDMESSAGE;
  WaitHub::NotifyAll();
  bool late = false;
  // Serving incoming messages while waiting prevents a deadlock: if A sends to B and B's procedure
  // sends back to A, A answers here, B finishes, and A gets its result.
  while (!sent->done) {
    if (!own->sent.empty()) {
      DispatchIncomingSent(lock, *own);
      continue;
    }
    // Covers a message that was already taken off the queue when its thread ended. CloseQueue
    // marks only those still queued as done, so without this test the sender would keep waiting.
    if (!target->alive) break;
    // The wait's failure is acted on one pass later, so an answer that arrived right at the
    // deadline still wins. The erase withdraws a message not yet taken; one already being handled
    // runs on and its result is ignored.
    if (late) {
      std::erase(target->sent, sent);
      if (timedOut) *timedOut = true;
      SetLastError(ERROR_TIMEOUT);
      return 0;
    }
    late = !WaitHub::WaitUntil(lock, deadline);
  }
  return sent->result;
}

// A range of 0 to 0 means no filter. Otherwise both ends are included: 5 to 5 accepts only message
// 5, and 5 to 0 accepts nothing.
bool InRange(UINT message, UINT filterMin, UINT filterMax) {
  if (filterMin == 0 && filterMax == 0) return true;
  return message >= filterMin && message <= filterMax;
}

// A null filter accepts every message, -1 only those without a window, and a window handle accepts
// that window and its descendants.
bool MatchesWindow(HWND filter, HWND window) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) return window == nullptr;
  return window == filter || (window && IsChild(filter, window));
}

// Takes the window lock while its callers hold the hub lock. Code that holds the window lock must
// therefore not go on to take the hub lock, or the two orders can deadlock.
bool NeedsPaintNow(HWND window) {
  Lock lock(Mutex());
  Window* w = FindQuiet(window);
  return w && w->needsPaint && IsWindowVisible(window);
}

// Looks for the next message a filter accepts, in the order Windows hands them out: posted, quit, paint,
// timer. Called with the hub lock held.
bool TryFetch(MessageQueue& queue, MSG* out, HWND filter, UINT filterMin, UINT filterMax, bool remove) {
  // Any look counts as having seen the queue, even one that finds nothing or does not remove. A
  // later MsgWaitForMultipleObjectsEx without MWMO_INPUTAVAILABLE then reports only newer posts
  // and input, not messages left behind here.
  queue.changed = 0;
  for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
    if (!InRange(it->message, filterMin, filterMax) || !MatchesWindow(filter, it->hwnd)) continue;
    *out = *it;
    if (remove) queue.posted.erase(it);
    return true;
  }
  for (auto it = queue.input.begin(); it != queue.input.end();) {
    MSG msg = *it;
    // The window is filled in on a copy. If the filter then rejects the key, the queued entry
    // still has no window and is matched afresh against the focus next time.
    if (!msg.hwnd) msg.hwnd = GetFocus() ? GetFocus() : GetActiveWindow();
    if (!msg.hwnd) {
      it = queue.input.erase(it);  // nothing of this thread has the keyboard: the key is lost
      continue;
    }
    if (!InRange(msg.message, filterMin, filterMax) || !MatchesWindow(filter, msg.hwnd)) {
      ++it;
      continue;
    }
    *out = msg;
    if (remove) {
      queue.input.erase(it);
      // Only a real removal is noted, so peeking at the same key several times does not count it
      // more than once.
      NoteInputTaken(msg);
    }
    return true;
  }
  // Quit is a flag, not a queued message, so acceptable posted messages and input go first. It
  // ignores both filters, which lets a filtered loop end too.
  if (queue.quit) {
    *out = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0);
    if (remove) queue.quit = false;
    return true;
  }
  if (InRange(WM_PAINT, filterMin, filterMax)) {
    // Entries whose window is gone or already painted are dropped here. Hidden windows that still
    // need painting stay listed until they are shown.
    std::erase_if(queue.paint, [](HWND w) {
      Lock lock(Mutex());
      Window* window = FindQuiet(w);
      return !window || !window->needsPaint;
    });
    // The entry is left in place even when removal is asked for: WM_PAINT keeps coming until the
    // window's needsPaint is cleared, so a handler that never clears it gets the message again and
    // again.
    for (HWND w : queue.paint) {
      if (!MatchesWindow(filter, w) || !NeedsPaintNow(w)) continue;
      *out = MakeMessage(w, WM_PAINT, 0, 0);
      return true;
    }
  }
  if (InRange(WM_TIMER, filterMin, filterMax)) {
    auto now = Clock::now();
    for (auto& timer : queue.timers) {
      // With several timers due, the one earliest in the list is handed out, not the one that has
      // waited longest.
      if (timer.due > now || !MatchesWindow(filter, timer.hwnd)) continue;
      *out = MakeMessage(timer.hwnd, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.proc));
      // Re-arming from now rather than from the old due time merges missed ticks. A 100 ms timer
      // due at 100 but fetched at 350 yields one message and is next due at 450.
      if (remove) timer.due = now + std::chrono::milliseconds(timer.interval);
      return true;
    }
  }
  return false;
}

// With no timers this is the largest time point, so it never shortens a wait it is combined with
// through std::min.
Clock::time_point NextTimerDue(const MessageQueue& queue) {
  auto next = Clock::time_point::max();
  for (auto& timer : queue.timers) next = std::min(next, timer.due);
  return next;
}

// What the queue holds now (QS_* bits).
DWORD WakeBits(const MessageQueue& queue) {
  // Worked out from the contents each time, unlike queue.changed, which a look clears. Call with
  // the hub lock held; the paint test takes the window lock as well.
  DWORD bits = 0;
  if (!queue.posted.empty() || queue.quit) bits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  for (const MSG& msg : queue.input) bits |= InputWakeBit(msg.message);
  if (!queue.sent.empty()) bits |= QS_SENDMESSAGE;
  if (NextTimerDue(queue) <= Clock::now()) bits |= QS_TIMER;
  for (HWND w : queue.paint)
    if (NeedsPaintNow(w)) {
      bits |= QS_PAINT;
      break;
    }
  return bits;
}

bool IsValidFilter(HWND filter) {
  if (!filter || filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) return true;
  return IsWindow(filter) != FALSE;
}

void NoteRetrieved(const MSG& msg) {
  t_messageTime = msg.time;
  // Packs x into the low word and y into the high word, 16 bits each: x 300 and y 200 give
  // 0x00C8012C.
  t_messagePos = static_cast<DWORD>(MAKELONG(msg.pt.x, msg.pt.y));
}

// Source of ids for timers without a window. It is shared by all threads, so two threads are not
// given the same new id.
std::atomic<UINT_PTR> g_nextThreadTimer{0x7FF0};

}  // namespace

WINBASEAPI LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  return proc(window, message, wParam, lParam);
}

WINBASEAPI LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == HWND_BROADCAST) {
    // Windows are served one after another, each waited for without a time limit, so one that
    // never answers holds up the rest. The individual results are dropped.
    for (HWND target : BroadcastTargets()) SendMessageW(target, message, wParam, lParam);
    return 1;
  }
  // A window of this thread sent to again is known without the lock; else one look-up finds both the window's
  // thread and its procedure.
  if (Window* own = CachedOwnWindow(window)) {
    WNDPROC proc = own->proc.load(std::memory_order_relaxed);
    return proc ? proc(window, message, wParam, lParam) : 0;
  }
  // Thread and procedure are copied out under the lock because the Window pointer must not be used
  // once it is released.
  DWORD threadId;
  WNDPROC proc;
  DWORD self = platform::CurrentThreadId();
  {
    Lock lock(Mutex());
    Window* w = FindQuiet(window);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    threadId = w->threadId;
    proc = w->proc.load(std::memory_order_relaxed);
    CacheOwnWindow(window, w, self);
  }
  if (threadId != 0 && threadId != self)
    return SendAcross(threadId, window, message, wParam, lParam, INFINITE, nullptr);
  return proc ? proc(window, message, wParam, lParam) : 0;
}

WINBASEAPI LRESULT WINAPI SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT,
                                              UINT timeout, DWORD_PTR* result) {
  DWORD threadId;
  if (!ThreadOfWindow(window, &threadId)) return 0;
  LRESULT answer;
  // A window of this thread is called directly, so the timeout does not apply to it.
  if (IsSameThread(threadId)) {
    answer = CallProcedure(window, message, wParam, lParam);
  } else {
    // A separate flag is needed because 0 is also a legitimate answer from a procedure.
    bool timedOut = false;
    answer = SendAcross(threadId, window, message, wParam, lParam, timeout, &timedOut);
    if (timedOut) return 0;
  }
  if (result) *result = static_cast<DWORD_PTR>(answer);
  return 1;
}

WINBASEAPI BOOL WINAPI SendNotifyMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD threadId;
  if (!ThreadOfWindow(window, &threadId)) return FALSE;
  // For a window of the same thread this is an ordinary call that finishes before returning; only
  // other threads get it queued.
  if (IsSameThread(threadId)) {
    CallProcedure(window, message, wParam, lParam);
    return TRUE;
  }
  auto sent = std::make_shared<SentMessage>();
  *sent = SentMessage{window, message, wParam, lParam, 0, false, false, true};
  {
    std::lock_guard lock(WaitHub::Mutex());
    auto target = QueueOfThread(threadId);
    if (!target || !target->alive) return FALSE;
    // Nobody keeps a reference to wait on, so the receiving queue owns the message alone. Its
    // notify flag makes InSendMessageEx report ISMEX_NOTIFY.
    target->sent.push_back(std::move(sent));
    target->changed |= QS_SENDMESSAGE;
  }
  WaitHub::NotifyAll();
  return TRUE;
}

WINBASEAPI BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!window) return PostThreadMessageW(platform::CurrentThreadId(), message, wParam, lParam);
  if (window == HWND_BROADCAST) {
    // Failures of single windows are not reported; the broadcast as a whole returns TRUE.
    for (HWND target : BroadcastTargets()) PostMessageW(target, message, wParam, lParam);
    return TRUE;
  }
  DWORD threadId;
  if (!ThreadOfWindow(window, &threadId)) return FALSE;
  if (threadId == 0) return TRUE;  // the desktop ignores posted messages
  if (!PostToThread(threadId, MakeMessage(window, message, wParam, lParam))) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return TRUE;
}

namespace platform::user {

bool PostKeyInput(UINT message, WPARAM virtualKey, LPARAM lParam) {
  // Makes sure the thread has a queue, since PostInputToThread refuses a thread without one.
  CurrentQueue();
  return PostInputToThread(platform::CurrentThreadId(), MakeMessage(nullptr, message, virtualKey, lParam));
}

// Unlike a key, a mouse message is bound to its window when posted and goes to that window's
// thread, with the client position packed into lParam.
bool PostMouseInput(HWND window, UINT message, WPARAM keys, POINT client) {
  DWORD threadId;
  if (!ThreadOfWindow(window, &threadId) || threadId == 0) return false;
  return PostInputToThread(threadId, MakeMessage(window, message, keys, MAKELPARAM(client.x, client.y)));
}

}  // namespace platform::user

WINBASEAPI BOOL WINAPI PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  // A thread can always post to itself because its queue is made here. Another thread must already
  // have made its own, or the call fails with ERROR_INVALID_THREAD_ID.
  if (threadId == platform::CurrentThreadId()) CurrentQueue();
  if (!PostToThread(threadId, MakeMessage(nullptr, message, wParam, lParam))) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return TRUE;
}

// Sets a flag that TryFetch later turns into WM_QUIT. Calling again before that keeps a single
// quit, with the latest exit code.
WINBASEAPI void WINAPI PostQuitMessage(int exitCode) {
  auto& queue = CurrentQueue();
  {
    std::lock_guard lock(WaitHub::Mutex());
    queue.quit = true;
    queue.quitCode = exitCode;
    queue.changed |= QS_POSTMESSAGE;
  }
  WaitHub::NotifyAll();
}

WINBASEAPI BOOL WINAPI PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!IsValidFilter(window)) return FALSE;
  auto& queue = CurrentQueue();
  std::unique_lock lock(WaitHub::Mutex());
  // Sent messages are handled even if nothing is then fetched, so window procedures may run inside
  // a call that returns FALSE. This comes before the fetch because it gives up the lock while they
  // run.
  DispatchIncomingSent(lock, queue);
  if (!TryFetch(queue, msg, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0)) return FALSE;
  NoteRetrieved(*msg);
  return TRUE;
}

// Besides TRUE and FALSE this returns -1 for a null msg or a bad window filter, so a loop that
// tests only for non-zero would keep running on an error.
WINBASEAPI BOOL WINAPI GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (!IsValidFilter(window)) return -1;
  auto& queue = CurrentQueue();
  std::unique_lock lock(WaitHub::Mutex());
  for (;;) {
    if (!queue.sent.empty()) {
      DispatchIncomingSent(lock, queue);
      // The lock was given up meanwhile, so the queue is examined afresh.
      continue;
    }
    if (TryFetch(queue, msg, window, filterMin, filterMax, true)) break;
    WaitHub::WaitUntil(lock, NextTimerDue(queue));
  }
  NoteRetrieved(*msg);
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

WINBASEAPI DWORD WINAPI MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds,
                                                    DWORD wakeMask, DWORD flags) {
  // One slot is kept back because the queue reports itself as index count: with 2 handles, 0 and 1
  // mean the objects and 2 means a message.
  if (count > MAXIMUM_WAIT_OBJECTS - 1 || (count && !handles)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // Holding the objects themselves keeps them alive if another thread closes a handle during the
  // wait.
  std::vector<std::shared_ptr<platform::KernelObject>> objects;
  for (DWORD i = 0; i < count; ++i) {
    auto object = platform::LookupHandle(handles[i]);
    if (!object || !object->IsWaitable()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objects.push_back(std::move(object));
  }
  bool waitAll = (flags & MWMO_WAITALL) != 0;
  auto& queue = CurrentQueue();
  // Fixed once, so handling sent messages along the way does not lengthen the wait.
  auto deadline = platform::DeadlineAfter(milliseconds);
  std::unique_lock lock(WaitHub::Mutex());
  // The clock is read between passes and a timeout is returned only at the end of one, so objects
  // and queue get a last check after the deadline.
  for (bool timedOut = false;; timedOut = timedOut || Clock::now() >= deadline) {
    if (waitAll && count) {
      // Nothing is consumed until all objects are signaled at once under the lock, so a partly met
      // wait leaves them untouched.
      if (std::all_of(objects.begin(), objects.end(), [](auto& o) { return o->IsSignaled(); })) {
        bool abandoned = false;
        for (auto& o : objects) {
          o->OnWaitSatisfied();
          // TakeAbandoned stands first so that short-circuiting cannot skip it once an earlier
          // object was abandoned.
          abandoned = o->TakeAbandoned() || abandoned;
        }
        return abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
      }
    } else {
      // The lowest signaled index wins, and only that object is consumed.
      for (DWORD i = 0; i < count; ++i)
        if (objects[i]->IsSignaled()) {
          objects[i]->OnWaitSatisfied();
          return (objects[i]->TakeAbandoned() ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
        }
    }
    if (!queue.sent.empty() && !(wakeMask & QS_SENDMESSAGE)) {
      // Nobody asked to hear about sent messages: answer them here so that the sender is not stuck.
      DispatchIncomingSent(lock, queue);
      continue;
    }
    // MWMO_INPUTAVAILABLE counts messages already seen but left in the queue; without it only
    // arrivals since the last look count. Waiting sent messages and due timers are added in either
    // case.
    DWORD bits = (flags & MWMO_INPUTAVAILABLE) ? WakeBits(queue) : queue.changed;
    if (!queue.sent.empty()) bits |= QS_SENDMESSAGE;
    if (NextTimerDue(queue) <= Clock::now()) bits |= QS_TIMER;
    if (!waitAll && (bits & wakeMask)) return WAIT_OBJECT_0 + count;
    if (timedOut || milliseconds == 0) return WAIT_TIMEOUT;
    auto until = deadline;
    // Timers cut the wait short only for callers that asked for QS_TIMER.
    if (wakeMask & QS_TIMER) until = std::min(until, NextTimerDue(queue));
    WaitHub::WaitUntil(lock, until);
  }
}

WINBASEAPI DWORD WINAPI MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                                  DWORD wakeMask) {
  return MsgWaitForMultipleObjectsEx(count, handles, milliseconds, wakeMask, waitAll ? MWMO_WAITALL : 0);
}

WINBASEAPI BOOL WINAPI WaitMessage() {
  // With no handles the queue itself is index 0, so a message arrives as plain WAIT_OBJECT_0.
  return MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, 0) == WAIT_OBJECT_0 ? TRUE : FALSE;
}

// The low word holds what arrived since the last look, the high word what is there now. Only the
// requested change bits are cleared, so others still wake a later wait.
WINBASEAPI DWORD WINAPI GetQueueStatus(UINT flags) {
  auto& queue = CurrentQueue();
  std::lock_guard lock(WaitHub::Mutex());
  DWORD now = WakeBits(queue) & flags;
  DWORD changed = queue.changed & flags;
  queue.changed &= ~flags;
  return static_cast<DWORD>(MAKELONG(changed, now));
}

WINBASEAPI LONG WINAPI GetMessageTime() { return static_cast<LONG>(t_messageTime); }
WINBASEAPI DWORD WINAPI GetMessagePos() { return t_messagePos; }

WINBASEAPI BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  // Key releases return TRUE although they produce no character; messages that are not keys return
  // FALSE.
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) {
    return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
  }
  char16_t ch = msg->wParam == VK_PACKET ? static_cast<char16_t>(HIWORD(msg->lParam))
                                         : CharacterOfKey(static_cast<UINT>(msg->wParam));
  // The character is posted, and TryFetch takes posted messages before input, so it reaches the
  // window ahead of keys still waiting. A key without a character posts nothing but still returns
  // TRUE.
  if (ch) PostMessageW(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch, msg->lParam);
  return TRUE;
}

WINBASEAPI LRESULT WINAPI DispatchMessageW(const MSG* msg) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (msg->message == WM_TIMER && msg->lParam) {
    // Only a callback this thread registered is called: a posted WM_TIMER cannot run arbitrary code.
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    bool known = false;
    {
      auto& queue = CurrentQueue();
      std::lock_guard lock(WaitHub::Mutex());
      // Both callback and id must match a current timer, so a tick fetched before KillTimer is
      // dropped.
      for (auto& timer : queue.timers) known = known || (timer.proc == proc && timer.id == msg->wParam);
    }
    // Called after the lock is released, since the callback may itself call SetTimer or KillTimer,
    // which take it. It receives the current time, not the message's.
    if (known) proc(msg->hwnd, WM_TIMER, msg->wParam, TickCount());
    return 0;
  }
  if (!msg->hwnd) return 0;
  DWORD threadId;
  if (!ThreadOfWindow(msg->hwnd, &threadId)) return 0;
  // Procedures run only on the thread that owns the window; a message fetched elsewhere is
  // refused.
  if (!IsSameThread(threadId)) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return 0;
  }
  return CallProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

WINBASEAPI UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (window) {
    DWORD threadId;
    if (!ThreadOfWindow(window, &threadId)) return 0;
    if (threadId != platform::CurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
  }
  elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  auto& queue = CurrentQueue();
  UINT_PTR result;
  {
    std::lock_guard lock(WaitHub::Mutex());
    auto it = std::find_if(queue.timers.begin(), queue.timers.end(),
                           [&](const Timer& t) { return t.hwnd == window && t.id == id; });
    // A timer without a window keeps the caller's id only if it replaces an existing one. Passing
    // 5 when no such timer exists yields a fresh id, starting at 0x7FF0; passing that id again
    // later resets the same timer.
    if (!window && (it == queue.timers.end() || id == 0)) {
      id = g_nextThreadTimer++;
      it = queue.timers.end();
    }
    Timer timer{window, id, elapse, proc, Clock::now() + std::chrono::milliseconds(elapse)};
    if (it == queue.timers.end())
      queue.timers.push_back(timer);
    else
      *it = timer;
    // Zero means failure, so a window timer with id 0 is stored under 0 but reported as 1.
    result = window ? (id ? id : 1) : id;
  }
  WaitHub::NotifyAll();
  return result;
}

WINBASEAPI BOOL WINAPI KillTimer(HWND window, UINT_PTR id) {
  if (window && !CheckWindow(window)) return FALSE;
  auto& queue = CurrentQueue();
  std::lock_guard lock(WaitHub::Mutex());
  // TryFetch builds timer messages from this list on demand, so erasing the entry also cancels a
  // tick that is due but not yet fetched.
  auto removed = std::erase_if(queue.timers, [&](const Timer& t) { return t.hwnd == window && t.id == id; });
  if (!removed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

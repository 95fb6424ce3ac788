// message_queue.h - the message queue of each thread: posted and sent messages, timers, paints and quit.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "win/messages.h"

namespace platform::user {

using Clock = std::chrono::steady_clock;

// A message sent to a window of another thread; the sender waits until done.
struct SentMessage {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
  bool started = false;
  bool done = false;
  bool notify = false;  // SendNotifyMessage: nobody waits
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT interval = 0;
  TIMERPROC proc = nullptr;
  Clock::time_point due;
};

// Everything here is guarded by the wait hub's lock, so that MsgWaitForMultipleObjects sees queue changes and
// kernel objects under one lock and never misses a wake-up.
struct MessageQueue {
  DWORD threadId = 0;
  bool alive = true;
  std::deque<MSG> posted;
  // A person's keys and mouse, taken after the posted messages. Keyboard input has no window until it is taken:
  // it goes to the window that has the focus then.
  std::deque<MSG> input;
  std::deque<std::shared_ptr<SentMessage>> sent;
  bool quit = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  std::vector<HWND> paint;  // windows that may need WM_PAINT, in the order they were invalidated
  DWORD changed = 0;        // QS_* bits of what arrived since the queue was last looked at
};

// The calling thread's queue, made on first use.
MessageQueue& CurrentQueue();
std::shared_ptr<MessageQueue> SharedCurrentQueue();
// The queue of a thread, or null when that thread has none. Call with the hub lock held.
std::shared_ptr<MessageQueue> QueueOfThread(DWORD threadId);

// Handles every message other threads sent to this one. Called with the hub lock held; releases it while a
// window procedure runs.
void DispatchIncomingSent(std::unique_lock<std::mutex>& hubLock, MessageQueue& queue);

// Queue changes from any thread; each takes the hub lock and wakes the waiters.
bool PostToThread(DWORD threadId, const MSG& msg);
bool PostInputToThread(DWORD threadId, const MSG& msg);
// The QS_* bit an input message wakes a thread for.
inline DWORD InputWakeBit(UINT message) {
  if (message == WM_MOUSEMOVE) return QS_MOUSEMOVE;
  return message >= WM_KEYFIRST && message <= WM_KEYLAST ? QS_KEY : QS_MOUSEBUTTON;
}
void RequestPaint(DWORD threadId, HWND window);
void ForgetWindow(DWORD threadId, HWND window);  // drops its posted messages, timers and paint requests

// Milliseconds since the layer started: message times and timer callbacks.
DWORD TickCount();

// A same-thread call of a window's procedure (the message is never queued).
LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Called when the thread that owns the windows ends: drops them without messages.
void DiscardThreadWindows(DWORD threadId);

}  // namespace platform::user

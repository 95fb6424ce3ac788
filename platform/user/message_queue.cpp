// message_queue.cpp - per-thread queues, their registry and the handling of messages sent across threads.
#include "user/message_queue.h"

#include <unistd.h>

#include <algorithm>
#include <unordered_map>

#include "kernel/kernel_object.h"
#include "user/window_manager.h"

namespace platform::user {
namespace {

using QueueTable = std::unordered_map<DWORD, std::shared_ptr<MessageQueue>>;

// Guarded by the hub lock.
QueueTable& Queues() {
  // The table is allocated once and never deleted, so a thread whose queue closes while the
  // process shuts down still finds it intact.
  static auto* queues = new QueueTable;
  return *queues;
}

// Ends a thread's queue: pending senders get 0, its windows go without messages.
void CloseQueue(const std::shared_ptr<MessageQueue>& queue) {
  // This runs before the hub lock is taken. The sent messages dropped below keep their default
  // result of 0, which is what their senders return.
  DiscardThreadWindows(queue->threadId);
  {
    std::lock_guard lock(WaitHub::Mutex());
    queue->alive = false;
    for (auto& sent : queue->sent) sent->done = true;
    queue->sent.clear();
    queue->posted.clear();
    queue->input.clear();
    queue->timers.clear();
    Queues().erase(queue->threadId);
  }
  WaitHub::NotifyAll();
}

// Ties the queue's life to its thread: as a thread_local, its destructor runs at thread end and
// closes the queue, if the thread ever made one.
struct QueueHolder {
  std::shared_ptr<MessageQueue> queue;
  ~QueueHolder() {
    if (queue) CloseQueue(queue);
  }
};

thread_local QueueHolder t_queue;

// The sent message being handled by this thread, for InSendMessage and ReplyMessage.
thread_local std::vector<std::shared_ptr<SentMessage>> t_receiving;

}  // namespace

// Only the owning thread creates its queue, so for other threads QueueOfThread finds nothing until
// then. The hub lock is taken on that first call, so a thread must not make its first call while
// holding it.
std::shared_ptr<MessageQueue> SharedCurrentQueue() {
  if (!t_queue.queue) {
    auto queue = std::make_shared<MessageQueue>();
    queue->threadId = CurrentThreadId();
    std::lock_guard lock(WaitHub::Mutex());
    Queues()[queue->threadId] = queue;
    t_queue.queue = std::move(queue);
  }
  return t_queue.queue;
}

MessageQueue& CurrentQueue() { return *SharedCurrentQueue(); }

std::shared_ptr<MessageQueue> QueueOfThread(DWORD threadId) {
  auto& queues = Queues();
  auto it = queues.find(threadId);
  return it == queues.end() ? nullptr : it->second;
}

// Each message is popped before the lock is released, so a nested call, made when the procedure
// itself sends across threads, goes on with the next one instead of repeating it. The queue is
// tested again after relocking because more may have arrived.
void DispatchIncomingSent(std::unique_lock<std::mutex>& hubLock, MessageQueue& queue) {
  while (!queue.sent.empty()) {
    auto sent = queue.sent.front();
    queue.sent.pop_front();
    sent->started = true;
    hubLock.unlock();
    t_receiving.push_back(sent);
    LRESULT result = CallProcedure(sent->hwnd, sent->message, sent->wParam, sent->lParam);
    t_receiving.pop_back();
    hubLock.lock();
    // ReplyMessage may already have answered. If the procedure calls ReplyMessage(5) and then
    // returns 9, the sender gets 5.
    if (!sent->done) {
      sent->result = result;
      sent->done = true;
    }
    WaitHub::NotifyAll();
  }
  queue.changed &= ~QS_SENDMESSAGE;
}

bool PostToThread(DWORD threadId, const MSG& msg) {
  {
    std::lock_guard lock(WaitHub::Mutex());
    auto queue = QueueOfThread(threadId);
    if (!queue || !queue->alive) return false;
    queue->posted.push_back(msg);
    queue->changed |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  }
  WaitHub::NotifyAll();
  return true;
}

bool PostInputToThread(DWORD threadId, const MSG& msg) {
  {
    std::lock_guard lock(WaitHub::Mutex());
    auto queue = QueueOfThread(threadId);
    if (!queue || !queue->alive) return false;
    queue->input.push_back(msg);
    queue->changed |= InputWakeBit(msg.message);
  }
  WaitHub::NotifyAll();
  return true;
}

void RequestPaint(DWORD threadId, HWND window) {
  {
    std::lock_guard lock(WaitHub::Mutex());
    auto queue = QueueOfThread(threadId);
    if (!queue) return;
    // A window is listed once however often it is invalidated, but the QS_PAINT bit is set again
    // on each request.
    if (std::find(queue->paint.begin(), queue->paint.end(), window) == queue->paint.end())
      queue->paint.push_back(window);
    queue->changed |= QS_PAINT;
  }
  WaitHub::NotifyAll();
}

void ForgetWindow(DWORD threadId, HWND window) {
  std::lock_guard lock(WaitHub::Mutex());
  auto queue = QueueOfThread(threadId);
  if (!queue) return;
  std::erase_if(queue->posted, [&](const MSG& m) { return m.hwnd == window; });
  // Queued keys carry a null window until they are taken, so they survive and go to whichever
  // window has the focus then.
  std::erase_if(queue->input, [&](const MSG& m) { return m.hwnd == window; });
  std::erase_if(queue->timers, [&](const Timer& t) { return t.hwnd == window; });
  std::erase(queue->paint, window);
  // Messages still waiting to be sent to it are answered with 0.
  for (auto& sent : queue->sent)
    if (sent->hwnd == window) sent->done = true;
  std::erase_if(queue->sent, [&](const auto& s) { return s->hwnd == window; });
}

DWORD TickCount() {
  // Starting one second in the past makes the first value about 1000 instead of 0. The DWORD wraps
  // after some 49.7 days, so compare times by subtraction.
  static const auto start = Clock::now() - std::chrono::seconds(1);
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

}  // namespace platform::user

using namespace platform::user;

WINBASEAPI BOOL WINAPI InSendMessage() { return t_receiving.empty() ? FALSE : TRUE; }

WINBASEAPI DWORD WINAPI InSendMessageEx(LPVOID) {
  if (t_receiving.empty()) return ISMEX_NOSEND;
  // The last entry is the innermost message when handling is nested. The reference stays valid
  // because only this thread changes its own vector.
  auto& sent = *t_receiving.back();
  std::lock_guard lock(platform::WaitHub::Mutex());
  return (sent.notify ? ISMEX_NOTIFY : ISMEX_SEND) | (sent.done ? ISMEX_REPLIED : 0);
}

// Frees the waiting sender before the procedure has returned. The first answer stands: a second
// call finds done set and returns FALSE.
WINBASEAPI BOOL WINAPI ReplyMessage(LRESULT result) {
  if (t_receiving.empty()) return FALSE;
  auto& sent = *t_receiving.back();
  {
    std::lock_guard lock(platform::WaitHub::Mutex());
    if (sent.done) return FALSE;
    sent.result = result;
    sent.done = true;
  }
  platform::WaitHub::NotifyAll();
  return TRUE;
}

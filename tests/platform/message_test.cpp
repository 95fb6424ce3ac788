// Messages: queues, filters, sending across threads, waits on handles and queues, timers.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Checks message queues, sends within and across threads, waits on handles and input, timers and
// character translation. Most tests talk to an echo window whose procedure gives answers that can
// be computed in advance, so a returned number proves which code ran. UiThread supplies such a
// window on a second thread with a choice of loops, one of which ignores its queue. A window
// belongs to the thread that created it, and its messages run there, which is what the thread id
// recorded by the procedure confirms.
constexpr UINT kDouble = WM_USER + 1;   // answers 2 * wParam
constexpr UINT kCallBack = WM_USER + 2; // sends kDouble back to the window in lParam
constexpr UINT kSlow = WM_USER + 3;     // takes wParam milliseconds

// Written by whichever thread runs the window procedure and read by the test thread, hence atomic.
std::atomic<DWORD> g_handledOn{0};

LRESULT CALLBACK EchoProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case kDouble:
      g_handledOn = platform::CurrentThreadId();
      return static_cast<LRESULT>(wp * 2);
    case kCallBack:
      // The nested send goes to another window while the original sender is still waiting. Adding
      // 1 marks the answer as having passed through here: 5 gives 5 * 2 + 1 = 11.
      return SendMessageW(reinterpret_cast<HWND>(lp), kDouble, wp, 0) + 1;
    case kSlow:
      std::this_thread::sleep_for(std::chrono::milliseconds(wp));
      return 1;
    default:
      return DefWindowProcW(w, m, wp, lp);
  }
}

// The class is registered once through a local static, whose initialization is thread-safe,
// because several threads call this. The window belongs to the calling thread.
HWND CreateEcho() {
  static bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = EchoProc;
    wc.lpszClassName = u"EchoWindow";
    RegisterClassW(&wc);
    return true;
  }();
  (void)registered;
  return CreateWindowExW(0, u"EchoWindow", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

void PumpAvailable() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// A thread with a window, dispatching in a MsgWaitForMultipleObjects loop until its stop event is set.
class UiThread {
 public:
  // MsgWait and GetMessage both serve the queue but need different stop signals; Busy waits on the
  // event alone, so messages sent to its window stay unanswered.
  enum class Loop { MsgWait, GetMessage, Busy };

  // The stop event is manual-reset, so once set it stays set for whichever wait looks at it next.
  explicit UiThread(Loop loop) : m_stop(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    std::promise<HWND> made;
    auto window = made.get_future();
    m_thread = std::thread([this, loop, &made] {
      HWND w = CreateEcho();
      // Stored before the promise is fulfilled, so ThreadId is valid as soon as the constructor
      // returns.
      m_threadId = platform::CurrentThreadId();
      made.set_value(w);
      if (loop == Loop::MsgWait) {
        // The result WAIT_OBJECT_0 means the stop event. Any other wake-up drains the whole queue,
        // because a message left behind after being seen would not wake the next wait.
        while (MsgWaitForMultipleObjects(1, &m_stop, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0)
          PumpAvailable();
      } else if (loop == Loop::GetMessage) {
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
      } else {
        WaitForSingleObject(m_stop, INFINITE);  // never looks at its queue
      }
      // A window can only be destroyed by its own thread, so this happens here and not in Stop.
      DestroyWindow(w);
    });
    // Blocks until the other thread has created its window.
    m_window = window.get();
  }

  ~UiThread() { Stop(); }

  // May be called more than once: after the first call the thread is no longer joinable, so the
  // destructor's call does nothing.
  void Stop() {
    if (!m_thread.joinable()) return;
    // The event ends the MsgWait and Busy loops, while the WM_QUIT below ends the GetMessage loop,
    // which never looks at the event.
    SetEvent(m_stop);
    PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
    // The thread may still be waiting on the event, so the handle is closed only after the join.
    m_thread.join();
    CloseHandle(m_stop);
  }

  HWND Window() const { return m_window; }
  DWORD ThreadId() const { return m_threadId; }

 private:
  HANDLE m_stop;
  HWND m_window = nullptr;
  std::atomic<DWORD> m_threadId{0};
  std::thread m_thread;
};

TEST(MessageQueue, PostedMessagesComeInOrderThroughFilters) {
  HWND w = CreateEcho();
  DWORD me = platform::CurrentThreadId();
  PostMessageW(w, WM_USER + 10, 1, 0);
  PostMessageW(w, WM_USER + 11, 2, 0);
  PostThreadMessageW(me, WM_USER + 12, 3, 0);
  // Quit is requested before anything has been read, yet it must arrive last, with 7 as its
  // wParam.
  PostQuitMessage(7);
  MSG m;
  // Equal bounds select a single message number, which takes the second message out from behind
  // the first.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 11, WM_USER + 11, PM_REMOVE));
  EXPECT_EQ(2u, m.wParam);
  ASSERT_TRUE(PeekMessageW(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_NOREMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_USER + 12), m.message) << "-1 selects thread messages";
  ASSERT_TRUE(PeekMessageW(&m, w, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_USER + 10), m.message);
  EXPECT_EQ(1, GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(static_cast<UINT>(WM_USER + 10), m.message) << "PM_NOREMOVE left it there";
  // With WM_USER + 10 and 11 gone, the thread message is next; it has no window, so hwnd is null.
  EXPECT_EQ(1, GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(nullptr, m.hwnd);
  EXPECT_EQ(0, GetMessageW(&m, nullptr, 0, 0)) << "WM_QUIT comes after the posted messages";
  EXPECT_EQ(7u, m.wParam);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  // GetMessageW has three outcomes: 1 for a message, 0 for WM_QUIT and -1 for an error such as an
  // invalid window. A loop that tests only for nonzero would keep running on the error.
  EXPECT_EQ(-1, GetMessageW(&m, reinterpret_cast<HWND>(0x1234), 0, 0));
  DestroyWindow(w);
}

TEST(MessageQueue, DestroyedWindowsLeaveNoMessagesBehind) {
  HWND w = CreateEcho();
  PostMessageW(w, WM_USER, 0, 0);
  SetTimer(w, 1, 10, nullptr);
  DestroyWindow(w);
  // Longer than the 10 ms timer period, so a timer that survived its window would be due by now.
  std::this_thread::sleep_for(20ms);
  MSG m;
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  SetLastError(0);
  EXPECT_FALSE(PostThreadMessageW(0x7fffffff, WM_USER, 0, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_THREAD_ID), GetLastError());
}

constexpr UINT kDestroySelf = WM_USER + 4;  // the window destroys itself and answers 1

// Multiplies by 3 where EchoProc multiplies by 2, so an argument of 3 gives 9 or 6 and shows which
// procedure ran. Everything else is passed on to EchoProc.
LRESULT CALLBACK TripleProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == kDouble) return static_cast<LRESULT>(wp * 3);
  // The answer has to reach the sender although the window no longer exists when the procedure
  // returns.
  if (m == kDestroySelf) return DestroyWindow(w) ? 1 : 0;
  return CallWindowProcW(EchoProc, w, m, wp, lp);
}

// Messages sent one after another to a window of this thread reach its procedure of the moment, and none reaches
// it once it is gone, however often it was sent to before; a control keeps finding its state meanwhile.
TEST(SameThread, SendsFollowTheProcedureAndTheEndOfTheWindow) {
  HWND w = CreateEcho();
  // The tree is a child of the echo window, so it is destroyed along with it. Its item count shows
  // whether the control still finds its own data.
  HWND tree = CreateWindowExW(0, WC_TREEVIEWW, u"", WS_CHILD, 0, 0, 100, 100, w, nullptr, nullptr, nullptr);
  ASSERT_TRUE(tree);
  TVINSERTSTRUCTW insert{};
  insert.hParent = TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = const_cast<LPWSTR>(u"line");
  ASSERT_TRUE(TreeView_InsertItem(tree, &insert));
  struct Step {
    const char* what;
    WNDPROC proc;  // set before the sends, when not null
    LRESULT doubled;
  };
  // A null procedure keeps the one set by the step before, so the third step checks that the
  // subclass persists. The last step puts the original back.
  const Step steps[] = {{"own procedure", nullptr, 6},
                        {"subclassed", TripleProc, 9},
                        {"subclassed, sent again", nullptr, 9},
                        {"procedure back", EchoProc, 6}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.proc) SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(step.proc));
    EXPECT_EQ(step.doubled, SendMessageW(w, kDouble, 3, 0));
    // The repeated send checks that a second message to the same window behaves like the first.
    EXPECT_EQ(step.doubled, SendMessageW(w, kDouble, 3, 0));
    EXPECT_EQ(1u, TreeView_GetCount(tree));
    // Another window of the thread comes and goes between two messages to the same ones.
    DestroyWindow(CreateEcho());
    EXPECT_EQ(1u, TreeView_GetCount(tree));
    EXPECT_EQ(step.doubled, SendMessageW(w, kDouble, 3, 0));
  }
  SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TripleProc));
  EXPECT_EQ(1, SendMessageW(w, kDestroySelf, 0, 0));
  // Both handles must be dead: the parent destroyed itself and took the tree with it. The last
  // error is reset for each, so the code seen comes from that send.
  for (HWND gone : {w, tree}) {
    SetLastError(0);
    EXPECT_EQ(0, SendMessageW(gone, kDouble, 3, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE), GetLastError());
    EXPECT_FALSE(IsWindow(gone));
  }
  // The count is obtained by sending a message, and a send to a window that is gone answers 0.
  EXPECT_EQ(0u, TreeView_GetCount(tree));
}

TEST(CrossThread, SendWaitsForTheOwningThread) {
  const UiThread::Loop loops[] = {UiThread::Loop::MsgWait, UiThread::Loop::GetMessage};
  for (auto loop : loops) {
    SCOPED_TRACE(static_cast<int>(loop));
    UiThread ui(loop);
    // Reset for each loop kind, so an id left by the previous round cannot satisfy the check.
    g_handledOn = 0;
    EXPECT_EQ(42, SendMessageW(ui.Window(), kDouble, 21, 0));
    EXPECT_EQ(ui.ThreadId(), g_handledOn.load()) << "the window's own thread runs its procedure";
    EXPECT_EQ(ui.ThreadId(), GetWindowThreadProcessId(ui.Window(), nullptr));
  }
}

TEST(CrossThread, SendersAnswerMessagesSentBackToThem) {
  UiThread ui(UiThread::Loop::MsgWait);
  HWND mine = CreateEcho();
  g_handledOn = 0;
  // The other thread's handler sends back to this thread, which is waiting in SendMessageW.
  EXPECT_EQ(11, SendMessageW(ui.Window(), kCallBack, 5, reinterpret_cast<LPARAM>(mine)));
  // The nested message ran on the test thread, although that thread was blocked in its own send.
  // If a waiting sender did not serve incoming sends, both threads would wait for each other.
  EXPECT_EQ(platform::CurrentThreadId(), g_handledOn.load());
  DestroyWindow(mine);
}

TEST(CrossThread, TimeoutsAndNotifications) {
  UiThread busy(UiThread::Loop::Busy);
  // The 99 is a marker: a send that times out must leave the answer untouched.
  DWORD_PTR answer = 99;
  auto start = std::chrono::steady_clock::now();
  SetLastError(0);
  EXPECT_EQ(0, SendMessageTimeoutW(busy.Window(), kDouble, 1, 0, SMTO_NORMAL, 50, &answer));
  EXPECT_EQ(static_cast<DWORD>(ERROR_TIMEOUT), GetLastError());
  // The bound is far above the 50 ms timeout to allow for a slow machine, while still catching a
  // send that waits without limit.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_EQ(99u, answer);
  EXPECT_TRUE(SendNotifyMessageW(busy.Window(), kDouble, 1, 0)) << "does not wait";

  UiThread ui(UiThread::Loop::MsgWait);
  EXPECT_NE(0, SendMessageTimeoutW(ui.Window(), kDouble, 4, 0, SMTO_NORMAL, 5000, &answer));
  EXPECT_EQ(8u, answer);
}

TEST(CrossThread, SendersAreReleasedWhenTheWindowGoes) {
  auto busy = std::make_unique<UiThread>(UiThread::Loop::Busy);
  std::atomic<bool> returned{false};
  // Starts at -1 so that the 0 given to a released sender can be told from a value that was never
  // written.
  LRESULT answer = -1;
  std::thread sender([&] {
    answer = SendMessageW(busy->Window(), kDouble, 5, 0);
    returned = true;
  });
  // Gives the sender time to get into its send before the window is taken away.
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(returned) << "the window's thread is not looking at its queue";
  // Stopping has to come before the join below: the sender is released only when the window goes,
  // so joining first would never return.
  busy->Stop();  // destroys the window without ever handling the message
  sender.join();
  EXPECT_EQ(0, answer);
}

TEST(CrossThread, WindowsGoWithTheirThread) {
  HWND left = nullptr;
  // The thread has ended once join returns, so its window must already be gone when the handle is
  // checked.
  std::thread([&] { left = CreateEcho(); }).join();  // ends without destroying its window
  ASSERT_NE(nullptr, left);
  EXPECT_FALSE(IsWindow(left));
  EXPECT_EQ(0, SendMessageW(left, kDouble, 1, 0));
}

TEST(MsgWait, WakesForHandlesAndNewInputOnly) {
  MSG left;  // what an earlier test left in this thread's queue is not this test's input
  while (PeekMessageW(&left, nullptr, 0, 0, PM_REMOVE)) {
  }
  // An auto-reset event: the wait that it satisfies also resets it, so later waits in this test
  // can only be ended by input or timeout.
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  EXPECT_EQ(WAIT_TIMEOUT, MsgWaitForMultipleObjects(1, &event, FALSE, 10, QS_ALLINPUT));
  SetEvent(event);
  EXPECT_EQ(WAIT_OBJECT_0, MsgWaitForMultipleObjects(1, &event, FALSE, 0, QS_ALLINPUT));

  DWORD me = platform::CurrentThreadId();
  std::thread poster([me] {
    std::this_thread::sleep_for(20ms);
    PostThreadMessageW(me, WM_USER, 0, 0);
  });
  // Input is reported as the index after the last handle, so with one handle it is WAIT_OBJECT_0 +
  // 1.
  EXPECT_EQ(WAIT_OBJECT_0 + 1, MsgWaitForMultipleObjects(1, &event, FALSE, 5000, QS_ALLINPUT));
  poster.join();
  MSG m;
  // Peeking without removal marks the message as seen but leaves it queued, which is the state
  // that the next two waits tell apart.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
  // The message was seen: only new input wakes a wait, unless input that is there already is asked for.
  EXPECT_EQ(WAIT_TIMEOUT, MsgWaitForMultipleObjects(1, &event, FALSE, 10, QS_ALLINPUT));
  EXPECT_EQ(WAIT_OBJECT_0 + 1, MsgWaitForMultipleObjectsEx(1, &event, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE));
  EXPECT_EQ(WAIT_TIMEOUT, MsgWaitForMultipleObjects(1, &event, FALSE, 10, QS_TIMER)) << "not the kind asked for";
  // Takes out the message that was left in the queue, so a later test on this thread does not meet
  // it.
  PumpAvailable();
  HANDLE bad = reinterpret_cast<HANDLE>(0x4444);
  EXPECT_EQ(WAIT_FAILED, MsgWaitForMultipleObjects(1, &bad, FALSE, 0, QS_ALLINPUT));
  CloseHandle(event);
}

TEST(MsgWait, SendMessagesAreAnsweredEvenWhenNotAskedFor) {
  std::atomic<bool> done{false};
  HWND w = CreateEcho();
  // The window belongs to the test thread, so this send can only be answered while that thread is
  // inside its wait below.
  std::thread sender([&] {
    EXPECT_EQ(6, SendMessageW(w, kDouble, 3, 0));
    done = true;
  });
  // This thread waits for timers only; a sender must not be stuck meanwhile.
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!done && std::chrono::steady_clock::now() < deadline) MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_TIMER);
  sender.join();
  EXPECT_TRUE(done);
  DestroyWindow(w);
}

// Needs no lock, because timer callbacks run on the thread that dispatches their WM_TIMER.
std::vector<UINT_PTR> g_callbackIds;
void CALLBACK TimerCallback(HWND, UINT message, UINT_PTR id, DWORD) {
  if (message == WM_TIMER) g_callbackIds.push_back(id);
}
void CALLBACK NeverRegistered(HWND, UINT, UINT_PTR, DWORD) { ADD_FAILURE() << "a forged WM_TIMER ran code"; }

TEST(Timers, WindowTimersRepeatUntilKilled) {
  HWND w = CreateEcho();
  EXPECT_EQ(7u, SetTimer(w, 7, 15, nullptr));
  int ticks = 0;
  MSG m;
  auto deadline = std::chrono::steady_clock::now() + 5s;
  // Ticks are counted as they are fetched and are not dispatched, since a timer without a callback
  // arrives as an ordinary message. The deadline keeps slow or missing ticks from looping forever
  // as long as messages still arrive.
  while (ticks < 3 && std::chrono::steady_clock::now() < deadline && GetMessageW(&m, nullptr, 0, 0) > 0) {
    if (m.message == WM_TIMER && m.hwnd == w && m.wParam == 7) ++ticks;
  }
  EXPECT_EQ(3, ticks);
  EXPECT_TRUE(KillTimer(w, 7));
  // The second call finds no timer with this id any more and reports that.
  EXPECT_FALSE(KillTimer(w, 7));
  // 60 ms covers four periods of 15 ms, so a timer that was still alive would have ended the wait.
  EXPECT_EQ(WAIT_TIMEOUT, MsgWaitForMultipleObjects(0, nullptr, FALSE, 60, QS_TIMER));
  EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  DestroyWindow(w);
}

TEST(Timers, CallbackTimersRunThroughDispatch) {
  g_callbackIds.clear();
  // Without a window the requested id is ignored and a new one is returned; that returned value is
  // needed to reset or kill the timer.
  UINT_PTR id = SetTimer(nullptr, 0, 10, TimerCallback);
  ASSERT_NE(0u, id);
  EXPECT_EQ(id, SetTimer(nullptr, id, 10, TimerCallback)) << "the same timer, reset";
  MSG m;
  while (g_callbackIds.size() < 2 && GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
  // Both ticks carry the same id, which shows that setting the timer again did not create a second
  // one.
  EXPECT_EQ((std::vector<UINT_PTR>{id, id}), g_callbackIds);
  EXPECT_TRUE(KillTimer(nullptr, id));

  // The lParam names a function that was never passed to SetTimer. Dispatch has to ignore it, and
  // the function reports a failure if it is called.
  MSG forged{nullptr, WM_TIMER, 1, reinterpret_cast<LPARAM>(NeverRegistered), 0, {}};
  DispatchMessageW(&forged);
}

TEST(Keyboard, TranslateMessagePostsCharacters) {
  HWND w = CreateEcho();
  BYTE keys[256] = {};
  SetKeyboardState(keys);
  struct Case {
    UINT vk;
    bool shift;
    WPARAM expected;
  };
  // The same virtual key gives 'a' or 'A' depending on shift, while Return and Backspace give the
  // control characters 13 and 8.
  const Case cases[] = {{'A', false, u'a'}, {'A', true, u'A'}, {'7', false, u'7'}, {VK_RETURN, false, u'\r'},
                        {VK_BACK, false, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vk);
    keys[VK_SHIFT] = c.shift ? 0x80 : 0;
    // TranslateMessage takes shift from the thread's keyboard state and not from the message, so
    // the state is set before each translation.
    SetKeyboardState(keys);
    MSG down{w, WM_KEYDOWN, c.vk, 1, 0, {}};
    EXPECT_TRUE(TranslateMessage(&down));
    MSG m;
    // The character is posted to the queue and not sent, so it can be fetched here without
    // dispatching the key message.
    ASSERT_TRUE(PeekMessageW(&m, w, WM_CHAR, WM_CHAR, PM_REMOVE));
    EXPECT_EQ(c.expected, m.wParam);
  }
  // Releases shift again, since the keyboard state lasts beyond this test.
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  DestroyWindow(w);
}

}  // namespace

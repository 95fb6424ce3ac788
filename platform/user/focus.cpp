// focus.cpp - keyboard focus, window activation, the foreground window and mouse capture.
#include <algorithm>

#include "user/window_internal.h"
#include "user/window_manager.h"
#include "win/error.h"

using namespace platform::user;

namespace {

// Each thread has its own focus, active window and capture, as each has its own input on Windows.
struct InputFocus {
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
};

thread_local InputFocus t_input;

// One handle for the whole process, unlike the per-thread t_input, so it is read and written only
// with Mutex() held.
HWND& Foreground() {
  static HWND foreground = nullptr;
  return foreground;
}

bool OwnedByThisThread(HWND window) {
  DWORD threadId = GetWindowThreadProcessId(window, nullptr);
  return threadId == platform::CurrentThreadId();
}

// Moves the focus and sends WM_KILLFOCUS then WM_SETFOCUS; a handler may move it again.
HWND ChangeFocus(HWND window) {
  HWND previous = t_input.focus;
  if (previous == window) return previous;
  // The new focus is stored before any message goes out, so a WM_KILLFOCUS handler that asks
  // GetFocus already sees the new window.
  t_input.focus = window;
  if (previous && IsWindow(previous)) {
    SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    // If the handler moved the focus elsewhere, that nested call has sent its own messages, and a
    // WM_SETFOCUS from here would announce a focus the window no longer has.
    if (t_input.focus != window) return previous;
  }
  if (window && IsWindow(window)) SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return previous;
}

// Collects the handles into a list of its own, so the callers can send messages whose handlers
// create or destroy windows while they walk it.
std::vector<HWND> ThreadTopLevels() {
  std::vector<HWND> result;
  for (HWND w : ChildrenOf(DesktopHandle()))
    if (OwnedByThisThread(w)) result.push_back(w);
  return result;
}

void NotifyApplication(bool active) {
  for (HWND w : ThreadTopLevels()) SendMessageW(w, WM_ACTIVATEAPP, active, 0);
}

bool Activatable(HWND window) {
  DWORD style = StyleOf(window);
  return IsWindow(window) && (style & WS_VISIBLE) && !(style & WS_DISABLED) && !(style & WS_CHILD);
}

}  // namespace

namespace platform::user {

HWND FocusWindow() { return t_input.focus; }
HWND ActiveWindow() { return t_input.active; }
HWND CaptureWindow() { return t_input.capture; }

// Clears the handle quietly, with no WM_KILLFOCUS or WM_CAPTURECHANGED. Only the calling thread's
// input state is reached, so this has to run on the thread that holds it; the foreground window is
// shared and needs the lock.
void ForgetInputState(HWND window) {
  if (t_input.focus == window) t_input.focus = nullptr;
  if (t_input.active == window) t_input.active = nullptr;
  if (t_input.capture == window) t_input.capture = nullptr;
  Lock lock(Mutex());
  if (Foreground() == window) Foreground() = nullptr;
}

// Returns true only if the window is still the active one after all handlers have run. A null
// window deactivates the thread. SetFocus passes takeFocus as false because it places the focus
// itself afterwards.
bool ActivateWindow(HWND window, bool byMouse, bool takeFocus) {
  HWND previous = t_input.active;
  if (window == previous) return true;
  if (window && (!IsWindow(window) || (StyleOf(window) & WS_DISABLED))) return false;
  t_input.active = window;
  if (previous && IsWindow(previous)) {
    SendMessageW(previous, WM_NCACTIVATE, FALSE, 0);
    SendMessageW(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(previous)),
                 reinterpret_cast<LPARAM>(window));
    // A handler of the window being left has activated something else; that choice stands and the
    // rest is dropped.
    if (t_input.active != window) return false;
  }
  {
    // The lock covers just the assignment: it must not be held across SendMessageW, whose handlers
    // may run for long or call back in.
    Lock lock(Mutex());
    Foreground() = window;
  }
  // WM_ACTIVATEAPP marks the step between no active window and some active window. Going from
  // window A to window B sends neither.
  if (!previous && window) NotifyApplication(true);
  if (previous && !window) NotifyApplication(false);
  if (window && IsWindow(window)) {
    {
      // The active window comes to the top of its siblings.
      Lock lock(Mutex());
      Window* w = FindQuiet(window);
      if (Window* parent = w ? FindQuiet(w->parent) : nullptr) {
        std::erase(parent->children, window);
        parent->children.insert(parent->children.begin(), window);
      }
    }
    SendMessageW(window, WM_NCACTIVATE, TRUE, 0);
    SendMessageW(window, WM_ACTIVATE, MAKEWPARAM(byMouse ? WA_CLICKACTIVE : WA_ACTIVE, IsIconic(window)),
                 reinterpret_cast<LPARAM>(previous));
  }
  // A focus already inside the window is kept, such as an edit control that a WM_ACTIVATE handler
  // chose. With a null window the focus is cleared.
  if (takeFocus && t_input.active == window) {
    HWND focus = t_input.focus;
    if (!window || !focus || TopLevelOf(focus) != window) ChangeFocus(window);
  }
  return t_input.active == window;
}

// Hands activation on when a window goes away: first to its owner, then to the first suitable
// top-level window of this thread that it doesn't own, and failing both to none.
void ActivateOtherWindow(HWND leaving) {
  HWND owner = GetWindow(leaving, GW_OWNER);
  if (owner && Activatable(owner)) {
    ActivateWindow(owner, false, true);
    return;
  }
  for (HWND w : ThreadTopLevels()) {
    if (w == leaving || GetWindow(w, GW_OWNER) == leaving || !Activatable(w)) continue;
    ActivateWindow(w, false, true);
    return;
  }
  ActivateWindow(nullptr, false, true);
}

}  // namespace platform::user

// A null result can mean failure or that nothing had the focus before.
WINBASEAPI HWND WINAPI SetFocus(HWND window) {
  HWND previous = t_input.focus;
  if (window) {
    if (!IsWindow(window)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    if (window == previous) return previous;
    if (!OwnedByThisThread(window)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    // Every window up to the top-level one must be enabled and not minimized.
    HWND top = window;
    // Climbs from child to parent until a window without WS_CHILD is reached. For a button in a
    // panel in a dialog it tests all three, so one disabled panel is enough to refuse the focus.
    for (;;) {
      DWORD style = StyleOf(top);
      if (style & (WS_MINIMIZE | WS_DISABLED)) return nullptr;
      if (!(style & WS_CHILD)) break;
      HWND parent = ParentOf(top);
      if (!parent) return nullptr;
      top = parent;
    }
    if (top != t_input.active) {
      if (!ActivateWindow(top, false, false)) return nullptr;
      // Activation sends messages, so by now the window may be destroyed or another one active.
      if (!IsWindow(window) || top != t_input.active) return nullptr;
    }
  }
  return ChangeFocus(window);
}

WINBASEAPI HWND WINAPI GetFocus() { return t_input.focus; }

WINBASEAPI HWND WINAPI SetActiveWindow(HWND window) {
  HWND previous = t_input.active;
  if (window) {
    if (!CheckWindow(window)) return nullptr;
    if (!OwnedByThisThread(window)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    window = TopLevelOf(window);
  }
  if (!ActivateWindow(window, false, true)) return nullptr;
  return previous;
}

WINBASEAPI HWND WINAPI GetActiveWindow() { return t_input.active; }

WINBASEAPI HWND WINAPI GetForegroundWindow() {
  Lock lock(Mutex());
  return Foreground();
}

WINBASEAPI BOOL WINAPI SetForegroundWindow(HWND window) {
  if (!CheckWindow(window)) return FALSE;
  // The input state of another thread can't be reached from here, so only the shared handle
  // changes and no activation messages are sent.
  if (!OwnedByThisThread(window)) {
    Lock lock(Mutex());
    Foreground() = TopLevelOf(window);
    return TRUE;
  }
  return ActivateWindow(TopLevelOf(window), false, true) ? TRUE : FALSE;
}

WINBASEAPI HWND WINAPI SetCapture(HWND window) {
  HWND previous = t_input.capture;
  if (window && !IsWindow(window)) return nullptr;
  // Stored before the old holder is told, so its handler sees the new capture. Capturing the same
  // window again sends nothing.
  t_input.capture = window;
  if (previous && previous != window && IsWindow(previous))
    SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
  return previous;
}

WINBASEAPI HWND WINAPI GetCapture() { return t_input.capture; }

WINBASEAPI BOOL WINAPI ReleaseCapture() {
  HWND previous = t_input.capture;
  t_input.capture = nullptr;
  if (previous && IsWindow(previous)) SendMessageW(previous, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

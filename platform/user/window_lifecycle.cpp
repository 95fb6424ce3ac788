// window_lifecycle.cpp - creating and destroying windows, with their messages in the order Windows sends them.
#include <algorithm>

#include "user/message_queue.h"
#include "user/metrics.h"
#include "user/window_internal.h"
#include "user/window_manager.h"
#include "win/error.h"

using namespace platform::user;

namespace {

// Creates and destroys windows, sending the messages of each stage between changes to the window
// tables. Creation links the window in first, then sends its size limits, WM_NCCREATE, WM_CREATE,
// size and move, and shows it last. Destruction hides the window, destroys what it owns, sends
// WM_DESTROY from the top down and finally WM_NCDESTROY from the bottom up, releasing each window
// after it. A window procedure can destroy its window during nearly any of these messages, so the
// code asks again whether it exists before going on.
struct Placement {
  HWND parent = nullptr;
  HWND owner = nullptr;
};

// Where a new window goes: children under their parent, top-level windows under the desktop owned by the
// top-level ancestor of the given parent.
bool PlaceWindow(DWORD style, HWND given, Placement* out) {
  // Message-only windows get no owner, and the child style is not considered for them.
  if (given == HWND_MESSAGE) {
    out->parent = MessageRootHandle();
    return true;
  }
  if (style & WS_CHILD) {
    if (!given) {
      SetLastError(ERROR_TLW_WITH_WSCHILD);
      return false;
    }
    if (!IsWindow(given)) return false;
    out->parent = given;
    return true;
  }
  out->parent = DesktopHandle();
  if (given) {
    if (!IsWindow(given)) return false;
    // Given a button inside a dialog, the owner becomes the dialog. A root window as the given
    // parent means no owner.
    out->owner = IsRoot(given) ? nullptr : TopLevelOf(given);
  }
  return true;
}

// Only overlapped windows get real defaults: position 64, 64 and three quarters of the screen, so
// a width of 1920 would give 1440. Popups and children get 0. Negative sizes become 0.
void DefaultGeometry(DWORD style, int* x, int* y, int* cx, int* cy) {
  bool overlapped = !(style & (WS_POPUP | WS_CHILD));
  if (*x == CW_USEDEFAULT) {
    *x = overlapped ? 64 : 0;
    // A default x also decides y, whatever the caller passed for it; a default width does the same
    // for the height.
    if (overlapped) *y = 64;
  }
  if (*y == CW_USEDEFAULT) *y = 0;
  if (*cx == CW_USEDEFAULT) {
    *cx = overlapped ? kScreenWidth * 3 / 4 : 0;
    *cy = overlapped ? kScreenHeight * 3 / 4 : 0;
  }
  if (*cy == CW_USEDEFAULT) *cy = 0;
  *cx = std::max(*cx, 0);
  *cy = std::max(*cy, 0);
}

// WM_PARENTNOTIFY goes up the chain of child windows until one opts out.
void NotifyParents(HWND window, UINT event) {
  // current climbs while the message keeps naming the original window. For a button in a panel in
  // a frame, the panel hears first, then the frame, and the climb ends there because the frame is
  // not a child.
  for (HWND current = window;;) {
    DWORD style = StyleOf(current);
    if (!(style & WS_CHILD) || (ExStyleOf(current) & WS_EX_NOPARENTNOTIFY)) return;
    HWND parent = ParentOf(current);
    if (!parent) return;
    auto id = static_cast<WORD>(GetWindowLongPtrW(window, GWLP_ID));
    SendMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(event, id), reinterpret_cast<LPARAM>(window));
    current = parent;
  }
}

// Call with Mutex() held. A parent that is already gone is simply skipped.
void Unlink(Window& w) {
  if (Window* parent = FindQuiet(w.parent)) std::erase(parent->children, w.handle);
}

// Drops the window from the tables and frees its resources; its children are gone already.
void ReleaseWindow(HWND window, DWORD threadId) {
  // Properties and menu are taken out under the lock and freed after it. The handle is removed
  // last, once the focus state and the thread have forgotten the window.
  std::vector<Property> properties;
  HMENU menu = nullptr;
  {
    Lock lock(Mutex());
    Window* w = FindQuiet(window);
    if (!w) return;
    w->destroyed = true;
    Unlink(*w);
    // Lets UnregisterClassW succeed once the last window is gone.
    if (w->windowClass) --w->windowClass->windows;
    properties = std::move(w->properties);
    // The id field holds the menu of a top-level window but the control number of a child, which
    // must not be freed as a menu.
    if (!w->IsChild() && w->id) menu = reinterpret_cast<HMENU>(w->id);
  }
  ReleaseProperties(properties);
  if (menu) DestroyMenuOfWindow(menu);
  ForgetInputState(window);
  ForgetWindow(threadId, window);
  RemoveWindow(window);
}

// WM_NCDESTROY for the children first, then for the window itself.
void FreeWindow(HWND window) {
  for (HWND child : ChildrenOf(window)) FreeWindow(child);
  DWORD threadId;
  {
    Lock lock(Mutex());
    Window* w = FindQuiet(window);
    if (!w) return;
    // Makes a DestroyWindow call from the WM_NCDESTROY handler return at once. The thread id is
    // saved now because the window may not be readable after the message.
    w->destroying = true;
    threadId = w->threadId;
  }
  SendMessageW(window, WM_NCDESTROY, 0, 0);
  ReleaseWindow(window, threadId);
}

// WM_DESTROY for the window, then for each child, parents before children.
void SendDestroyMessages(HWND window) {
  {
    Lock lock(Mutex());
    Window* w = FindQuiet(window);
    if (!w) return;
    // Children are marked only when their turn comes, so a parent's WM_DESTROY handler can still
    // destroy a child itself.
    w->destroying = true;
  }
  if (ActiveWindow() == window) ActivateOtherWindow(window);
  HWND focus = FocusWindow();
  // Focus is also cleared when it sits in a descendant, before any of them hears WM_DESTROY.
  if (focus && (focus == window || IsChild(window, focus))) SetFocus(nullptr);
  if (CaptureWindow() == window) ReleaseCapture();
  SendMessageW(window, WM_DESTROY, 0, 0);
  if (!IsWindow(window)) return;
  // Each child is checked again, as a sibling's handler may have destroyed it.
  for (HWND child : ChildrenOf(window))
    if (IsWindow(child)) SendDestroyMessages(child);
}

// Returns a separate list, so destroying the windows in it does not disturb the caller's loop.
std::vector<HWND> OwnedWindows(HWND owner) {
  Lock lock(Mutex());
  std::vector<HWND> owned;
  for (HWND root : {DesktopHandle(), MessageRootHandle()})
    if (Window* r = FindQuiet(root))
      for (HWND w : r->children)
        if (Window* window = FindQuiet(w); window && window->owner == owner) owned.push_back(w);
  return owned;
}

// A refused WM_CREATE goes through full destruction with WM_DESTROY; a refused WM_NCCREATE gets
// WM_NCDESTROY only.
HWND FailCreation(HWND window, bool sendDestroy) {
  if (sendDestroy)
    DestroyWindow(window);
  else
    FreeWindow(window);
  return nullptr;
}

}  // namespace

namespace platform::user {

// Releases the windows without sending them any destroy messages.
void DiscardThreadWindows(DWORD threadId) {
  for (HWND window : WindowsOfThread(threadId)) ReleaseWindow(window, threadId);
}

}  // namespace platform::user

WINBASEAPI HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                                       int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                       LPVOID param) {
  Placement place;
  // Parent and class are checked before anything is created, so these failures have nothing to
  // undo.
  if (!PlaceWindow(style, parent, &place)) return nullptr;
  auto windowClass = FindClass(className, instance);
  if (!windowClass) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  bool child = (style & WS_CHILD) != 0;
  if (!child && !(style & WS_POPUP)) style |= WS_CAPTION | WS_CLIPSIBLINGS;  // overlapped windows have a caption
  // WS_CAPTION is made of two bits, so the full mask is compared; WS_BORDER alone does not count.
  // This follows the line above so that overlapped windows are included.
  if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_THICKFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    exStyle |= WS_EX_WINDOWEDGE;
  DefaultGeometry(style, &x, &y, &width, &height);
  CurrentQueue();  // the thread must be able to receive messages for its window

  HWND hwnd;
  {
    Lock lock(Mutex());
    auto w = NewWindow();
    hwnd = w->handle;
    w->windowClass = windowClass;
    // Counted from here on; ReleaseWindow takes it back, on failed creation too.
    ++windowClass->windows;
    w->threadId = platform::CurrentThreadId();
    w->proc = windowClass->proc;
    w->style = style & ~WS_VISIBLE;  // shown only once creation is complete
    w->exStyle = exStyle;
    w->parent = place.parent;
    w->owner = place.owner;
    w->instance = instance;
    w->extra.assign(static_cast<size_t>(windowClass->windowExtra), 0);
    w->rect = {x, y, x + width, y + height};
    w->client = {0, 0, width, height};
    w->normalRect = w->rect;
    if (child) {
      w->id = reinterpret_cast<UINT_PTR>(menu);
    } else {
      // The class menu is loaded only for a top-level window that was given none.
      if (!menu && (windowClass->menuId || !windowClass->menuName.empty()))
        menu = LoadClassMenu(instance, windowClass->menuName, windowClass->menuId);
      w->id = reinterpret_cast<UINT_PTR>(menu);
    }
    // A new top-level window goes to the front of the list, ahead of its siblings.
    Window* p = Find(place.parent);
    if (child)
      p->children.push_back(hwnd);  // children keep their creation order, which is the tab order
    else
      p->children.insert(p->children.begin(), hwnd);
  }

  // The structure lists height before width and y before x. Its style still has WS_VISIBLE, though
  // the stored style does not yet.
  CREATESTRUCTW cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                   className, exStyle};
  if ((style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD))) {
    MINMAXINFO info = DefaultMinMaxInfo(hwnd);
    SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    if (!IsWindow(hwnd)) return nullptr;
    // The upper bound is raised to the minimum when it is smaller, since clamp requires ordered
    // bounds: a minimum of 120 and maximum of 100 give exactly 120.
    cs.cx = std::clamp<int>(cs.cx, info.ptMinTrackSize.x, std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
    cs.cy = std::clamp<int>(cs.cy, info.ptMinTrackSize.y, std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
    Lock lock(Mutex());
    Window* w = FindQuiet(hwnd);
    w->rect.right = w->rect.left + cs.cx;
    w->rect.bottom = w->rect.top + cs.cy;
    w->normalRect = w->rect;
  }
  if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    // An error set by the handler is kept; this one only fills in when there is none.
    if (!GetLastError()) SetLastError(ERROR_INVALID_PARAMETER);
    return IsWindow(hwnd) ? FailCreation(hwnd, false) : nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;
  RECT rect;
  {
    Lock lock(Mutex());
    Window* w = FindQuiet(hwnd);
    w->created = true;
    // Copied out so that RecalculateClient can run without the lock held here.
    rect = w->rect;
  }
  RecalculateClient(hwnd, false, nullptr, rect, RECT{});
  if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    return IsWindow(hwnd) ? FailCreation(hwnd, true) : nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;

  RECT client;
  POINT origin;
  {
    Lock lock(Mutex());
    Window* w = FindQuiet(hwnd);
    client = w->client;
    origin = {w->rect.left + w->client.left, w->rect.top + w->client.top};
  }
  // If both styles are set, maximized wins over minimized, here and in the show command below.
  WPARAM sizeKind = (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : (style & WS_MINIMIZE) ? SIZE_MINIMIZED : SIZE_RESTORED;
  SendMessageW(hwnd, WM_SIZE, sizeKind, MAKELPARAM(client.right - client.left, client.bottom - client.top));
  if (!IsWindow(hwnd)) return nullptr;
  SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  if (!IsWindow(hwnd)) return nullptr;
  NotifyParents(hwnd, WM_CREATE);
  if (!IsWindow(hwnd)) return nullptr;
  if (style & WS_VISIBLE) {
    int command = (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW;
    ShowWindow(hwnd, command);
  }
  return IsWindow(hwnd) ? hwnd : nullptr;
}

WINBASEAPI BOOL WINAPI DestroyWindow(HWND window) {
  bool child;
  {
    Lock lock(Mutex());
    Window* w = Find(window);
    if (!w) return FALSE;
    // Root windows and windows of other threads are refused.
    if (IsRoot(window) || w->threadId != platform::CurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // A procedure that destroys its window again while it is going changes nothing.
    if (w->destroying) return TRUE;
    // Set before the first message, so a nested call for the same window stops at the test above.
    w->destroying = true;
    child = w->IsChild();
  }
  // Parents hear of it while the window is still linked and readable.
  if (child) NotifyParents(window, WM_DESTROY);
  if (!IsWindow(window)) return TRUE;
  if (StyleOf(window) & WS_VISIBLE) {
    if (child)
      ShowWindow(window, SW_HIDE);
    else
      SetWindowPos(window, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  }
  if (!IsWindow(window)) return TRUE;
  if (!child) {
    for (HWND owned : OwnedWindows(window)) {
      bool sameThread = false;
      {
        Lock lock(Mutex());
        Window* o = FindQuiet(owned);
        // Destroying an earlier window in the list may have taken this one along.
        if (!o) continue;
        sameThread = o->threadId == platform::CurrentThreadId();
        if (!sameThread) o->owner = nullptr;  // another thread's window outlives its owner
      }
      if (sameThread) DestroyWindow(owned);
    }
  }
  // The whole tree hears WM_DESTROY before FreeWindow removes any handle, so handlers can still
  // reach child windows that have not been destroyed yet.
  SendDestroyMessages(window);
  if (!IsWindow(window)) return TRUE;
  FreeWindow(window);
  return TRUE;
}

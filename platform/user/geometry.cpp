// geometry.cpp - window rectangles, coordinate mapping, SetWindowPos, ShowWindow and deferred positioning.
#include <algorithm>
#include <unordered_map>

#include "user/metrics.h"
#include "user/window_internal.h"
#include "user/window_manager.h"
#include "win/error.h"

using namespace platform::user;

namespace {

// A nonzero id on a top-level window that isn't a child counts as a menu bar; the id of a child
// window does not.
bool HasMenuBar(const Window& w) { return !w.IsChild() && IsTopLevel(w) && w.id != 0; }

RECT Offset(RECT r, int dx, int dy) {
  OffsetRect(&r, dx, dy);
  return r;
}

// Moves a window within its parent's z-order.
void Reorder(Window& w, HWND insertAfter) {
  // Runs with Mutex() held by the caller, as it edits the parent's list of children, kept front to
  // back.
  Window* parent = FindQuiet(w.parent);
  if (!parent) return;
  auto& list = parent->children;
  // Taken out first, so the search below can't find the window itself and the insert position
  // stays valid. With A, B, C and C placed after A, the list becomes A, B and then A, C, B.
  std::erase(list, w.handle);
  if (insertAfter == HWND_BOTTOM) {
    list.push_back(w.handle);
    return;
  }
  auto after = std::find(list.begin(), list.end(), insertAfter);
  // The topmost values are treated like HWND_TOP, with no separate band for topmost windows. An
  // insertAfter that isn't a sibling also puts the window in front.
  if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST || after == list.end())
    list.insert(list.begin(), w.handle);
  else
    list.insert(after + 1, w.handle);
}

// Copies both rectangles under one lock so that they belong together. False means the window is
// gone, which callers check after sending messages.
bool ClientSizeOf(HWND window, RECT* client, RECT* rect) {
  Lock lock(Mutex());
  Window* w = FindQuiet(window);
  if (!w) return false;
  *client = w->client;
  *rect = w->rect;
  return true;
}

}  // namespace

namespace platform::user {

// Screen position of a window's client corner. A window's rect is relative to its parent's client
// area and its client rect to its own corner, so both are added at each level. A top-level window
// at 100 with a client offset of 8, holding a child at 20 with an offset of 2, gives 130 for the
// child. The root, or an unknown window, gives 0, 0.
POINT ClientOrigin(HWND window) {
  Lock lock(Mutex());
  POINT origin{0, 0};
  for (Window* w = FindQuiet(window); w && !IsRoot(w->handle); w = FindQuiet(w->parent)) {
    origin.x += w->rect.left + w->client.left;
    origin.y += w->rect.top + w->client.top;
  }
  return origin;
}

MINMAXINFO DefaultMinMaxInfo(HWND window) {
  DWORD style = StyleOf(window);
  RECT insets = NonClientInsets(style, ExStyleOf(window), false);
  MINMAXINFO info{};
  // A maximized window is larger than the screen by its frame and starts at a negative position,
  // so the frame falls outside. With 8 pixels on the left and right, it is 16 wider than the
  // screen and starts at x = -8.
  info.ptMaxSize = {kScreenWidth + insets.left + insets.right, kScreenHeight + insets.top + insets.bottom};
  info.ptMaxPosition = {-insets.left, -insets.top};
  info.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  info.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK) + insets.left + insets.right,
                         GetSystemMetrics(SM_CYMAXTRACK) + insets.top + insets.bottom};
  return info;
}

// Lets the window itself decide its client area through WM_NCCALCSIZE. The message carries the
// window rectangle in parent coordinates, and the handler turns it into the client rectangle in
// place. No lock is held while it runs, so the window is looked up again afterwards.
void RecalculateClient(HWND window, bool sizing, WINDOWPOS* pos, const RECT& oldRect, const RECT& oldClient) {
  RECT rect, client;
  if (!ClientSizeOf(window, &client, &rect)) return;
  RECT result;
  if (!sizing) {
    result = rect;
    SendMessageW(window, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&result));
  } else {
    NCCALCSIZE_PARAMS params{};
    params.rgrc[0] = rect;
    params.rgrc[1] = oldRect;
    // The stored client rectangle is relative to the window's corner, while the message wants all
    // three rectangles in the same parent coordinates.
    params.rgrc[2] = Offset(oldClient, oldRect.left, oldRect.top);
    params.lppos = pos;
    SendMessageW(window, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
    result = params.rgrc[0];
  }
  Lock lock(Mutex());
  Window* w = FindQuiet(window);
  if (!w) return;
  int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  // Back to window-relative coordinates, then forced inside the window whatever the handler
  // answered. In a window 100 wide, a left of 120 and a right of 90 both become 100, an empty
  // client area rather than a negative one. std::clamp needs its low bound not above the high one,
  // so the window's width and height must not be negative.
  RECT c = Offset(result, -w->rect.left, -w->rect.top);
  c.left = std::clamp<LONG>(c.left, 0, width);
  c.top = std::clamp<LONG>(c.top, 0, height);
  c.right = std::clamp<LONG>(c.right, c.left, width);
  c.bottom = std::clamp<LONG>(c.bottom, c.top, height);
  w->client = c;
}

}  // namespace platform::user

// Non-client area of the default window procedure.
LRESULT platform::user::DefaultNcCalcSize(HWND window, WPARAM, LPARAM lParam) {
  RECT insets;
  {
    Lock lock(Mutex());
    Window* w = FindQuiet(window);
    if (!w) return 0;
    insets = NonClientInsets(w->style, w->exStyle, HasMenuBar(*w));
  }
  // Serves both forms of the message: NCCALCSIZE_PARAMS begins with rgrc[0], so lParam points at
  // the window rectangle either way.
  auto* r = reinterpret_cast<RECT*>(lParam);
  if (!r) return 0;
  r->left += insets.left;
  r->top += insets.top;
  // A window smaller than its frame gets an empty client area. With a width of 10 and insets of 8
  // on both sides, left becomes 8 and right is held at 8 instead of 2.
  r->right = std::max(r->left, r->right - insets.right);
  r->bottom = std::max(r->top, r->bottom - insets.bottom);
  return 0;
}

WINBASEAPI BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
  Lock lock(Mutex());
  Window* w = Find(window);
  if (!w || !rect) return FALSE;
  // A top-level rect is already in screen coordinates; a child's is relative to the parent's
  // client area and has to be shifted. ClientOrigin takes Mutex() again while it is held here, so
  // that lock has to allow re-entry by its owner.
  POINT origin = IsRoot(w->parent) || IsRoot(window) ? POINT{0, 0} : ClientOrigin(w->parent);
  *rect = Offset(w->rect, origin.x, origin.y);
  return TRUE;
}

WINBASEAPI BOOL WINAPI GetClientRect(HWND window, LPRECT rect) {
  Lock lock(Mutex());
  Window* w = Find(window);
  if (!w || !rect) return FALSE;
  *rect = {0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  return TRUE;
}

// A null handle stands for the screen. Going from a client origin of 130, 50 to one of 100, 20
// adds 30 to both coordinates. The shift is returned with x in the low word and y in the high
// word, even when points is null.
WINBASEAPI int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  if ((from && !CheckWindow(from)) || (to && !CheckWindow(to))) return 0;
  POINT a = from ? ClientOrigin(from) : POINT{0, 0};
  POINT b = to ? ClientOrigin(to) : POINT{0, 0};
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // A result of 0 is also a valid shift, so the last error is cleared to let callers tell it from
  // a failure.
  SetLastError(ERROR_SUCCESS);
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

WINBASEAPI BOOL WINAPI ScreenToClient(HWND window, LPPOINT point) {
  if (!CheckWindow(window) || !point) return FALSE;
  MapWindowPoints(nullptr, window, point, 1);
  return TRUE;
}

WINBASEAPI BOOL WINAPI ClientToScreen(HWND window, LPPOINT point) {
  if (!CheckWindow(window) || !point) return FALSE;
  MapWindowPoints(window, nullptr, point, 1);
  return TRUE;
}

// The reverse of DefaultNcCalcSize: it grows a wanted client rectangle into the window rectangle
// that holds it.
WINBASEAPI BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  // A window that is neither popup nor child is an overlapped one, which has a caption even if the
  // style doesn't say so.
  if (!(style & (WS_POPUP | WS_CHILD))) style |= WS_CAPTION;
  // Scroll bars are left out of the result, so a caller who wants them has to add their size.
  RECT insets = NonClientInsets(style & ~(WS_VSCROLL | WS_HSCROLL), exStyle, menu != FALSE);
  rect->left -= insets.left;
  rect->top -= insets.top;
  rect->right += insets.right;
  rect->bottom += insets.bottom;
  return TRUE;
}

WINBASEAPI BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
  return AdjustWindowRectEx(rect, style, menu, 0);
}

// Applies a move in a fixed order: ask the window, store the rectangle and z-order, recompute the
// client area, change visibility, activate, then report. Messages go out between the locked parts,
// so each later step has to allow for the window having changed or gone.
WINBASEAPI BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  RECT oldRect, oldClient;
  bool visible, topLevel;
  {
    Lock lock(Mutex());
    Window* w = Find(window);
    if (!w) return FALSE;
    if (IsRoot(window)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    oldRect = w->rect;
    oldClient = w->client;
    visible = (w->style & WS_VISIBLE) != 0;
    topLevel = IsTopLevel(*w);
  }
  // The parts that stay are filled in from the present rectangle, so WM_WINDOWPOSCHANGING carries
  // a complete position whatever the flags.
  if (flags & SWP_NOMOVE) {
    x = oldRect.left;
    y = oldRect.top;
  }
  if (flags & SWP_NOSIZE) {
    cx = oldRect.right - oldRect.left;
    cy = oldRect.bottom - oldRect.top;
  }
  // Showing a visible window or hiding a hidden one is no change, so the flag is dropped and the
  // branches further down don't invalidate or pass on activation for it.
  if ((flags & SWP_SHOWWINDOW) && visible) flags &= ~SWP_SHOWWINDOW;
  if ((flags & SWP_HIDEWINDOW) && !visible) flags &= ~SWP_HIDEWINDOW;
  if (!topLevel) flags |= SWP_NOACTIVATE;
  WINDOWPOS pos{window, insertAfter, x, y, std::max(cx, 0), std::max(cy, 0), flags};
  if (!(flags & SWP_NOSENDCHANGING)) {
    // The handler may rewrite the position and the flags, so from here on the values in pos count
    // and not the arguments.
    SendMessageW(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    if (!IsWindow(window)) return FALSE;
  }
  // Sizes are held at zero or more once again, since the handler may have put a negative one in.
  RECT newRect{pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
  bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
  bool sized = (newRect.right - newRect.left) != (oldRect.right - oldRect.left) ||
               (newRect.bottom - newRect.top) != (oldRect.bottom - oldRect.top);
  UINT classStyle = 0;
  {
    Lock lock(Mutex());
    Window* w = FindQuiet(window);
    if (!w) return FALSE;
    w->rect = newRect;
    // The normal rectangle is what a restore goes back to, so it is left alone while the window is
    // minimized or maximized. ShowWindow depends on this and sets the new state before it calls
    // here.
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalRect = newRect;
    if (!(pos.flags & SWP_NOZORDER)) Reorder(*w, pos.hwndInsertAfter);
    classStyle = w->windowClass ? w->windowClass->style : 0;
  }
  if (sized || moved || (pos.flags & SWP_FRAMECHANGED)) RecalculateClient(window, true, &pos, oldRect, oldClient);
  RECT newClient, rect;
  if (!ClientSizeOf(window, &newClient, &rect)) return FALSE;
  // These flags tell the WM_WINDOWPOSCHANGED handler what did not change; here, that the client
  // area kept its size.
  if (EqualRect(&newClient, &oldClient) || (newClient.right - newClient.left == oldClient.right - oldClient.left &&
                                             newClient.bottom - newClient.top == oldClient.bottom - oldClient.top))
    pos.flags |= SWP_NOCLIENTSIZE;
  // Compared in parent coordinates, so a frame change can cancel out a move. A window at 10 with a
  // client offset of 8, moved to 18 with an offset of 0, has its client corner at 18 both times.
  if (newClient.left + rect.left == oldClient.left + oldRect.left &&
      newClient.top + rect.top == oldClient.top + oldRect.top)
    pos.flags |= SWP_NOCLIENTMOVE;

  if (pos.flags & SWP_SHOWWINDOW) {
    ChangeStyle(window, WS_VISIBLE, 0);
    if (!(pos.flags & SWP_NOREDRAW)) InvalidateTree(window);
  } else if (pos.flags & SWP_HIDEWINDOW) {
    ChangeStyle(window, 0, WS_VISIBLE);
    // The window is already marked hidden here, so it can't be picked again as the next one to
    // activate.
    if (ActiveWindow() == window) ActivateOtherWindow(window);
  } else if (sized && (classStyle & (CS_HREDRAW | CS_VREDRAW)) && !(pos.flags & SWP_NOREDRAW)) {
    InvalidateRect(window, nullptr, TRUE);
  }
  // The style is read afresh because the branches above may just have shown or hidden the window.
  if (!(pos.flags & SWP_NOACTIVATE) && topLevel && (StyleOf(window) & WS_VISIBLE) &&
      !(StyleOf(window) & WS_DISABLED) && ActiveWindow() != window) {
    ActivateWindow(window, false, true);
    // The position was applied before the window was destroyed by an activation handler, so this
    // still counts as success.
    if (!IsWindow(window)) return TRUE;
  }
  SendMessageW(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return TRUE;
}

WINBASEAPI BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(window, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

WINBASEAPI BOOL WINAPI BringWindowToTop(HWND window) {
  return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Turns the command into flags, a target rectangle and a minimize or maximize state, and leaves
// the work to SetWindowPos. The result is whether the window was visible before, not whether the
// call worked.
WINBASEAPI BOOL WINAPI ShowWindow(HWND window, int command) {
  DWORD style;
  RECT normal;
  bool child;
  {
    Lock lock(Mutex());
    Window* w = Find(window);
    if (!w) return FALSE;
    style = w->style;
    normal = w->normalRect;
    child = w->IsChild() || !IsTopLevel(*w);
  }
  bool wasVisible = (style & WS_VISIBLE) != 0;
  UINT flags = SWP_NOSIZE | SWP_NOMOVE;
  bool show = true;
  DWORD state = style & (WS_MINIMIZE | WS_MAXIMIZE);
  // The target matters only when the size and move flags are cleared; otherwise SetWindowPos puts
  // the present rectangle in its place.
  RECT target = normal;
  switch (command) {
    case SW_HIDE:
      if (!wasVisible) return FALSE;
      show = false;
      flags |= SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER;
      break;
    case SW_SHOWMINNOACTIVE:
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_FORCEMINIMIZE:
      // Assigning the flags anew drops SWP_NOSIZE and SWP_NOMOVE. The window is parked as a 160 by
      // 28 rectangle at -32000, -32000, far off the screen, and its normal rectangle stays as it
      // was.
      state = WS_MINIMIZE;
      flags = SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOACTIVATE;
      target = {-32000, -32000, -32000 + 160, -32000 + 28};
      break;
    case SW_SHOWMAXIMIZED: {
      state = WS_MAXIMIZE;
      flags = SWP_SHOWWINDOW | SWP_FRAMECHANGED;
      MINMAXINFO info = DefaultMinMaxInfo(window);
      target = {info.ptMaxPosition.x, info.ptMaxPosition.y, info.ptMaxPosition.x + info.ptMaxSize.x,
                info.ptMaxPosition.y + info.ptMaxSize.y};
      break;
    }
    case SW_SHOWNA:
      flags |= SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER;
      break;
    case SW_SHOWNOACTIVATE:
      flags |= SWP_SHOWWINDOW | SWP_NOACTIVATE;
      // Without a state to undo, the window is just shown. Otherwise it is restored below, where
      // the SWP_NOACTIVATE bit is carried over into the new flags.
      if (!state) break;
      [[fallthrough]];
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
    case SW_RESTORE:
      if (state) {
        state = 0;
        flags = SWP_SHOWWINDOW | SWP_FRAMECHANGED | (flags & SWP_NOACTIVATE);
      } else {
        flags |= SWP_SHOWWINDOW;
      }
      break;
    case SW_SHOW:
      flags |= SWP_SHOWWINDOW;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  if (child) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
  // Sent only when visibility really changes, and before it does, so the handler still sees the
  // old state.
  if (show != wasVisible) {
    SendMessageW(window, WM_SHOWWINDOW, show, 0);
    if (!IsWindow(window)) return wasVisible;
  }
  // The style has to change before SetWindowPos runs, since that decides there whether the
  // rectangle is kept as the normal one. Clearing the two flags lets the target rectangle take
  // effect.
  if (state != (style & (WS_MINIMIZE | WS_MAXIMIZE))) {
    ChangeStyle(window, state, (WS_MINIMIZE | WS_MAXIMIZE) & ~state);
    flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
    flags |= SWP_STATECHANGED;
  }
  SetWindowPos(window, HWND_TOP, target.left, target.top, target.right - target.left, target.bottom - target.top,
               flags);
  if (!show && IsWindow(window)) {
    // A hidden window cannot keep the focus: it goes back to the parent.
    HWND focus = FocusWindow();
    if (focus && (focus == window || IsChild(window, focus))) SetFocus(child ? ParentOf(window) : nullptr);
  }
  return wasVisible;
}

WINBASEAPI BOOL WINAPI GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
  Lock lock(Mutex());
  Window* w = Find(window);
  if (!w || !placement) return FALSE;
  placement->flags = 0;
  placement->showCmd = (w->style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                       : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                       : (w->style & WS_VISIBLE)  ? SW_SHOWNORMAL
                                                  : SW_HIDE;
  placement->ptMinPosition = {-1, -1};
  placement->ptMaxPosition = {-1, -1};
  // Always the restored rectangle, even for a minimized or maximized window, so saving and setting
  // a placement later keeps the size to return to.
  placement->rcNormalPosition = w->normalRect;
  return TRUE;
}

WINBASEAPI BOOL WINAPI SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement) {
  if (!placement || !CheckWindow(window)) return FALSE;
  const RECT& r = placement->rcNormalPosition;
  {
    Lock lock(Mutex());
    Find(window)->normalRect = r;
  }
  // A minimized or maximized window isn't moved now. The rectangle stored above is what ShowWindow
  // uses if the command restores it.
  if (!(StyleOf(window) & (WS_MINIMIZE | WS_MAXIMIZE)))
    SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(window, static_cast<int>(placement->showCmd));
  return TRUE;
}

WINBASEAPI HWND WINAPI ChildWindowFromPoint(HWND parent, POINT point) {
  if (!CheckWindow(parent)) return nullptr;
  RECT client;
  GetClientRect(parent, &client);
  if (!PtInRect(&client, point)) return nullptr;
  Lock lock(Mutex());
  // Children are kept front to back, so the first hit is the topmost one. Their rectangles are in
  // the parent's client coordinates, like the point. Disabled children are returned as well,
  // hidden ones are not.
  for (HWND child : Find(parent)->children) {
    Window* c = FindQuiet(child);
    if (c && (c->style & WS_VISIBLE) && PtInRect(&c->rect, point)) return child;
  }
  return parent;
}

WINBASEAPI HWND WINAPI WindowFromPoint(POINT point) {
  HWND found = nullptr;
  for (HWND top : platform::user::ChildrenOf(DesktopHandle())) {
    RECT r;
    if ((StyleOf(top) & WS_VISIBLE) && GetWindowRect(top, &r) && PtInRect(&r, point)) {
      found = top;
      break;
    }
  }
  // Goes down one level at a time, mapping the screen point into each window's client area. It
  // stops above a disabled child, so the parent gets the point.
  while (found) {
    POINT local = point;
    ScreenToClient(found, &local);
    HWND child = ChildWindowFromPoint(found, local);
    if (!child || child == found || (StyleOf(child) & WS_DISABLED)) break;
    found = child;
  }
  return found;
}

// Deferred positioning: the moves are collected and made together.
namespace {

// The open sets by handle value, guarded by Mutex(). Values start above zero, so a set can't be
// mistaken for the null that means failure.
struct DeferTable {
  std::unordered_map<uintptr_t, std::vector<WINDOWPOS>> sets;
  uintptr_t next = 0x40010;
};

// Never deleted, so it can still be used by code that runs while the process shuts down.
DeferTable& Defers() {
  static auto* table = new DeferTable;
  return *table;
}

}  // namespace

WINBASEAPI HDWP WINAPI BeginDeferWindowPos(int count) {
  if (count < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Lock lock(Mutex());
  auto& table = Defers();
  uintptr_t value = table.next;
  table.next += 4;
  // The count only reserves room; a set may take more windows than announced.
  table.sets[value].reserve(static_cast<size_t>(count));
  return reinterpret_cast<HDWP>(value);
}

WINBASEAPI HDWP WINAPI DeferWindowPos(HDWP positions, HWND window, HWND insertAfter, int x, int y, int cx, int cy,
                                      UINT flags) {
  Lock lock(Mutex());
  auto& table = Defers();
  auto it = table.sets.find(reinterpret_cast<uintptr_t>(positions));
  if (it == table.sets.end()) {
    SetLastError(ERROR_INVALID_DWP_HANDLE);
    return nullptr;
  }
  if (!Find(window)) {
    table.sets.erase(it);  // as on Windows, a failed call frees the whole set
    return nullptr;
  }
  WINDOWPOS pos{window, insertAfter, x, y, cx, cy, flags};
  // Each window appears once in a set. A second move for it replaces the first but keeps its place
  // in the order.
  auto existing = std::find_if(it->second.begin(), it->second.end(), [&](auto& p) { return p.hwnd == window; });
  if (existing == it->second.end())
    it->second.push_back(pos);
  else
    *existing = pos;
  return positions;
}

WINBASEAPI BOOL WINAPI EndDeferWindowPos(HDWP positions) {
  std::vector<WINDOWPOS> set;
  {
    Lock lock(Mutex());
    auto& table = Defers();
    auto it = table.sets.find(reinterpret_cast<uintptr_t>(positions));
    if (it == table.sets.end()) {
      SetLastError(ERROR_INVALID_DWP_HANDLE);
      return FALSE;
    }
    // The set leaves the table before anything moves, so the handle is spent even if a move fails,
    // and the lock is free while SetWindowPos sends its messages.
    set = std::move(it->second);
    table.sets.erase(it);
  }
  BOOL all = TRUE;
  // Windows destroyed since they were added are skipped and don't count as failures. One failed
  // move doesn't stop the others.
  for (auto& p : set)
    if (IsWindow(p.hwnd) && !SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags)) all = FALSE;
  return all;
}

// Rectangle arithmetic.
WINBASEAPI BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = {left, top, right, bottom};
  return TRUE;
}

WINBASEAPI BOOL WINAPI SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

WINBASEAPI BOOL WINAPI CopyRect(LPRECT dst, const RECT* src) {
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}

// Null and inside-out rectangles count as empty too.
WINBASEAPI BOOL WINAPI IsRectEmpty(const RECT* rect) {
  return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

WINBASEAPI BOOL WINAPI EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

// The right and bottom edges are outside: from 0 to 10, 0 is in and 10 is not, so adjoining
// rectangles never both claim a point.
WINBASEAPI BOOL WINAPI PtInRect(const RECT* rect, POINT point) {
  return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

WINBASEAPI BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return TRUE;
}

// Negative amounts shrink the rectangle and may turn it inside out, which IsRectEmpty reports as
// empty.
WINBASEAPI BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left -= dx;
  rect->right += dx;
  rect->top -= dy;
  rect->bottom += dy;
  return TRUE;
}

WINBASEAPI BOOL WINAPI IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // Worked out in a local first, so dst may be one of the inputs. From 0 to 10 and 5 to 20 leave 5
  // to 10; 0 to 10 and 10 to 20 only touch and count as empty.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *dst = {};
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

WINBASEAPI BOOL WINAPI UnionRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // An empty rectangle adds nothing, wherever it lies; otherwise an empty one at 0, 0 would
  // stretch the result to the origin.
  if (IsRectEmpty(a)) {
    *dst = IsRectEmpty(b) ? RECT{} : *b;
  } else if (IsRectEmpty(b)) {
    *dst = *a;
  } else {
    *dst = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
            std::max(a->bottom, b->bottom)};
  }
  return !IsRectEmpty(dst);
}

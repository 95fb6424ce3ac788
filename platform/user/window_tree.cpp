// window_tree.cpp - parents, owners, children, z-order, enumeration and the state bits of windows.
#include <unistd.h>

#include <algorithm>

#include "user/window_internal.h"
#include "user/window_manager.h"
#include "win/error.h"
#include "win/text.h"

using namespace platform::user;

namespace platform::user {

// Answers how windows relate through two separate links, parent with its z-ordered children and
// owner, and changes parents and the enabled state. Queries hold the recursive table lock for
// their whole walk, so they can call helpers that lock again. Enumeration works on copied handle
// lists and calls back outside its own locks, checking each handle again because an earlier
// callback may have destroyed the window. Messages and repainting likewise wait until the locked
// block has ended.
std::vector<HWND> Descendants(HWND window) {
  std::vector<HWND> result;
  for (HWND child : ChildrenOf(window)) {
    // Each child comes before its own descendants: children A and B, with A1 inside A, give A, A1,
    // B.
    result.push_back(child);
    auto below = Descendants(child);
    result.insert(result.end(), below.begin(), below.end());
  }
  return result;
}

}  // namespace platform::user

namespace {

bool Matches(HWND window, LPCWSTR className, LPCWSTR windowName) {
  Lock lock(Mutex());
  Window* w = FindQuiet(window);
  if (!w) return false;
  if (className) {
    // A class name may be an atom packed into the pointer; it must be compared as a number and
    // never read as a string.
    if (IS_INTRESOURCE(className)) {
      if (w->windowClass->atom != static_cast<ATOM>(reinterpret_cast<uintptr_t>(className))) return false;
    } else if (!text::EqualNoCase(w->windowClass->name, className)) {
      return false;
    }
  }
  // Unlike the class name, the title must match exactly, case included. Text still waiting to be
  // made is made here.
  return !windowName || CurrentText(*w) == windowName;
}

}  // namespace

WINBASEAPI BOOL WINAPI IsWindow(HWND window) {
  Lock lock(Mutex());
  return FindQuiet(window) ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI IsChild(HWND parent, HWND window) {
  Lock lock(Mutex());
  Window* w = FindQuiet(window);
  // The climb goes on only through true child windows, so a top-level window is not a child of the
  // desktop, and a popup ends the search.
  while (w && w->IsChild()) {
    if (w->parent == parent) return TRUE;
    w = FindQuiet(w->parent);
  }
  return FALSE;
}

WINBASEAPI HWND WINAPI GetParent(HWND window) {
  Lock lock(Mutex());
  Window* w = Find(window);
  if (!w) return nullptr;
  // WS_CHILD is tested first, so a window with both bits reports its parent, not its owner. A
  // plain overlapped window reports null even when it has an owner.
  if (w->style & WS_CHILD) return IsRoot(w->parent) ? nullptr : w->parent;
  if (w->style & WS_POPUP) return w->owner;
  return nullptr;
}

WINBASEAPI HWND WINAPI GetAncestor(HWND window, UINT flags) {
  Lock lock(Mutex());
  Window* w = Find(window);
  if (!w || IsRoot(window)) return nullptr;
  switch (flags) {
    case GA_PARENT:
      // Unlike GetParent, this returns the desktop for a top-level window.
      return w->parent;
    case GA_ROOT:
      return TopLevelOf(window);
    case GA_ROOTOWNER: {
      HWND root = TopLevelOf(window);
      // Climbs from owner to owner: a message box owned by a dialog that a frame owns gives the
      // frame.
      for (Window* r = FindQuiet(root); r && r->owner; r = FindQuiet(r->owner)) root = r->owner;
      return root;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

WINBASEAPI HWND WINAPI SetParent(HWND window, HWND newParent) {
  // Null stands for the desktop, and HWND_MESSAGE is a marker rather than a table handle, so both
  // are replaced before the look-up.
  HWND target = newParent ? newParent : DesktopHandle();
  if (newParent == HWND_MESSAGE) target = MessageRootHandle();
  bool wasVisible;
  HWND old;
  {
    Lock lock(Mutex());
    Window* w = Find(window);
    if (!w || !Find(target)) return nullptr;
    // A window placed under itself or its own child would close a loop in the parent chain, and
    // walks such as TopLevelOf would not end.
    if (IsRoot(window) || target == window || IsChild(window, target)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    old = w->parent;
    if (Window* p = FindQuiet(old)) std::erase(p->children, window);
    Window* p = FindQuiet(target);
    // The window goes in at the top of the z-order. Naming its present parent again therefore just
    // raises it above its siblings.
    p->children.insert(p->children.begin(), window);
    w->parent = target;
    // Inside another window the parent link takes over, so the owner is dropped; under a root it
    // is kept.
    if (!IsRoot(target)) w->owner = nullptr;
    wasVisible = (w->style & WS_VISIBLE) != 0;
  }
  if (wasVisible) InvalidateTree(window);
  return old;
}

WINBASEAPI HWND WINAPI GetWindow(HWND window, UINT relation) {
  Lock lock(Mutex());
  Window* w = Find(window);
  if (!w) return nullptr;
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (relation == GW_OWNER) return w->owner;
  if (relation == GW_ENABLEDPOPUP) {
    Window* desktop = FindQuiet(DesktopHandle());
    // The desktop's children run top first, so the first hit is the topmost visible and enabled
    // window owned directly by this one.
    for (HWND h : desktop->children) {
      Window* o = FindQuiet(h);
      if (o && o->owner == window && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) return h;
    }
    return nullptr;
  }
  Window* parent = FindQuiet(w->parent);
  if (!parent) return nullptr;
  auto& siblings = parent->children;
  auto it = std::find(siblings.begin(), siblings.end(), window);
  switch (relation) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    // Next means further down the z-order: among A, B, C, the next of B is C and the previous is
    // A. Either end gives null.
    case GW_HWNDNEXT: return (it == siblings.end() || it + 1 == siblings.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == siblings.begin() || it == siblings.end()) ? nullptr : *(it - 1);
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

WINBASEAPI HWND WINAPI GetTopWindow(HWND window) {
  return GetWindow(window ? window : DesktopHandle(), GW_CHILD);
}

WINBASEAPI HWND WINAPI GetDesktopWindow() { return DesktopHandle(); }

WINBASEAPI HWND WINAPI GetDlgItem(HWND dialog, int id) {
  Lock lock(Mutex());
  Window* w = Find(dialog);
  if (!w) return nullptr;
  for (HWND child : w->children) {
    Window* c = FindQuiet(child);
    // Only direct children are searched, and with duplicate ids the topmost wins. Both sides
    // compare as int, so an id of -1 matches however it was widened when stored.
    if (c && static_cast<int>(c->id) == id) return child;
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

WINBASEAPI int WINAPI GetDlgCtrlID(HWND window) {
  Lock lock(Mutex());
  Window* w = Find(window);
  // In a top-level window the same field holds the menu, so it is not reported as a control id.
  if (!w || !w->IsChild()) return 0;
  return static_cast<int>(w->id);
}

WINBASEAPI BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  if (!parent) parent = DesktopHandle();
  if (!IsWindow(parent)) return FALSE;
  // A snapshot: the callback may create or destroy windows.
  for (HWND w : Descendants(parent))
    if (IsWindow(w) && !proc(w, lParam)) return FALSE;
  return TRUE;
}

WINBASEAPI BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  // Windows under the message root are not children of the desktop and so are not listed.
  for (HWND w : ChildrenOf(DesktopHandle()))
    if (IsWindow(w) && !proc(w, lParam)) return FALSE;
  return TRUE;
}

WINBASEAPI BOOL WINAPI EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  bool any = false;
  for (HWND w : ChildrenOf(DesktopHandle())) {
    if (!IsWindow(w) || GetWindowThreadProcessId(w, nullptr) != threadId) continue;
    any = true;
    if (!proc(w, lParam)) return FALSE;
  }
  // FALSE means either that the callback stopped the walk or that the thread has no top-level
  // windows.
  return any ? TRUE : FALSE;
}

WINBASEAPI HWND WINAPI FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName) {
  auto candidates = ChildrenOf(parent ? parent : DesktopHandle());
  auto it = candidates.begin();
  if (childAfter) {
    it = std::find(candidates.begin(), candidates.end(), childAfter);
    if (it == candidates.end()) return nullptr;
    // The search starts behind childAfter, so passing the last hit back in finds the next match:
    // with A, B, C and childAfter A, it tries B and C.
    ++it;
  }
  for (; it != candidates.end(); ++it)
    if (Matches(*it, className, windowName)) return *it;
  // Clears the last error, so a search without a match can be told from a failed call.
  SetLastError(ERROR_SUCCESS);
  return nullptr;
}

WINBASEAPI HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  return FindWindowExW(nullptr, nullptr, className, windowName);
}

WINBASEAPI DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD processId) {
  Lock lock(Mutex());
  Window* w = Find(window);
  if (!w) return 0;
  // The table holds this process's windows, so the answer is its own process id. With a bad handle
  // the caller's variable is left untouched.
  if (processId) *processId = static_cast<DWORD>(::getpid());
  return w->threadId;
}

WINBASEAPI BOOL WINAPI IsWindowVisible(HWND window) {
  Lock lock(Mutex());
  Window* w = FindQuiet(window);
  if (!w) return FALSE;
  // One hidden ancestor hides the window, whatever its own style says. Owners play no part.
  for (; w && !IsRoot(w->handle); w = FindQuiet(w->parent))
    if (!(w->style & WS_VISIBLE)) return FALSE;
  return TRUE;
}

WINBASEAPI BOOL WINAPI IsWindowEnabled(HWND window) {
  Lock lock(Mutex());
  Window* w = Find(window);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI IsIconic(HWND window) { return (StyleOf(window) & WS_MINIMIZE) ? TRUE : FALSE; }
WINBASEAPI BOOL WINAPI IsZoomed(HWND window) { return (StyleOf(window) & WS_MAXIMIZE) ? TRUE : FALSE; }

// Returns whether the window was disabled before the call, not whether the call succeeded.
WINBASEAPI BOOL WINAPI EnableWindow(HWND window, BOOL enable) {
  DWORD style;
  {
    // The lock covers only this read: the messages below run window procedures, which must not run
    // under it.
    Lock lock(Mutex());
    Window* w = Find(window);
    if (!w) return FALSE;
    style = w->style;
  }
  bool wasDisabled = (style & WS_DISABLED) != 0;
  if (enable && wasDisabled) {
    ChangeStyle(window, 0, WS_DISABLED);
    SendMessageW(window, WM_ENABLE, TRUE, 0);
  } else if (!enable && !wasDisabled) {
    // Sent while the window is still enabled, so its procedure can leave a running mode before the
    // style changes.
    SendMessageW(window, WM_CANCELMODE, 0, 0);
    ChangeStyle(window, WS_DISABLED, 0);
    // A disabled window cannot keep the focus.
    HWND focus = FocusWindow();
    // The focus may sit in a child, which the style bit of this window alone would not show.
    if (focus && (focus == window || IsChild(window, focus))) SetFocus(nullptr);
    SendMessageW(window, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled ? TRUE : FALSE;
}

// paint.cpp - update regions, WM_PAINT and device contexts of the null device.
#include <unordered_map>

#include "gdi/gdi_table.h"
#include "user/message_queue.h"
#include "user/window_internal.h"
#include "user/window_manager.h"
#include "win/error.h"

using namespace platform::user;

namespace {

// Device contexts draw nothing; each names the window it was taken for.
struct DcTable {
  std::unordered_map<uintptr_t, HWND> contexts;
  // Handle values count up from here in steps of 4: the first context is 0x50010, the next
  // 0x50014. The value itself is the map key, so a handle is checked by lookup and is not
  // dereferenced here.
  uintptr_t next = 0x50010;
};

// Guarded by Mutex(), which AcquireDc, ReleaseDc and WindowFromDC take before touching it. The
// table is left allocated, so it stays usable while the process exits.
DcTable& Contexts() {
  static auto* table = new DcTable;
  return *table;
}

// Shifts the client rectangle to the window's own origin: {10, 30, 210, 130} becomes {0, 0, 200,
// 100}. Update rectangles are kept in these coordinates.
RECT ClientArea(const Window& w) { return {0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top}; }

// Fails only when the window is not found. A rectangle outside the client area, or an empty one,
// succeeds without marking anything.
bool Invalidate(HWND window, const RECT* rect, bool erase) {
  DWORD threadId;
  {
    Lock lock(Mutex());
    Window* w = Find(window);
    if (!w) return false;
    RECT area = ClientArea(*w);
    RECT r = area;
    if (rect && !IntersectRect(&r, rect, &area)) return true;
    if (IsRectEmpty(&r)) return true;
    // The update region is a single bounding rectangle: {0, 0, 10, 10} joined with {20, 20, 30,
    // 30} gives {0, 0, 30, 30}, including the corners nobody invalidated.
    if (w->needsPaint)
      UnionRect(&w->update, &w->update, &r);
    else
      w->update = r;
    w->needsPaint = true;
    // An erase request sticks: a later invalidation without erase does not cancel it.
    w->needsErase = w->needsErase || erase;
    threadId = w->threadId;
  }
  // Runs after the lock scope ends, which is why the thread id is copied out of the window first.
  RequestPaint(threadId, window);
  return true;
}

// A null rectangle validates everything. With an update area of {0, 0, 50, 50}, {0, 0, 100, 100}
// clears it, while {0, 0, 50, 40} leaves all of it pending.
void Validate(HWND window, const RECT* rect) {
  Lock lock(Mutex());
  Window* w = FindQuiet(window);
  if (!w || !w->needsPaint) return;
  RECT inside;
  // Only a rectangle that covers the whole update area validates it.
  if (rect && !(IntersectRect(&inside, rect, &w->update) && EqualRect(&inside, &w->update))) return;
  w->needsPaint = false;
  w->needsErase = false;
  w->update = {};
}

}  // namespace

namespace platform::user {

void InvalidateTree(HWND window) {
  Invalidate(window, nullptr, true);
  for (HWND child : Descendants(window)) Invalidate(child, nullptr, true);
}

HDC AcquireDc(HWND window) {
  Lock lock(Mutex());
  auto& table = Contexts();
  uintptr_t value = table.next;
  table.next += 4;
  table.contexts[value] = window;
  return reinterpret_cast<HDC>(value);
}

// Erasing the entry decides the result, so releasing the same handle twice reports false the
// second time and does not reach the GDI again.
bool ReleaseDc(HDC dc) {
  bool released;
  {
    Lock lock(Mutex());
    released = Contexts().contexts.erase(reinterpret_cast<uintptr_t>(dc)) != 0;
  }
  // Outside the window lock: the GDI takes its own.
  if (released) gdi::ForgetDc(dc);
  return released;
}

}  // namespace platform::user

WINBASEAPI BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  if (!window) {
    // Without a window, the rectangle is ignored and the top-level windows are invalidated whole;
    // their children are not visited.
    for (HWND top : ChildrenOf(DesktopHandle())) Invalidate(top, nullptr, erase);
    return TRUE;
  }
  return Invalidate(window, rect, erase) ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI ValidateRect(HWND window, const RECT* rect) {
  if (window && !CheckWindow(window)) return FALSE;
  Validate(window, rect);
  return TRUE;
}

WINBASEAPI BOOL WINAPI GetUpdateRect(HWND window, LPRECT rect, BOOL erase) {
  bool sendErase = false;
  BOOL result;
  {
    Lock lock(Mutex());
    Window* w = Find(window);
    if (!w) return FALSE;
    if (rect) *rect = w->needsPaint ? w->update : RECT{};
    result = w->needsPaint ? TRUE : FALSE;
    if (erase && w->needsErase) {
      // Cleared before the message goes out, so a following BeginPaint does not erase again. The
      // update area itself stays pending.
      w->needsErase = false;
      sendErase = true;
    }
  }
  if (sendErase) {
    HDC dc = AcquireDc(window);
    SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ReleaseDc(dc);
  }
  return result;
}

// Paints the window before its children, recursively, by sending WM_PAINT directly instead of
// waiting for the queue.
WINBASEAPI BOOL WINAPI UpdateWindow(HWND window) {
  if (!CheckWindow(window)) return FALSE;
  bool paint;
  {
    Lock lock(Mutex());
    Window* w = FindQuiet(window);
    // A window between BeginPaint and EndPaint is skipped, so calling UpdateWindow from a paint
    // handler does not re-enter that handler.
    paint = w->needsPaint && !w->painting;
  }
  if (paint && IsWindowVisible(window)) SendMessageW(window, WM_PAINT, 0, 0);
  for (HWND child : ChildrenOf(window)) UpdateWindow(child);
  return TRUE;
}

WINBASEAPI BOOL WINAPI RedrawWindow(HWND window, const RECT* rect, HRGN, UINT flags) {
  if (!window) window = DesktopHandle();
  if (!CheckWindow(window)) return FALSE;
  auto targets = (flags & RDW_ALLCHILDREN) ? Descendants(window) : std::vector<HWND>();
  targets.insert(targets.begin(), window);
  for (HWND w : targets) {
    // The rectangle is in the coordinates of the named window, so descendants are invalidated or
    // validated whole.
    const RECT* area = w == window ? rect : nullptr;
    if (flags & RDW_INVALIDATE) Invalidate(w, area, (flags & RDW_ERASE) != 0);
    if (flags & RDW_VALIDATE) Validate(w, area);
  }
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(window);
  return TRUE;
}

WINBASEAPI HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint) {
  if (!paint) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  bool erase;
  {
    Lock lock(Mutex());
    Window* w = Find(window);
    if (!w) return nullptr;
    paint->rcPaint = w->needsPaint ? w->update : RECT{};
    erase = w->needsErase;
    // The pending state is cleared before any handler runs, so an invalidation made while erasing
    // or painting is recorded for another WM_PAINT.
    w->needsPaint = false;
    w->needsErase = false;
    w->update = {};
    w->painting = true;
  }
  HDC dc = AcquireDc(window);
  paint->hdc = dc;
  paint->fErase = TRUE;
  paint->fRestore = FALSE;
  paint->fIncUpdate = FALSE;
  if (erase) paint->fErase = SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

WINBASEAPI BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint) {
  {
    Lock lock(Mutex());
    // The paint handler may have destroyed the window; its context is released below either way.
    if (Window* w = FindQuiet(window)) w->painting = false;
  }
  if (paint) ReleaseDc(paint->hdc);
  return TRUE;
}

WINBASEAPI HDC WINAPI GetDC(HWND window) {
  if (window && !IsWindow(window)) return nullptr;
  return AcquireDc(window ? window : DesktopHandle());
}

WINBASEAPI HDC WINAPI GetWindowDC(HWND window) { return GetDC(window); }

WINBASEAPI int WINAPI ReleaseDC(HWND, HDC dc) { return ReleaseDc(dc) ? 1 : 0; }

WINBASEAPI HWND WINAPI WindowFromDC(HDC dc) {
  Lock lock(Mutex());
  auto& table = Contexts();
  auto it = table.contexts.find(reinterpret_cast<uintptr_t>(dc));
  return it == table.contexts.end() ? nullptr : it->second;
}

// One window at a time holds the lock. Locking the holder again succeeds, another window is
// refused, and null unlocks.
WINBASEAPI BOOL WINAPI LockWindowUpdate(HWND window) {
  static HWND locked = nullptr;
  Lock lock(Mutex());
  if (window && locked && locked != window) return FALSE;
  locked = window;
  return TRUE;
}

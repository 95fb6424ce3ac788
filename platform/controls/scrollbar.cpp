// scrollbar.cpp - scroll bar controls, size grips and the scroll bars of ordinary windows.
#include <algorithm>

#include "controls/control_common.h"

namespace platform::controls {
namespace {

// Holds the same ScrollData that ordinary windows keep for their own bars, so Clamp, Apply and
// Read serve both kinds.
struct ScrollBarState : user::WindowExtension {
  user::ScrollData data;
};

// Restores the rules after each change: max is not below min, the page is no larger than the
// range, and the position stops where the last page begins. For 0 to 99 with a page of 10 the
// highest position is 90, so 95 becomes 90. Pages of 0 and 1 both allow the position to reach max.
void Clamp(user::ScrollData& d) {
  if (d.max < d.min) d.max = d.min;
  d.page = std::min<UINT>(d.page, static_cast<UINT>(d.max - d.min + 1));
  int highest = d.max - std::max(static_cast<int>(d.page) - 1, 0);
  d.pos = std::clamp(d.pos, d.min, std::max(highest, d.min));
}

// Takes only the fields named in the mask and clamps once at the end, so a range, page and
// position given together are checked against each other, not against old values. Returns the
// position after clamping, which may differ from the one requested.
int Apply(user::ScrollData& d, const SCROLLINFO& si) {
  if (si.fMask & SIF_RANGE) {
    d.min = si.nMin;
    d.max = si.nMax;
  }
  if (si.fMask & SIF_PAGE) d.page = si.nPage;
  if (si.fMask & SIF_POS) d.pos = si.nPos;
  Clamp(d);
  return d.pos;
}

bool Read(const user::ScrollData& d, SCROLLINFO& si) {
  if (si.fMask & SIF_RANGE) {
    si.nMin = d.min;
    si.nMax = d.max;
  }
  if (si.fMask & SIF_PAGE) si.nPage = d.page;
  if (si.fMask & SIF_POS) si.nPos = d.pos;
  if (si.fMask & SIF_TRACKPOS) si.nTrackPos = d.trackPos;
  // False when the mask asked for none of the known fields, in which case nothing was filled in.
  return (si.fMask & SIF_ALL) != 0;
}

// Runs a change on a window's own scroll bar under the window manager's lock.
template <typename Change>
bool WithWindowBar(HWND window, int bar, Change change) {
  // Held while the change runs, so the callback should stay short, as the ones here do by touching
  // just the ScrollData. An unknown window gives false and the callback does not run.
  user::Lock lock(user::Mutex());
  user::Window* w = user::Find(window);
  if (!w) return false;
  change(bar == SB_HORZ ? w->hscroll : w->vscroll);
  return true;
}

// Translates a key into a scroll request to the owner. The bar's position is not changed here; the
// owner has to set it in reply.
void ScrollByKey(HWND bar, WPARAM key) {
  WORD code;
  switch (key) {
    case VK_UP:
    case VK_LEFT: code = SB_LINEUP; break;
    case VK_DOWN:
    case VK_RIGHT: code = SB_LINEDOWN; break;
    case VK_PRIOR: code = SB_PAGEUP; break;
    case VK_NEXT: code = SB_PAGEDOWN; break;
    case VK_HOME: code = SB_TOP; break;
    case VK_END: code = SB_BOTTOM; break;
    default: return;
  }
  UINT message = (StyleOf(bar) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  SendMessageW(OwnerOf(bar), message, code, reinterpret_cast<LPARAM>(bar));
  // The owner may have destroyed the bar while handling the first message, so the closing
  // SB_ENDSCROLL needs a check.
  if (IsWindow(bar)) SendMessageW(OwnerOf(bar), message, SB_ENDSCROLL, reinterpret_cast<LPARAM>(bar));
}

LRESULT CALLBACK ScrollBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* st = ControlData<ScrollBarState>(bar);
  if (!st) return DefWindowProcW(bar, message, wParam, lParam);
  auto& d = st->data;
  switch (message) {
    case WM_CREATE:
      d = user::ScrollData{0, 0, 0, 0, 0, true, 0};
      return 0;
    case WM_GETDLGCODE:
      // Size grips and size boxes have no position to move, so they leave the arrow keys to the
      // dialog.
      return (StyleOf(bar) & (SBS_SIZEGRIP | SBS_SIZEBOX)) ? 0 : DLGC_WANTARROWS;
    case WM_KEYDOWN:
      ScrollByKey(bar, wParam);
      return 0;
    case WM_LBUTTONDOWN:
      // A click gives the focus only to a real scroll bar that is also a tab stop.
      if (!(StyleOf(bar) & (SBS_SIZEGRIP | SBS_SIZEBOX)) && (StyleOf(bar) & WS_TABSTOP)) SetFocus(bar);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(bar, WM_CTLCOLORSCROLLBAR);
      return 0;
    case SBM_SETPOS: {
      // This message answers with the position before the change, unlike SBM_SETSCROLLINFO, which
      // returns the new one.
      int old = d.pos;
      d.pos = static_cast<int>(wParam);
      Clamp(d);
      if (lParam) InvalidateRect(bar, nullptr, TRUE);
      return old;
    }
    case SBM_GETPOS:
      return d.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      int old = d.pos;
      d.min = static_cast<int>(wParam);
      d.max = static_cast<int>(lParam);
      Clamp(d);
      // The two range messages differ only in this repaint.
      if (message == SBM_SETRANGEREDRAW) InvalidateRect(bar, nullptr, TRUE);
      return old;
    }
    case SBM_GETRANGE:
      // Either pointer may be null when the caller wants just one end.
      if (wParam) *reinterpret_cast<int*>(wParam) = d.min;
      if (lParam) *reinterpret_cast<int*>(lParam) = d.max;
      return 0;
    case SBM_SETSCROLLINFO: {
      auto* si = reinterpret_cast<const SCROLLINFO*>(lParam);
      if (!si) return 0;
      int pos = Apply(d, *si);
      if (wParam) InvalidateRect(bar, nullptr, TRUE);
      return pos;
    }
    case SBM_GETSCROLLINFO: {
      auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
      return si && Read(d, *si);
    }
    case SBM_ENABLE_ARROWS:
      d.disabledArrows = static_cast<UINT>(wParam);
      return TRUE;
    default:
      return DefWindowProcW(bar, message, wParam, lParam);
  }
}

// CS_HREDRAW and CS_VREDRAW repaint the whole bar when its size changes, since its parts depend on
// its length.
const user::SystemClassRegistrar kScrollBarClass({u"ScrollBar", ScrollBarProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                                  0, IDC_ARROW, 0});

}  // namespace
}  // namespace platform::controls

using namespace platform::controls;

WINBASEAPI int WINAPI SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw) {
  // Two sizes are accepted: the full structure of seven 4-byte fields, 28 bytes, and the form
  // without the trailing nTrackPos, 24 bytes.
  if (!info || (info->cbSize != sizeof(SCROLLINFO) && info->cbSize != sizeof(SCROLLINFO) - sizeof(int))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With SB_CTL the handle is the scroll bar control itself, so the request goes to its procedure.
  if (bar == SB_CTL) return static_cast<int>(SendMessageW(window, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
  int pos = 0;
  WithWindowBar(window, bar, [&](platform::user::ScrollData& d) { pos = Apply(d, *info); });
  // A window's own bars lie in its frame, hence RDW_FRAME. The lock was released when
  // WithWindowBar returned.
  if (redraw) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
  return pos;
}

WINBASEAPI BOOL WINAPI GetScrollInfo(HWND window, int bar, LPSCROLLINFO info) {
  if (!info) return FALSE;
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessageW(window, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
  bool filled = false;
  // Fails for an unknown window here, and below for a mask that asks for nothing.
  if (!WithWindowBar(window, bar, [&](platform::user::ScrollData& d) { filled = Read(d, *info); })) return FALSE;
  return filled ? TRUE : FALSE;
}

WINBASEAPI int WINAPI SetScrollPos(HWND window, int bar, int pos, BOOL redraw) {
  // The old position must be read first, because SetScrollInfo returns the new one.
  SCROLLINFO old{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(window, bar, &old)) return 0;
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(window, bar, &si, redraw);
  return old.nPos;
}

WINBASEAPI int WINAPI GetScrollPos(HWND window, int bar) {
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(window, bar, &si) ? si.nPos : 0;
}

WINBASEAPI BOOL WINAPI SetScrollRange(HWND window, int bar, int minPos, int maxPos, BOOL redraw) {
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, minPos, maxPos, 0, 0, 0};
  // Checked separately because SetScrollInfo returns a position, where 0 can be a valid answer as
  // well as a failure.
  if (!IsWindow(window)) return FALSE;
  SetScrollInfo(window, bar, &si, redraw);
  return TRUE;
}

WINBASEAPI BOOL WINAPI GetScrollRange(HWND window, int bar, LPINT minPos, LPINT maxPos) {
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(window, bar, &si)) return FALSE;
  if (minPos) *minPos = si.nMin;
  if (maxPos) *maxPos = si.nMax;
  return TRUE;
}

WINBASEAPI BOOL WINAPI ShowScrollBar(HWND window, int bar, BOOL show) {
  if (!platform::user::CheckWindow(window)) return FALSE;
  if (bar == SB_CTL) {
    ShowWindow(window, show ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  // A value that is neither SB_HORZ nor SB_VERT, such as SB_BOTH, selects both styles.
  DWORD bits = bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : (WS_HSCROLL | WS_VSCROLL);
  platform::user::ChangeStyle(window, show ? bits : 0, show ? 0 : bits);
  // Moves and resizes nothing; SWP_FRAMECHANGED makes the window recalculate its frame so that the
  // client area gives up or regains the bar's space.
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

WINBASEAPI BOOL WINAPI EnableScrollBar(HWND window, UINT bar, UINT arrows) {
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessageW(window, SBM_ENABLE_ARROWS, arrows, 0));
  return WithWindowBar(window, static_cast<int>(bar),
                       [&](platform::user::ScrollData& d) { d.disabledArrows = arrows; })
             ? TRUE
             : FALSE;
}

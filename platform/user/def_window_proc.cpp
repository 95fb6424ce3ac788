// def_window_proc.cpp - what a window does with a message its procedure leaves to the system.
#include <algorithm>

#include "user/window_internal.h"
#include "user/window_manager.h"
#include "win/input.h"
#include "win/text.h"

using namespace platform::user;

namespace {

// Answers window messages with their default behaviour and turns some into further messages.
// DefWindowProcW is one switch on the message, with the longer cases in helpers. A position change
// leads to WM_MOVE and WM_SIZE, a right click to WM_CONTEXTMENU, and Alt+F4 through WM_SYSCOMMAND
// to WM_CLOSE and DestroyWindow, so a window procedure can step in at each stage. The helpers copy
// the window state they need under Mutex() and release it before they send messages.
HBRUSH SystemBrush(int colour) { return reinterpret_cast<HBRUSH>(static_cast<intptr_t>(colour + 1)); }

// The size counts the terminator: for "Window" and a size of 5, "Wind" is copied and 4 returned.
LRESULT CopyText(HWND window, WPARAM size, LPARAM buffer) {
  auto* out = reinterpret_cast<WCHAR*>(buffer);
  if (!size || !out) return 0;
  std::u16string text = TextOf(window);
  size_t count = std::min<size_t>(text.size(), size - 1);
  std::copy_n(text.data(), count, out);
  out[count] = 0;
  return static_cast<LRESULT>(count);
}

LRESULT ClampToTrackSize(HWND window, WINDOWPOS* pos) {
  DWORD style = StyleOf(window);
  if (!pos || (pos->flags & SWP_NOSIZE) || !((style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD)))) return 0;
  MINMAXINFO info = DefaultMinMaxInfo(window);
  SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  // A maximized or minimized window is asked for its limits, but its size is not held to them.
  if (style & (WS_MAXIMIZE | WS_MINIMIZE)) return 0;
  // std::clamp requires an upper bound no lower than the lower one, and a handler may have written
  // other values. The minimum wins: a minimum of 200 and a maximum of 100 give 200.
  pos->cx = std::clamp<int>(pos->cx, info.ptMinTrackSize.x, std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
  pos->cy = std::clamp<int>(pos->cy, info.ptMinTrackSize.y, std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
  return 0;
}

LRESULT ReportPositionChange(HWND window, const WINDOWPOS* pos) {
  if (!pos) return 0;
  RECT rect, client;
  {
    Lock lock(Mutex());
    Window* w = FindQuiet(window);
    if (!w) return 0;
    rect = w->rect;
    client = w->client;
  }
  // The client rectangle is relative to the window's, so the two add up: a window at 100 with a
  // client offset of 8 reports 108.
  if (!(pos->flags & SWP_NOCLIENTMOVE))
    SendMessageW(window, WM_MOVE, 0, MAKELPARAM(rect.left + client.left, rect.top + client.top));
  // A state change is reported even when the client size stayed the same, because the kind in
  // wParam matters too.
  if (!(pos->flags & SWP_NOCLIENTSIZE) || (pos->flags & SWP_STATECHANGED)) {
    DWORD style = StyleOf(window);
    WPARAM kind = (style & WS_MINIMIZE) ? SIZE_MINIMIZED : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    SendMessageW(window, WM_SIZE, kind, MAKELPARAM(client.right - client.left, client.bottom - client.top));
  }
  return 0;
}

LRESULT HitTest(HWND window, LPARAM lParam) {
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  RECT rect;
  if (!GetWindowRect(window, &rect) || !PtInRect(&rect, pt)) return HTNOWHERE;
  RECT client;
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  OffsetRect(&client, origin.x, origin.y);
  if (PtInRect(&client, pt)) return HTCLIENT;
  DWORD style = StyleOf(window);
  // WS_CAPTION consists of two bits, one of them WS_BORDER, so both must be set; otherwise a plain
  // border would count as a caption.
  if ((style & WS_CAPTION) == WS_CAPTION && pt.y < client.top) return HTCAPTION;
  return HTBORDER;
}

LRESULT SystemCommand(HWND window, WPARAM command) {
  // The low four bits of a system command are reserved for the system, so 0xF063 must count as
  // SC_CLOSE, 0xF060.
  switch (command & 0xFFF0) {
    case SC_CLOSE: {
      std::shared_ptr<WindowClass> c;
      {
        Lock lock(Mutex());
        if (Window* w = FindQuiet(window)) c = w->windowClass;
      }
      if (!c || !(c->style & CS_NOCLOSE)) SendMessageW(window, WM_CLOSE, 0, 0);
      return 0;
    }
    case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); return 0;
    case SC_MAXIMIZE: ShowWindow(window, SW_MAXIMIZE); return 0;
    case SC_RESTORE: ShowWindow(window, SW_RESTORE); return 0;
    default: return 0;
  }
}

// The shared pointer keeps the class alive after the lock is released; it is null when the window
// is not found.
std::shared_ptr<WindowClass> ClassOf(HWND window) {
  Lock lock(Mutex());
  Window* w = FindQuiet(window);
  return w ? w->windowClass : nullptr;
}

}  // namespace

WINBASEAPI LRESULT WINAPI DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // A name that starts with 0xFFFF names a resource (a static's icon), not a caption.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName) && cs->lpszName[0] != 0xFFFF)
        StoreText(window, cs->lpszName);
      return TRUE;
    }
    case WM_NCCALCSIZE:
      return DefaultNcCalcSize(window, wParam, lParam);
    case WM_SETTEXT:
      StoreText(window, text::View(reinterpret_cast<LPCWSTR>(lParam)));
      return TRUE;
    case WM_GETTEXT:
      return CopyText(window, wParam, lParam);
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(TextOf(window).size());
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SYSCOMMAND:
      return SystemCommand(window, wParam);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Validates the update region without drawing; otherwise the window would be sent WM_PAINT
      // again and again.
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      auto c = ClassOf(window);
      return c && c->background ? 1 : 0;
    }
    case WM_WINDOWPOSCHANGING:
      return ClampToTrackSize(window, reinterpret_cast<WINDOWPOS*>(lParam));
    case WM_WINDOWPOSCHANGED:
      return ReportPositionChange(window, reinterpret_cast<const WINDOWPOS*>(lParam));
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(window)) SetFocus(window);
      return 0;
    case WM_SETREDRAW:
      // As on Windows, turning redrawing off clears the visible bit and turning it on sets it.
      if (wParam)
        ChangeStyle(window, WS_VISIBLE, 0);
      else
        ChangeStyle(window, 0, WS_VISIBLE);
      return 0;
    case WM_CTLCOLORSCROLLBAR:
      // A system colour is passed as a brush by its index plus one, so that COLOR_SCROLLBAR, which
      // is 0, does not become a null handle.
      return reinterpret_cast<LRESULT>(SystemBrush(COLOR_SCROLLBAR));
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      return reinterpret_cast<LRESULT>(SystemBrush(COLOR_WINDOW));
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<LRESULT>(SystemBrush(COLOR_BTNFACE));
    case WM_MOUSEACTIVATE:
      // A child asks its parent first. If the parent leaves the message to this procedure too, the
      // question climbs on until it reaches a window that is not a child, and a nonzero answer is
      // passed back down.
      if (HWND parent = (StyleOf(window) & WS_CHILD) ? ParentOf(window) : nullptr) {
        if (LRESULT answer = SendMessageW(parent, WM_MOUSEACTIVATE, wParam, lParam)) return answer;
      }
      return MA_ACTIVATE;
    case WM_SETCURSOR: {
      if (HWND parent = (StyleOf(window) & WS_CHILD) ? ParentOf(window) : nullptr) {
        if (SendMessageW(parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      }
      if (LOWORD(lParam) != HTCLIENT) return FALSE;
      auto c = ClassOf(window);
      if (c && c->cursor) SetCursor(c->cursor);
      return TRUE;
    }
    case WM_CONTEXTMENU:
      if (HWND parent = (StyleOf(window) & WS_CHILD) ? ParentOf(window) : nullptr)
        SendMessageW(parent, WM_CONTEXTMENU, wParam, lParam);
      return 0;
    case WM_RBUTTONUP: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // The click arrives in client coordinates, but WM_CONTEXTMENU carries screen coordinates.
      ClientToScreen(window, &pt);
      SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(pt.x, pt.y));
      return 0;
    }
    case WM_SYSKEYDOWN:
      // Posted rather than sent, so the window is not closed while its key message is still being
      // handled.
      if (wParam == VK_F4 && (GetKeyState(VK_MENU) & 0x8000)) PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_NCHITTEST:
      return HitTest(window, lParam);
    case WM_NCACTIVATE:
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
      return TRUE;
    case WM_GETICON: {
      Lock lock(Mutex());
      Window* w = FindQuiet(window);
      if (!w) return 0;
      return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? w->iconBig : w->iconSmall);
    }
    case WM_SETICON: {
      Lock lock(Mutex());
      Window* w = FindQuiet(window);
      if (!w) return 0;
      // Any kind other than ICON_BIG means the small slot. The old handle goes back to the sender
      // and is not destroyed here.
      HICON& slot = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
      HICON old = slot;
      slot = reinterpret_cast<HICON>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_QUERYDRAGICON: {
      auto c = ClassOf(window);
      return c ? reinterpret_cast<LRESULT>(c->icon) : 0;
    }
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
      // Tells the list box to carry out its own default action for the key.
      return -1;
    case WM_NOTIFYFORMAT:
      return lParam == NF_QUERY ? NFR_UNICODE : 0;
    case WM_CANCELMODE:
      if (GetCapture() == window) ReleaseCapture();
      return 0;
    default:
      return 0;
  }
}

// control_common.cpp - notifications, colour requests and painting shared by the standard controls.
#include "controls/control_common.h"

namespace platform::controls {

// Connects the controls with their parent window: notifications, colour requests and owner drawing
// are sent to it synchronously, so its handlers have finished, and may have destroyed the control,
// by the time a call returns.
HWND OwnerOf(HWND control) { return GetParent(control); }

void Notify(HWND control, WORD code) {
  HWND owner = OwnerOf(control);
  if (!owner) return;
  SendMessageW(owner, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

void AskColors(HWND control, UINT message, HDC dc) {
  HWND owner = OwnerOf(control);
  if (owner)
    SendMessageW(owner, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
  else
    DefWindowProcW(control, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
}

void Paint(HWND control, UINT colorMessage, const std::function<void(HDC, const RECT&)>& draw) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(control, &ps);
  if (!dc) return;
  if (colorMessage) AskColors(control, colorMessage, dc);
  // The parent's colour handler may have destroyed the control, in which case drawing is skipped.
  // EndPaint still runs to match BeginPaint.
  if (draw && IsWindow(control)) {
    RECT client;
    GetClientRect(control, &client);
    draw(dc, client);
  }
  EndPaint(control, &ps);
}

void DrawItem(HWND owner, DRAWITEMSTRUCT item) {
  if (owner) SendMessageW(owner, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

// A true return means the message was a font message and result holds the answer; otherwise result
// is left untouched.
bool FontSlot::Handle(HWND control, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_SETFONT) {
    font = reinterpret_cast<HFONT>(wParam);
    if (LOWORD(lParam)) InvalidateRect(control, nullptr, TRUE);
    *result = 0;
    return true;
  }
  if (message == WM_GETFONT) {
    *result = reinterpret_cast<LRESULT>(font);
    return true;
  }
  return false;
}

}  // namespace platform::controls

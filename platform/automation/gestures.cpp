// gestures.cpp - mouse gestures of the automation actions.
#include "automation/gestures.h"

#include "user/window_manager.h"

namespace automation::gestures {

bool Reachable(HWND window) {
  if (!IsWindow(window) || !IsWindowVisible(window)) return false;
  for (HWND at = window; at; at = platform::user::ParentOf(at))
    if (!IsWindowEnabled(at)) return false;
  return true;
}

void Mouse(HWND window, UINT message, WPARAM keys, POINT at) {
  POINT screen = at;
  ClientToScreen(window, &screen);
  SetCursorPos(screen.x, screen.y);
  SendMessageW(window, message, keys, MAKELPARAM(at.x, at.y));
}

void Click(HWND window, POINT at, UINT button, UINT mouseKeys) {
  Modifiers held((mouseKeys & MK_SHIFT) != 0, (mouseKeys & MK_CONTROL) != 0);
  bool right = button == MK_RBUTTON;
  Mouse(window, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, button | mouseKeys, at);
  if (IsWindow(window)) Mouse(window, right ? WM_RBUTTONUP : WM_LBUTTONUP, mouseKeys, at);
}

void DoubleClick(HWND window, POINT at) {
  Click(window, at, MK_LBUTTON);
  if (!IsWindow(window)) return;
  Mouse(window, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  if (IsWindow(window)) Mouse(window, WM_LBUTTONUP, 0, at);
}

}  // namespace automation::gestures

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
  // The button is down from its press to its release, as GetKeyState tells a drag that starts in between.
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) platform::user::SetKeyDown(VK_LBUTTON, message == WM_LBUTTONDOWN);
  if (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP) platform::user::SetKeyDown(VK_RBUTTON, message == WM_RBUTTONDOWN);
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

void Drag(HWND window, POINT at, bool rightButton) {
  UINT button = rightButton ? MK_RBUTTON : MK_LBUTTON;
  Mouse(window, rightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, button, at);
  POINT away{at.x + 3 * GetSystemMetrics(SM_CXDRAG) + 2, at.y + 3 * GetSystemMetrics(SM_CYDRAG) + 2};
  if (IsWindow(window)) Mouse(window, WM_MOUSEMOVE, button, away);
  if (IsWindow(window)) Mouse(window, rightButton ? WM_RBUTTONUP : WM_LBUTTONUP, 0, away);
}

std::u16string TreeItemText(HWND tree, HTREEITEM item) {
  WCHAR buffer[MAX_PATH] = {};
  TVITEMW tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = buffer;
  tv.cchTextMax = MAX_PATH;
  TreeView_GetItem(tree, &tv);
  return buffer;
}

}  // namespace automation::gestures

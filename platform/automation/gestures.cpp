// gestures.cpp - mouse gestures of the automation actions.
#include "automation/gestures.h"

#include "automation.h"
#include "user/window_manager.h"
#include "win/text.h"

namespace automation::gestures {

// IsWindowVisible already takes the ancestors into account, but IsWindowEnabled tells only about
// the window it is given, so the parents are walked for that: an enabled button in a disabled
// dialog is out of reach.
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
  platform::user::PostMouseInput(window, message, keys, at);
}

void Key(UINT virtualKey) {
  platform::user::PostKeyInput(WM_KEYDOWN, virtualKey, 1);
  // The release carries bits 30 and 31, key was down and key is going up, over a repeat count of
  // 1.
  platform::user::PostKeyInput(WM_KEYUP, virtualKey, static_cast<LPARAM>(0xC0000001));
}

void Character(char16_t c) {
  LPARAM character = static_cast<LPARAM>(c) << 16;  // where the scan code would be
  platform::user::PostKeyInput(WM_KEYDOWN, VK_PACKET, character | 1);
  platform::user::PostKeyInput(WM_KEYUP, VK_PACKET, character | static_cast<LPARAM>(0xC0000001));
}

void Settle() { PumpMessages(); }

void Click(HWND window, POINT at, UINT button, UINT mouseKeys) {
  // Lives past Settle, so a handler that asks for the key state while the messages are handled
  // still finds Shift or Control down.
  Modifiers held((mouseKeys & MK_SHIFT) != 0, (mouseKeys & MK_CONTROL) != 0);
  bool right = button == MK_RBUTTON;
  Mouse(window, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, button | mouseKeys, at);
  // The button is left out here: the key flags tell what is still held after the event.
  Mouse(window, right ? WM_RBUTTONUP : WM_LBUTTONUP, mouseKeys, at);
  Settle();
}

void DoubleClick(HWND window, POINT at) {
  Mouse(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  Mouse(window, WM_LBUTTONUP, 0, at);
  Mouse(window, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  Mouse(window, WM_LBUTTONUP, 0, at);
  Settle();
}

void Drag(HWND window, POINT at, bool rightButton) {
  UINT button = rightButton ? MK_RBUTTON : MK_LBUTTON;
  Mouse(window, rightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, button, at);
  // Past the threshold on both axes: a drag width of 4 gives 3 * 4 + 2 = 14 pixels.
  POINT away{at.x + 3 * GetSystemMetrics(SM_CXDRAG) + 2, at.y + 3 * GetSystemMetrics(SM_CYDRAG) + 2};
  Mouse(window, WM_MOUSEMOVE, button, away);
  Mouse(window, rightButton ? WM_RBUTTONUP : WM_LBUTTONUP, 0, away);
  Settle();
}

std::u16string ShownText(HWND window) {
  if (!text::EqualNoCase(platform::user::ClassNameOf(window), u"ComboBox")) return platform::user::TextOf(window);
  // The length leaves out the terminator, so the buffer takes one character more and is then cut
  // to what was really copied.
  int length = GetWindowTextLengthW(window);
  std::u16string s(static_cast<size_t>(length) + 1, u'\0');
  s.resize(static_cast<size_t>(GetWindowTextW(window, s.data(), length + 1)));
  return s;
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

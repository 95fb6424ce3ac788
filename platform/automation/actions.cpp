// actions.cpp - finding windows and acting on them as a person would: clicks, keys, typing, rows and menus.
#include <algorithm>

#include "automation.h"
#include "automation/gestures.h"
#include "controls/user_actions.h"
#include "user/dialog_manager.h"
#include "user/input_state.h"
#include "user/menu_model.h"
#include "user/popup_menu.h"
#include "user/window_internal.h"
#include "win/controls.h"
#include "win/text.h"

namespace automation {
namespace {

using gestures::Modifiers;
using gestures::Mouse;
using gestures::Reachable;

using platform::user::ClassNameOf;
using platform::user::WithoutMnemonic;

// Finds windows by caption, id, text or class and drives them with the messages that a mouse, a
// keyboard or a menu would cause. Most actions first ask whether the window is reachable, send
// their input, then let the program settle before they return. Handlers run during these calls and
// may destroy the window acted on, so several functions test the handle again afterwards. Menu
// commands are posted and then delivered by PumpMessages, which passes each window message through
// the dialog that holds the window.
bool SameLabel(std::u16string_view label, std::u16string_view wanted) {
  return text::EqualNoCase(WithoutMnemonic(label), WithoutMnemonic(wanted));
}



// The outermost dialog a window is in: it gets keyboard input through IsDialogMessageW.
HWND DialogOf(HWND w) {
  // The climb does not stop at the first match: for a dialog used as a page inside another dialog,
  // the later, outer match replaces the inner one.
  HWND found = nullptr;
  for (HWND at = w; at; at = platform::user::ParentOf(at))
    if (platform::user::DialogInfoOf(at)) found = at;
  return found;
}

void Route(MSG msg) {
  HWND dialog = DialogOf(msg.hwnd);
  // A message that IsDialogMessageW handles, such as Tab or Enter, has already been dealt with;
  // dispatching it again would deliver it twice.
  if (dialog && IsDialogMessageW(dialog, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

POINT CenterOf(HWND w) {
  RECT r;
  GetClientRect(w, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}


bool IsClass(HWND w, std::u16string_view name) { return text::EqualNoCase(ClassNameOf(w), name); }

template <typename Test>
HWND FindBelow(HWND root, Test test) {
  // The test runs window by window and stops at the first match. FindControlByClass relies on
  // this, since its test counts down as it goes.
  for (HWND w : platform::user::Descendants(root))
    if (test(w)) return w;
  return nullptr;
}

// Opens the menu bar's popups along a path of positions and takes the command at its end, with the messages a
// window sees when its menu is used.
bool PickAlong(HWND window, HMENU bar, const std::vector<int>& path) {
  // An empty path has no last position, and path.back() below needs one.
  if (path.empty()) return false;
  SendMessageW(window, WM_ENTERMENULOOP, FALSE, 0);
  SendMessageW(window, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
  std::vector<HMENU> opened;
  HMENU current = bar;
  bool ok = true;
  // Every position but the last opens a popup. With the path 0, 2, 1, position 0 of the bar and
  // position 2 of that popup are opened, and position 1 of the second popup is the command.
  for (size_t level = 0; level + 1 < path.size() && ok; ++level) {
    HMENU sub = GetSubMenu(current, path[level]);
    ok = sub != nullptr;
    if (!ok) break;
    SendMessageW(window, WM_MENUSELECT, MAKEWPARAM(path[level], MF_POPUP | MF_HILITE), reinterpret_cast<LPARAM>(current));
    SendMessageW(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(path[level], FALSE));
    opened.push_back(sub);
    current = sub;
  }
  UINT command = 0;
  if (ok) {
    // Both calls answer -1 when they have nothing to give: GetMenuState for a position that does
    // not exist, GetMenuItemID for an item that opens a submenu. Grayed items and separators are
    // refused as well.
    UINT state = GetMenuState(current, static_cast<UINT>(path.back()), MF_BYPOSITION);
    command = GetMenuItemID(current, path.back());
    ok = state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) &&
         command != static_cast<UINT>(-1);
    if (ok)
      SendMessageW(window, WM_MENUSELECT, MAKEWPARAM(command, MF_HILITE), reinterpret_cast<LPARAM>(current));
  }
  // Popups close innermost first, and also after a failed walk, so a window that counts openings
  // and closings stays in balance.
  for (auto it = opened.rbegin(); it != opened.rend(); ++it)
    SendMessageW(window, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(*it), 0);
  // The flags 0xFFFF with a null menu tell the window that the menu has closed.
  SendMessageW(window, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  SendMessageW(window, WM_EXITMENULOOP, FALSE, 0);
  if (!ok) return false;
  // The command comes after the menu loop has ended, as with a real menu, and pumping runs its
  // handler before the caller goes on.
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(command, 0), 0);
  PumpMessages();
  return true;
}

std::vector<std::u16string> SplitPath(std::u16string_view path) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  // The loop runs one step past the end so that the last part is stored too: "File/Open" gives
  // "File" and "Open". An empty path gives one empty part, not none.
  for (size_t i = 0; i <= path.size(); ++i)
    if (i == path.size() || path[i] == u'/') {
      parts.emplace_back(path.substr(start, i - start));
      start = i + 1;
    }
  return parts;
}

}  // namespace

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> result;
  // Only visible windows of the calling thread are listed; PumpMessages can fetch messages for no
  // other thread.
  for (HWND w : platform::user::ChildrenOf(GetDesktopWindow()))
    if (GetWindowThreadProcessId(w, nullptr) == platform::CurrentThreadId() && IsWindowVisible(w))
      result.push_back(w);
  return result;
}

HWND FindTopLevel(std::u16string_view caption) {
  for (HWND w : TopLevelWindows())
    if (SameLabel(gestures::ShownText(w), caption)) return w;
  return nullptr;
}

HWND FindControl(HWND root, int id) {
  // Without WS_CHILD the id slot holds a menu handle, which could equal the wanted id by chance.
  return FindBelow(root, [id](HWND w) { return (GetWindowLongW(w, GWL_STYLE) & WS_CHILD) && GetDlgCtrlID(w) == id; });
}

HWND FindControlByText(HWND root, std::u16string_view text, std::u16string_view className) {
  return FindBelow(root, [&](HWND w) {
    return (className.empty() || IsClass(w, className)) && SameLabel(gestures::ShownText(w), text);
  });
}

HWND FindControlByClass(HWND root, std::u16string_view className, int index) {
  // The index drops only on a class match. With index 1 and the windows Edit, Button, Edit, the
  // first Edit lowers it to 0 and the second is returned. A negative index finds nothing.
  return FindBelow(root, [&](HWND w) { return IsClass(w, className) && index-- == 0; });
}

bool Click(HWND control) {
  if (!Reachable(control)) return false;
  WPARAM held = platform::user::MouseKeyFlags();
  POINT at = CenterOf(control);
  // Button messages report the state after the change, so the left button's flag is set in the
  // press and not added to the release.
  Mouse(control, WM_LBUTTONDOWN, MK_LBUTTON | held, at);
  Mouse(control, WM_LBUTTONUP, held, at);
  gestures::Settle();
  return true;
}

namespace {

// Where a mouse step lands: the window holding the capture takes it, the point mapped into its client area.
HWND MouseTarget(HWND window, POINT* at) {
  HWND capture = GetCapture();
  if (!capture || capture == window) return window;
  MapWindowPoints(window, capture, at, 1);
  return capture;
}

WPARAM HeldButtons() {
  WPARAM held = platform::user::MouseKeyFlags();
  if (platform::user::IsKeyDown(VK_LBUTTON)) held |= MK_LBUTTON;
  if (platform::user::IsKeyDown(VK_RBUTTON)) held |= MK_RBUTTON;
  return held;
}

bool MouseStep(HWND window, POINT at, UINT message, WPARAM keys) {
  // While a window holds the capture it gets the mouse wherever the pointer is, so a drag can go
  // on even if the named window is not reachable.
  if (!GetCapture() && !Reachable(window)) return false;
  HWND target = MouseTarget(window, &at);
  Mouse(target, message, keys, at);
  gestures::Settle();
  return true;
}

}  // namespace

bool MousePress(HWND window, POINT at, bool rightButton) {
  WPARAM button = rightButton ? MK_RBUTTON : MK_LBUTTON;
  return MouseStep(window, at, rightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, HeldButtons() | button);
}

bool MouseMove(HWND window, POINT at) { return MouseStep(window, at, WM_MOUSEMOVE, HeldButtons()); }

bool MouseRelease(HWND window, POINT at, bool rightButton) {
  WPARAM button = rightButton ? MK_RBUTTON : MK_LBUTTON;
  // The released button is masked out because the key state may still show it as down at this
  // point.
  return MouseStep(window, at, rightButton ? WM_RBUTTONUP : WM_LBUTTONUP, HeldButtons() & ~button);
}

bool ClickButton(HWND root, std::u16string_view text) {
  HWND button = FindControlByText(root, text, u"Button");
  return button && Click(button);
}

bool SetCheck(HWND button, int state) {
  if (!Reachable(button)) return false;
  // A three-state box goes from 0 to 1 to 2 and back to 0, so getting from 1 to 0 takes two
  // clicks. The limit ends the loop for a button that clicks cannot bring to the wanted state,
  // such as a radio button to be cleared.
  for (int clicks = 0; clicks < 3; ++clicks) {
    if (SendMessageW(button, BM_GETCHECK, 0, 0) == state) return true;
    Click(button);
  }
  return SendMessageW(button, BM_GETCHECK, 0, 0) == state;
}

bool Type(HWND control, std::u16string_view text) {
  if (!Reachable(control)) return false;
  if (GetFocus() != control) SetFocus(control);
  // One key at a time: what a key does (a dialog closing, the focus moving) decides where the next one goes.
  for (char16_t c : text) {
    // An earlier character may have closed the control; false then says that part of the text was
    // not typed. If the last character closes it, the result is still true.
    if (!IsWindow(control)) return false;
    if (c == 8)
      gestures::Key(VK_BACK);
    else
      gestures::Character(c);
    gestures::Settle();
  }
  return true;
}

bool ReplaceText(HWND edit, std::u16string_view text) {
  if (!Reachable(edit)) return false;
  if (GetFocus() != edit) SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  // With everything selected, the first character typed replaces the old text. An empty text has
  // no such character, so a backspace deletes the selection instead.
  if (text.empty()) return Type(edit, std::u16string(1, char16_t(8)));
  return Type(edit, text);
}

bool PressKey(UINT virtualKey, bool shift, bool control) {
  HWND target = GetFocus();
  if (!target) target = GetActiveWindow();
  if (!target) return false;
  Modifiers held(shift, control);
  gestures::Key(virtualKey);
  gestures::Settle();
  return true;
}

bool SelectRow(HWND list, int index, UINT mouseKeys) {
  if (!Reachable(list)) return false;
  if (IsClass(list, u"ComboBox")) return platform::controls::ChooseComboRow(list, index);
  if (index < 0 || index >= SendMessageW(list, LB_GETCOUNT, 0, 0)) return false;
  RECT row, client;
  GetClientRect(list, &client);
  SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&row));
  // A row cut off at either edge is scrolled too, since its middle might lie outside the list.
  // Scrolling moves the row, so its rectangle is read again.
  if (row.top < client.top || row.bottom > client.bottom) {
    SendMessageW(list, LB_SETTOPINDEX, index, 0);  // scrolled into view first
    SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&row));
  }
  POINT at{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
  gestures::Click(list, at, MK_LBUTTON, mouseKeys);
  return true;
}

bool SelectRowByText(HWND list, std::u16string_view text) {
  bool combo = IsClass(list, u"ComboBox");
  std::u16string wanted(text);
  // Starting at -1 searches from the first row, so the first of several equal rows wins. No match
  // gives a negative index.
  auto index = static_cast<int>(SendMessageW(list, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT,
                                             static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(wanted.c_str())));
  return index >= 0 && SelectRow(list, index);
}

bool DoubleClickRow(HWND list, int index) {
  // SelectRow makes the first click of the pair; the messages below add the second press and
  // release. The rectangle is read only afterwards, because selecting may have scrolled the list.
  if (!SelectRow(list, index)) return false;
  RECT row;
  SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&row));
  POINT at{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
  Mouse(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  Mouse(list, WM_LBUTTONUP, 0, at);
  gestures::Settle();
  return true;
}

bool ChooseMenuItem(UINT id) { return platform::user::ChoosePopupItem(id); }

bool ChooseMenuItemByText(std::u16string_view path) {
  return platform::user::ChoosePopupItemByPath(SplitPath(path));
}

bool CancelMenu() { return EndMenu() != FALSE; }

bool PickMenuItem(HWND window, UINT id) {
  HMENU bar = Reachable(window) ? GetMenu(window) : nullptr;
  return bar && PickAlong(window, bar, platform::user::PathToCommand(bar, id));
}

bool PickMenuItemByText(HWND window, std::u16string_view path) {
  HMENU bar = Reachable(window) ? GetMenu(window) : nullptr;
  return bar && PickAlong(window, bar, platform::user::PathToText(bar, SplitPath(path)));
}

bool Close(HWND window) {
  if (!IsWindow(window)) return false;
  SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  // True means that the window was asked to close. Its program may have refused, for example after
  // a question to the user.
  return true;
}

bool ResizeWindow(HWND window, int width, int height) {
  if (!IsWindow(window)) return false;
  // The zeros are ignored because of SWP_NOMOVE. Width and height are those of the whole window,
  // frame included.
  SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  gestures::Settle();
  return IsWindow(window) != FALSE;
}

bool MaximizeWindow(HWND window) {
  if (!IsWindow(window)) return false;
  SendMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  gestures::Settle();
  return IsWindow(window) != FALSE;
}

void PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The return has to follow at once: another round would fetch the quit message just posted,
      // again and again.
      PostQuitMessage(static_cast<int>(msg.wParam));  // left for the program's own loop
      return;
    }
    if (msg.hwnd)
      Route(msg);
    else
      DispatchMessageW(&msg);
  }
}

}  // namespace automation

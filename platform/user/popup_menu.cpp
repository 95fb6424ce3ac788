// popup_menu.cpp - TrackPopupMenu: a popup menu window, its notifications and the choice made in it.
#include "user/popup_menu.h"

#include <algorithm>
#include <unordered_map>

#include "user/modal_hook.h"
#include "user/menu_model.h"
#include "user/metrics.h"
#include "user/window_manager.h"
#include "win/error.h"
#include "win/sync.h"
#include "win/text.h"
#include "win/user.h"

#ifndef ERROR_POPUP_ALREADY_ACTIVE
#define ERROR_POPUP_ALREADY_ACTIVE 1446L
#endif

namespace platform::user {
namespace {

// One menu being tracked. It lives on the stack of TrackPopupMenuEx, and t_tracking points to it
// only while its loop runs.
struct Tracking {
  HMENU menu = nullptr;
  HWND owner = nullptr;
  HWND window = nullptr;
  bool notify = true;
  bool done = false;
  // Stays 0 when the menu is dismissed, which TrackPopupMenuEx takes as no choice.
  UINT chosen = 0;
  std::vector<HMENU> opened;  // submenus opened on the way to a choice
};

// Nested menus stack up here with the innermost last, and that is the one choices go to. Being per
// thread, it lets only the tracking thread choose.
thread_local std::vector<Tracking*> t_tracking;

// Which menu each popup window shows, guarded by Mutex(). ShowMenuWindow adds an entry and
// WM_NCDESTROY removes it.
std::unordered_map<HWND, HMENU>& PopupWindows() {
  static auto* windows = new std::unordered_map<HWND, HMENU>;
  return *windows;
}

// Returns a copy, so callers can send messages while walking the items even if a handler changes
// the menu. An unknown menu gives an empty list.
std::vector<MenuItem> ItemsOf(HMENU menu) {
  Lock lock(Mutex());
  Menu* m = FindMenu(menu);
  return m ? m->items : std::vector<MenuItem>();
}

void DrawOwnerItems(HWND window, HDC dc) {
  HMENU menu = MenuOfPopupWindow(window);
  HWND owner = GetWindow(window, GW_OWNER);
  auto items = ItemsOf(menu);
  for (size_t i = 0; i < items.size(); ++i) {
    if (!(items[i].type & MFT_OWNERDRAW)) continue;
    // Rows have a fixed height and follow the item index: item 3 spans 48 to 64.
    LONG top = static_cast<LONG>(i) * kItemHeight;
    UINT state = (items[i].state & MF_CHECKED ? ODS_CHECKED : 0) | (items[i].IsEnabled() ? 0 : ODS_GRAYED);
    DRAWITEMSTRUCT draw{ODT_MENU, 0, items[i].id, ODA_DRAWENTIRE, state, reinterpret_cast<HWND>(menu), dc,
                        {0, top, 200, top + kItemHeight}, items[i].data};
    SendMessageW(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw));
  }
}

LRESULT CALLBACK PopupMenuProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      DrawOwnerItems(window, dc);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_NCDESTROY: {
      Lock lock(Mutex());
      PopupWindows().erase(window);
      return 0;
    }
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

const SystemClassRegistrar kMenuClass({u"#32768", PopupMenuProc, CS_DBLCLKS | CS_SAVEBITS, 0, IDC_ARROW,
                                       COLOR_MENU + 1});

// Owner-drawn items are measured each time the menu shows.
void MeasureItems(const Tracking& t, HMENU menu) {
  // Measuring is a message to the owner, so TPM_NONOTIFY suppresses it too.
  if (!t.notify) return;
  for (auto& item : ItemsOf(menu)) {
    if (!(item.type & MFT_OWNERDRAW)) continue;
    MEASUREITEMSTRUCT measure{ODT_MENU, 0, item.id, 0, kItemHeight, item.data};
    SendMessageW(t.owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
  }
}

HWND ShowMenuWindow(HMENU menu, HWND owner, int x, int y) {
  // The height follows the item count: five items give 5 * 16 + 2 = 82, and an empty menu still
  // gets one row, 18.
  int count = static_cast<int>(ItemsOf(menu).size());
  HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, u"#32768", u"", WS_POPUP | WS_BORDER, x, y, 200,
                                std::max(count, 1) * kItemHeight + 2, owner, nullptr, nullptr, nullptr);
  if (!window) return nullptr;
  {
    Lock lock(Mutex());
    // Recorded before the window is shown, so that its first WM_PAINT can find the menu.
    PopupWindows()[window] = menu;
  }
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  return window;
}

// Ends the loop. The posted WM_NULL wakes it when it is waiting for messages, since setting the
// flag alone would not.
void Finish(Tracking& t) {
  t.done = true;
  if (t.window) PostMessageW(t.window, WM_NULL, 0, 0);
}

// Opens the submenus on a path of positions and chooses the item at its end.
bool ChooseAlong(Tracking& t, const std::vector<int>& path) {
  // Once a choice or dismissal is made, later choices are refused instead of replacing it.
  if (path.empty() || t.done) return false;
  HMENU current = t.menu;
  // All positions but the last name submenus: {2, 0, 1} opens the submenu at 2, then the one at 0
  // inside it, and leaves item 1 there to be chosen.
  for (size_t level = 0; level + 1 < path.size(); ++level) {
    HMENU sub = GetSubMenu(current, path[level]);
    if (!sub) return false;
    // A submenu is announced once per tracking. If an earlier attempt opened it and then failed,
    // say on a disabled item, the next attempt passes through silently.
    if (std::find(t.opened.begin(), t.opened.end(), sub) == t.opened.end()) {
      if (t.notify) {
        // For a submenu the low word of WM_MENUSELECT is its position; for a command, further
        // down, it is the item's id.
        SendMessageW(t.owner, WM_MENUSELECT, MAKEWPARAM(path[level], MF_POPUP | MF_HILITE),
                     reinterpret_cast<LPARAM>(current));
        SendMessageW(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(path[level], FALSE));
      }
      MeasureItems(t, sub);
      t.opened.push_back(sub);
    }
    current = sub;
  }
  // Looked up only now because the WM_INITMENUPOPUP handlers above may have enabled, disabled or
  // changed items. The copy lets the lock go before the owner is messaged.
  MenuItem item;
  {
    Lock lock(Mutex());
    MenuItem* found = FindMenuItem(current, static_cast<UINT>(path.back()), true);
    if (!found) return false;
    item = *found;
  }
  if (item.submenu || item.IsSeparator() || !item.IsEnabled()) return false;
  if (t.notify)
    SendMessageW(t.owner, WM_MENUSELECT, MAKEWPARAM(item.id, MF_HILITE | (item.state & MF_CHECKED)),
                 reinterpret_cast<LPARAM>(current));
  t.chosen = item.id;
  Finish(t);
  return true;
}

// Undoes the opening in reverse: the window goes first, then submenus are reported closed from the
// innermost out, then the menu itself. The owner may have died during the loop, so it is checked
// before any message.
void CloseMenu(Tracking& t) {
  if (IsWindow(t.window)) DestroyWindow(t.window);
  if (!t.notify || !IsWindow(t.owner)) return;
  for (auto it = t.opened.rbegin(); it != t.opened.rend(); ++it)
    SendMessageW(t.owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(*it), 0);
  SendMessageW(t.owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(t.menu), 0);
  // Flags of 0xFFFF with a null menu tell the owner that the menu has closed.
  SendMessageW(t.owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  SendMessageW(t.owner, WM_EXITMENULOOP, TRUE, 0);
}

void RunMenuLoop(Tracking& t) {
  platform::ModalWindow modal;
  modal.kind = platform::ModalKind::PopupMenu;
  modal.window = t.window;
  modal.owner = t.owner;
  modal.menu = t.menu;
  // Holds a reference to the tracking on the caller's stack, so it may be called only until
  // TrackPopupMenuEx returns.
  modal.cancel = [&t] { Finish(t); };
  // The watcher may choose during this call, in which case the loop below does not run at all. It
  // may also return true and choose later, while the loop pumps messages.
  bool answered = platform::user::AnnounceModal(modal);
  // Nobody can choose from a menu nobody answers: it closes as if dismissed.
  if (!answered) Finish(t);
  while (!t.done) {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // Posted again so that the program's outer message loop also sees the quit; this loop has
        // already removed it.
        PostQuitMessage(static_cast<int>(msg.wParam));
        Finish(t);
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      continue;
    }
    if (t.notify && IsWindow(t.owner))
      SendMessageW(t.owner, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(t.window));
    // The WM_ENTERIDLE handler may have made the choice, so this is checked before waiting.
    if (t.done) break;
    DWORD patience = platform::user::ModalIdleTimeout();
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, patience, QS_ALLINPUT) == WAIT_TIMEOUT)
      platform::user::ReportStalledModal(modal);
  }
}

}  // namespace

bool ChoosePopupItem(UINT id) {
  if (t_tracking.empty()) return false;
  return ChooseAlong(*t_tracking.back(), PathToCommand(t_tracking.back()->menu, id));
}

bool ChoosePopupItemByPath(const std::vector<std::u16string>& path) {
  if (t_tracking.empty()) return false;
  return ChooseAlong(*t_tracking.back(), PathToText(t_tracking.back()->menu, path));
}

HMENU MenuOfPopupWindow(HWND window) {
  Lock lock(Mutex());
  auto& windows = PopupWindows();
  auto it = windows.find(window);
  return it == windows.end() ? nullptr : it->second;
}

// Searches depth first and returns the first match. Command 7 at position 1 of the submenu at
// position 2 gives {2, 1}: the inner call returns {1} and 2 is put in front. An item with a
// submenu is not matched by its own id.
std::vector<int> PathToCommand(HMENU menu, UINT id) {
  auto items = ItemsOf(menu);
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].submenu) {
      auto below = PathToCommand(items[i].submenu, id);
      if (!below.empty()) {
        below.insert(below.begin(), static_cast<int>(i));
        return below;
      }
    } else if (!items[i].IsSeparator() && items[i].id == id) {
      return {static_cast<int>(i)};
    }
  }
  return {};
}

std::u16string WithoutMnemonic(std::u16string_view label) {
  std::u16string plain;
  for (size_t i = 0; i < label.size(); ++i) {
    // Skips the '&' and keeps what follows: "&File" gives "File" and "A && B" gives "A & B". A
    // lone '&' at the end is kept.
    if (label[i] == u'&' && i + 1 < label.size()) ++i;
    if (label[i] == u'\t') break;  // the accelerator text after a tab is not part of the name
    plain.push_back(label[i]);
  }
  return plain;
}

std::vector<int> PathToText(HMENU menu, const std::vector<std::u16string>& texts) {
  std::vector<int> path;
  HMENU current = menu;
  for (size_t level = 0; level < texts.size(); ++level) {
    auto items = ItemsOf(current);
    // Both sides are stripped, so "&Open", "open" and "Open\tCtrl+O" all match. Among equal texts
    // the first item wins.
    auto wanted = WithoutMnemonic(texts[level]);
    auto it = std::find_if(items.begin(), items.end(),
                           [&](const MenuItem& item) { return text::EqualNoCase(WithoutMnemonic(item.text), wanted); });
    if (it == items.end()) return {};
    path.push_back(static_cast<int>(it - items.begin()));
    if (level + 1 < texts.size()) {
      if (!it->submenu) return {};
      current = it->submenu;
    }
  }
  return path;
}

}  // namespace platform::user

using namespace platform::user;

WINBASEAPI BOOL WINAPI TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND window, LPTPMPARAMS) {
  if (!IsMenu(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  if (!CheckWindow(window)) return FALSE;
  // A second menu on the same thread needs TPM_RECURSE, as when a handler opens one while another
  // is tracked.
  if (!t_tracking.empty() && !(flags & TPM_RECURSE)) {
    SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
    return FALSE;
  }
  Tracking t;
  t.menu = menu;
  t.owner = window;
  t.notify = !(flags & TPM_NONOTIFY);
  if (t.notify) {
    SendMessageW(window, WM_ENTERMENULOOP, TRUE, 0);
    SendMessageW(window, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    SendMessageW(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
  }
  if (!IsMenu(menu) || !IsWindow(window)) return FALSE;  // a handler took them away
  MeasureItems(t, menu);
  t.window = ShowMenuWindow(menu, window, x, y);
  t_tracking.push_back(&t);
  RunMenuLoop(t);
  // Removed before CloseMenu sends its messages, so handlers no longer find this menu as the one
  // being tracked.
  t_tracking.pop_back();
  CloseMenu(t);
  // With TPM_RETURNCMD the id is the result and no WM_COMMAND follows. Otherwise the command is
  // posted, so the owner handles it after this function has returned.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(t.chosen);
  if (t.chosen && IsWindow(window)) PostMessageW(window, WM_COMMAND, MAKEWPARAM(t.chosen, 0), 0);
  return TRUE;
}

WINBASEAPI BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND window, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, window, nullptr);
}

// Ends each menu tracked on this thread, nested ones included, without touching any choice already
// made. The loops then unwind from the innermost.
WINBASEAPI BOOL WINAPI EndMenu() {
  if (t_tracking.empty()) return FALSE;
  for (auto* t : t_tracking) {
    t->done = true;
    if (t->window) PostMessageW(t->window, WM_NULL, 0, 0);
  }
  return TRUE;
}

// accelerators.cpp - accelerator tables and the translation of keys into commands.
#include <algorithm>
#include <map>
#include <unordered_map>

#include "user/menu_model.h"
#include "user/resource_store.h"
#include "user/window_manager.h"
#include "win/error.h"
#include "win/user.h"

using namespace platform::user;

namespace {

// Keeps accelerator tables under numeric handles and turns a key message into a WM_COMMAND for a
// window. A table enters through CreateAcceleratorTableW or, from a resource, through
// LoadAcceleratorsW; both store it with Add. TranslateAcceleratorW copies the table, finds the
// first entry that Matches and asks CommandAllowed before it sends the command. The tables are
// shared state guarded by Mutex(), which is released before messages go out, because their
// handlers may change menus, tables or windows.
struct AcceleratorTables {
  std::unordered_map<uintptr_t, std::vector<ACCEL>> tables;
  std::map<std::tuple<HINSTANCE, WORD, std::u16string>, uintptr_t> loaded;  // a resource loads once
  uintptr_t next = 0x90010;
};

AcceleratorTables& Tables() {
  static auto* tables = new AcceleratorTables;
  return *tables;
}

// Takes the lock itself. Handle values only count up, by 4, so the handle of a destroyed table is
// not given to a later one.
HACCEL Add(std::vector<ACCEL> entries) {
  Lock lock(Mutex());
  auto& t = Tables();
  uintptr_t value = t.next;
  t.next += 4;
  t.tables.emplace(value, std::move(entries));
  return reinterpret_cast<HACCEL>(value);
}

bool Matches(const ACCEL& a, const MSG& msg) {
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
  if (a.fVirt & FVIRTKEY) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    // The modifiers must match exactly, not just include the required ones: an entry for Ctrl+S
    // does not fire on Ctrl+Shift+S.
    return msg.wParam == a.key && shift == ((a.fVirt & FSHIFT) != 0) && control == ((a.fVirt & FCONTROL) != 0) &&
           alt == ((a.fVirt & FALT) != 0);
  }
  if (msg.message != WM_CHAR && msg.message != WM_SYSCHAR) return false;
  // The character already reflects Shift and Ctrl, so only Alt is compared.
  return msg.wParam == a.key && alt == ((a.fVirt & FALT) != 0);
}

// As on Windows: a command that is an item of the window's menu is announced with WM_INITMENU (and
// WM_INITMENUPOPUP for its popup), and is not sent when the item is disabled.
bool CommandAllowed(HWND window, WORD command) {
  if (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) return true;
  HMENU bar = GetMenu(window);
  if (!bar) return true;
  HMENU owner = nullptr;
  int position = 0;
  {
    Lock lock(Mutex());
    // A command that is not in the menu has no item that could be disabled, so it passes.
    if (!FindMenuItem(bar, command, false, &owner, &position)) return true;
  }
  if (!IsWindowEnabled(window)) return false;
  SendMessageW(window, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
  if (owner != bar) {
    HMENU parent = nullptr;
    int popupPosition = 0;
    {
      Lock lock(Mutex());
      FindParentOfPopup(bar, owner, &parent, &popupPosition);
    }
    SendMessageW(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(owner), popupPosition);
  }
  // Read only after the messages above, whose handlers may enable or grey the item. The value -1
  // means the item was not found; it has every bit set and would otherwise pass for disabled.
  UINT state = GetMenuState(bar, command, MF_BYCOMMAND);
  return state == static_cast<UINT>(-1) || !(state & (MF_DISABLED | MF_GRAYED));
}

}  // namespace

WINBASEAPI HACCEL WINAPI CreateAcceleratorTableW(LPACCEL entries, int count) {
  if (!entries || count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Add(std::vector<ACCEL>(entries, entries + count));
}

WINBASEAPI BOOL WINAPI DestroyAcceleratorTable(HACCEL table) {
  Lock lock(Mutex());
  auto& t = Tables();
  for (auto& [key, value] : t.loaded)
    if (value == reinterpret_cast<uintptr_t>(table)) return TRUE;  // loaded tables live with their module
  return t.tables.erase(reinterpret_cast<uintptr_t>(table)) ? TRUE : FALSE;
}

WINBASEAPI int WINAPI CopyAcceleratorTableW(HACCEL table, LPACCEL entries, int count) {
  Lock lock(Mutex());
  auto& t = Tables();
  auto it = t.tables.find(reinterpret_cast<uintptr_t>(table));
  if (it == t.tables.end()) {
    SetLastError(ERROR_INVALID_ACCEL_HANDLE);
    return 0;
  }
  // Without a buffer the call reports how many entries one would need.
  if (!entries) return static_cast<int>(it->second.size());
  int copied = std::min(count, static_cast<int>(it->second.size()));
  std::copy_n(it->second.begin(), copied, entries);
  return copied;
}

WINBASEAPI HACCEL WINAPI LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name) {
  platform::ResourceName resource(name);
  auto key = std::make_tuple(instance, resource.Id(), resource.Name());
  {
    Lock lock(Mutex());
    auto& t = Tables();
    auto it = t.loaded.find(key);
    if (it != t.loaded.end()) return reinterpret_cast<HACCEL>(it->second);
  }
  auto entries = FindAcceleratorTemplate(instance, resource);
  if (!entries) return nullptr;
  HACCEL table = Add(std::move(*entries));
  Lock lock(Mutex());
  Tables().loaded[key] = reinterpret_cast<uintptr_t>(table);
  return table;
}

WINBASEAPI int WINAPI TranslateAcceleratorW(HWND window, HACCEL table, LPMSG msg) {
  if (!msg || !CheckWindow(window)) return 0;
  std::vector<ACCEL> entries;
  {
    Lock lock(Mutex());
    auto& t = Tables();
    auto it = t.tables.find(reinterpret_cast<uintptr_t>(table));
    if (it == t.tables.end()) {
      SetLastError(ERROR_INVALID_ACCEL_HANDLE);
      return 0;
    }
    // A copy, since a handler run below may destroy the table while the loop is still walking it.
    entries = it->second;
  }
  for (const ACCEL& a : entries) {
    if (!Matches(a, *msg)) continue;
    // The menu messages in CommandAllowed can lead to the window's destruction, hence the second
    // check. The 1 in the high word marks the command as coming from an accelerator.
    if (CommandAllowed(window, a.cmd) && IsWindow(window))
      SendMessageW(window, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;  // the key was an accelerator even when its command was disabled
  }
  return 0;
}

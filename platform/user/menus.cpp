// menus.cpp - menu bars and popup menus: their items, states and the windows that show them.
#include <algorithm>
#include <unordered_map>

#include "user/menu_model.h"
#include "user/resource_store.h"
#include "user/window_internal.h"
#include "user/window_manager.h"
#include "win/error.h"

namespace platform::user {
namespace {

// Keeps the menus in one table from handle value to Menu, and serves the menu calls as lookups and
// edits on it under the window manager's lock. A popup is a table entry of its own that its parent
// item names by handle, so a tree is walked by looking up each submenu in turn. Items enter
// through Insert and leave through Remove, while Destroy erases a menu and the popups below it.
// Pointers from FindMenu and FindMenuItem must not outlive the lock. For a window that is not a
// child, the id field holds the handle of its menu bar.
struct MenuTable {
  std::unordered_map<uintptr_t, Menu> menus;
  uintptr_t next = 0x70010;
};

MenuTable& Menus() {
  static auto* table = new MenuTable;
  return *table;
}

HMENU NewMenu(bool popup) {
  Lock lock(Mutex());
  auto& table = Menus();
  // Handles step by 4: 0x70010, then 0x70014. The counter does not go back when a menu is
  // destroyed, so a stale handle is not mistaken for a newer menu.
  uintptr_t value = table.next;
  table.next += 4;
  table.menus[value].popup = popup;
  return reinterpret_cast<HMENU>(value);
}

// Destroys a menu and, through its items, the popups below it. An unknown handle is ignored
// without setting an error, so callers that must report one check first.
void Destroy(HMENU menu) {
  std::vector<HMENU> submenus;
  {
    Lock lock(Mutex());
    auto& table = Menus();
    auto it = table.menus.find(reinterpret_cast<uintptr_t>(menu));
    if (it == table.menus.end()) return;
    // The popup handles are copied out because erasing the menu below frees its items.
    for (auto& item : it->second.items)
      if (item.submenu) submenus.push_back(item.submenu);
    // The window lets go of the menu only if it still names this one; by now its id may hold
    // another menu's handle.
    if (Window* w = FindQuiet(it->second.window); w && w->id == reinterpret_cast<UINT_PTR>(menu)) w->id = 0;
    table.menus.erase(it);
  }
  // The parent is already erased at this point, so a popup reached a second time is simply not
  // found and the recursion ends there.
  for (HMENU sub : submenus) Destroy(sub);
}

HMENU Build(const std::vector<MenuEntry>& entries, bool popup) {
  HMENU menu = NewMenu(popup);
  for (auto& entry : entries) {
    // An entry with children is a popup even without MF_POPUP, and one with the flag but no
    // children becomes an empty popup.
    bool isPopup = !entry.items.empty() || (entry.flags & MF_POPUP);
    if (isPopup) {
      // The popup is built before it is appended, because Insert refuses a submenu handle that is
      // not in the table.
      HMENU sub = Build(entry.items, true);
      AppendMenuW(menu, (entry.flags & ~MF_POPUP) | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), entry.text.c_str());
    } else {
      AppendMenuW(menu, entry.flags, entry.id, entry.text.c_str());
    }
  }
  return menu;
}

// An item made from the MF_* flags of AppendMenu, InsertMenu and ModifyMenu.
MenuItem ItemFromFlags(UINT flags, UINT_PTR idOrPopup, LPCWSTR content) {
  MenuItem item;
  // Only bits that describe the item are kept. Flags that steer the call, such as MF_BYPOSITION,
  // are dropped here and read by the callers.
  item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  item.type = flags & (MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY);
  // One kind of content is chosen, in the order separator, bitmap, owner-draw, text. For a bitmap
  // or an owner-drawn item the content pointer is really a handle or the caller's own value, so it
  // must not be read as a string.
  if (flags & MF_SEPARATOR) {
    item.type |= MFT_SEPARATOR;
  } else if (flags & MF_BITMAP) {
    item.type |= MFT_BITMAP;
    item.bitmap = reinterpret_cast<HBITMAP>(const_cast<LPWSTR>(content));
  } else if (flags & MF_OWNERDRAW) {
    item.type |= MFT_OWNERDRAW;
    item.data = reinterpret_cast<ULONG_PTR>(content);
  } else if (content) {
    item.text = content;
  }
  if (flags & MF_POPUP) {
    item.submenu = reinterpret_cast<HMENU>(idOrPopup);
    item.id = static_cast<UINT>(idOrPopup);  // as on Windows: a popup's id is its handle's value
  } else {
    item.id = static_cast<UINT>(idOrPopup);
  }
  return item;
}

bool ValidItemInfo(LPCMENUITEMINFOW info) {
  // Two sizes are accepted: the whole structure and the shorter layout that ends just before
  // hbmpItem. A null pointer fails the same way as a wrong size.
  if (info && (info->cbSize == sizeof(MENUITEMINFOW) || info->cbSize == offsetof(MENUITEMINFOW, hbmpItem)))
    return true;
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

// Changes only the fields that fMask names, so the same code can fill a fresh item for
// InsertMenuItemW and update an existing one for SetMenuItemInfoW.
void ApplyItemInfo(MenuItem& item, const MENUITEMINFOW& info) {
  // MIIM_TYPE replaces type and content together. The old text is cleared first, so an item turned
  // into a separator or a bitmap does not keep it.
  if (info.fMask & MIIM_TYPE) {
    item.type = info.fType;
    item.text.clear();
    if ((info.fType & (MFT_BITMAP | MFT_SEPARATOR | MFT_OWNERDRAW)) == 0 && info.dwTypeData) item.text = info.dwTypeData;
    if (info.fType & MFT_BITMAP) item.bitmap = reinterpret_cast<HBITMAP>(info.dwTypeData);
  }
  // The bitmap bit is taken from the item and not from the caller, so only MIIM_TYPE can turn an
  // item into a bitmap or back.
  if (info.fMask & MIIM_FTYPE) item.type = (item.type & MFT_BITMAP) | (info.fType & ~MFT_BITMAP);
  if (info.fMask & MIIM_STRING) item.text = info.dwTypeData ? info.dwTypeData : u"";
  if (info.fMask & MIIM_BITMAP) item.bitmap = info.hbmpItem;
  if (info.fMask & MIIM_STATE) item.state = info.fState;
  if (info.fMask & MIIM_ID) item.id = info.wID;
  if (info.fMask & MIIM_SUBMENU) item.submenu = info.hSubMenu;
  if (info.fMask & MIIM_DATA) item.data = info.dwItemData;
  if (info.fMask & MIIM_CHECKMARKS) {
    item.checked = info.hbmpChecked;
    item.unchecked = info.hbmpUnchecked;
  }
}

// Call with the lock held, as for FindMenu; the difference is that a missing menu also sets the
// last error.
Menu* FindMenuOrFail(HMENU menu) {
  Menu* m = FindMenu(menu);
  if (!m) SetLastError(ERROR_INVALID_MENU_HANDLE);
  return m;
}

bool Insert(HMENU menu, UINT position, bool byPosition, MenuItem item) {
  Lock lock(Mutex());
  Menu* m = FindMenuOrFail(menu);
  if (!m) return false;
  // Checked before anything changes, so a refused insert leaves both menus as they were.
  if (item.submenu && !FindMenu(item.submenu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return false;
  }
  // A menu made with CreateMenu becomes a popup once an item refers to it.
  if (item.submenu) FindMenu(item.submenu)->popup = true;
  if (byPosition) {
    // A position past the end means append: with 3 items, 3 and 0xFFFFFFFF both insert at index 3.
    size_t at = position >= m->items.size() ? m->items.size() : position;
    m->items.insert(m->items.begin() + static_cast<long>(at), std::move(item));
    return true;
  }
  HMENU owner;
  int at;
  // By command the match may lie in a nested popup. The new item then goes into that popup, just
  // before the match, and not into the menu passed in.
  if (!FindMenuItem(menu, position, false, &owner, &at)) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return false;
  }
  auto& items = FindMenu(owner)->items;
  items.insert(items.begin() + at, std::move(item));
  return true;
}

// Takes an item out of its menu; the removed item is returned so that its popup may be destroyed.
bool Remove(HMENU menu, UINT position, UINT flags, MenuItem* removed) {
  Lock lock(Mutex());
  if (!FindMenuOrFail(menu)) return false;
  HMENU owner;
  int at;
  if (!FindMenuItem(menu, position, (flags & MF_BYPOSITION) != 0, &owner, &at)) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return false;
  }
  auto& items = FindMenu(owner)->items;
  *removed = std::move(items[static_cast<size_t>(at)]);
  // Only the item goes. Its popup stays in the table under its own handle, and the caller decides
  // through the returned item whether to destroy it.
  items.erase(items.begin() + at);
  return true;
}

}  // namespace

Menu* FindMenu(HMENU menu) {
  auto& table = Menus();
  auto it = table.menus.find(reinterpret_cast<uintptr_t>(menu));
  return it == table.menus.end() ? nullptr : &it->second;
}

// By position it looks only in the given menu; by command it also searches the popups below. The
// outputs are written only on success.
MenuItem* FindMenuItem(HMENU menu, UINT item, bool byPosition, HMENU* owner, int* position) {
  Menu* m = FindMenu(menu);
  if (!m) return nullptr;
  if (byPosition) {
    if (item >= m->items.size()) return nullptr;
    if (owner) *owner = menu;
    if (position) *position = static_cast<int>(item);
    return &m->items[item];
  }
  // Depth first, with an item tested before its own popup. If item 0's popup and item 1 both use
  // id 5, the one inside the popup is found.
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& candidate = m->items[i];
    if (candidate.id == item) {
      if (owner) *owner = menu;
      if (position) *position = static_cast<int>(i);
      return &candidate;
    }
    if (candidate.submenu)
      if (MenuItem* found = FindMenuItem(candidate.submenu, item, false, owner, position)) return found;
  }
  return nullptr;
}

// Finds the direct parent: the items of root are compared first, and each popup is searched before
// moving to the next item. On failure the outputs are left untouched.
bool FindParentOfPopup(HMENU root, HMENU popup, HMENU* parent, int* position) {
  Menu* m = FindMenu(root);
  if (!m) return false;
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (m->items[i].submenu == popup) {
      *parent = root;
      *position = static_cast<int>(i);
      return true;
    }
    if (m->items[i].submenu && FindParentOfPopup(m->items[i].submenu, popup, parent, position)) return true;
  }
  return false;
}

void DestroyMenuOfWindow(HMENU menu) { Destroy(menu); }

HMENU LoadClassMenu(HINSTANCE instance, const std::u16string& name, WORD id) {
  // A nonzero id takes precedence; the name is used only when id is 0.
  return LoadMenuW(instance, id ? MAKEINTRESOURCEW(id) : name.c_str());
}

}  // namespace platform::user

using namespace platform::user;

WINBASEAPI HMENU WINAPI CreateMenu() { return NewMenu(false); }
WINBASEAPI HMENU WINAPI CreatePopupMenu() { return NewMenu(true); }

WINBASEAPI BOOL WINAPI DestroyMenu(HMENU menu) {
  {
    Lock lock(Mutex());
    // Destroy says nothing about an unknown handle, so this check is what gives the caller FALSE
    // and an error. Its lock is released before Destroy takes its own.
    if (!FindMenuOrFail(menu)) return FALSE;
  }
  Destroy(menu);
  return TRUE;
}

WINBASEAPI BOOL WINAPI IsMenu(HMENU menu) {
  Lock lock(Mutex());
  return FindMenu(menu) ? TRUE : FALSE;
}

WINBASEAPI HMENU WINAPI LoadMenuW(HINSTANCE instance, LPCWSTR name) {
  auto entries = FindMenuTemplate(instance, platform::ResourceName(name));
  if (!entries) return nullptr;
  // The top level is built as a menu bar; Build marks the levels below it as popups.
  return Build(*entries, false);
}

WINBASEAPI BOOL WINAPI AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCWSTR item) {
  // The largest UINT lies past the last item, so Insert places the new one at the end.
  return Insert(menu, static_cast<UINT>(-1), true, ItemFromFlags(flags, idOrPopup, item)) ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR item) {
  return Insert(menu, position, (flags & MF_BYPOSITION) != 0, ItemFromFlags(flags, idOrPopup, item)) ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR content) {
  HMENU oldPopup = nullptr;
  {
    Lock lock(Mutex());
    if (!FindMenuOrFail(menu)) return FALSE;
    MenuItem* item = FindMenuItem(menu, position, (flags & MF_BYPOSITION) != 0);
    if (!item) {
      SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
      return FALSE;
    }
    // The replacement starts from a blank item, so the old check mark bitmaps and item data do not
    // carry over.
    MenuItem replacement = ItemFromFlags(flags, idOrPopup, content);
    // A popup that the new item also uses must survive, so only one that is really being replaced
    // is noted for destruction after the lock is released.
    if (item->submenu && item->submenu != replacement.submenu) oldPopup = item->submenu;
    *item = std::move(replacement);
  }
  if (oldPopup) Destroy(oldPopup);  // the old popup goes with the item it belonged to
  return TRUE;
}

WINBASEAPI BOOL WINAPI InsertMenuItemW(HMENU menu, UINT position, BOOL byPosition, LPCMENUITEMINFOW info) {
  if (!ValidItemInfo(info)) return FALSE;
  MenuItem item;
  // Fields not named in fMask keep the defaults of MenuItem, which make an enabled, unchecked text
  // item with id 0.
  ApplyItemInfo(item, *info);
  return Insert(menu, position, byPosition != FALSE, std::move(item)) ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI SetMenuItemInfoW(HMENU menu, UINT position, BOOL byPosition, LPCMENUITEMINFOW info) {
  if (!ValidItemInfo(info)) return FALSE;
  Lock lock(Mutex());
  if (!FindMenuOrFail(menu)) return FALSE;
  MenuItem* item = FindMenuItem(menu, position, byPosition != FALSE);
  if (!item) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  ApplyItemInfo(*item, *info);
  if (item->submenu)
    if (Menu* sub = FindMenu(item->submenu)) sub->popup = true;
  return TRUE;
}

WINBASEAPI BOOL WINAPI GetMenuItemInfoW(HMENU menu, UINT position, BOOL byPosition, LPMENUITEMINFOW info) {
  if (!ValidItemInfo(info)) return FALSE;
  Lock lock(Mutex());
  if (!FindMenuOrFail(menu)) return FALSE;
  MenuItem* item = FindMenuItem(menu, position, byPosition != FALSE);
  if (!item) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  UINT mask = info->fMask;
  if (mask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = item->type;
  if (mask & (MIIM_TYPE | MIIM_STRING)) {
    bool isText = !(item->type & (MFT_BITMAP | MFT_SEPARATOR | MFT_OWNERDRAW));
    // For a bitmap item MIIM_TYPE hands the handle back through dwTypeData, mirroring how
    // ApplyItemInfo takes it. No characters are copied and cch is left alone.
    if ((mask & MIIM_TYPE) && (item->type & MFT_BITMAP)) {
      info->dwTypeData = reinterpret_cast<LPWSTR>(item->bitmap);
    } else if (isText || (mask & MIIM_STRING)) {
      UINT length = static_cast<UINT>(item->text.size());
      // With the text "Paste" and cch 4, three characters and a terminator are written and cch
      // becomes 3. Without a buffer, or with cch 0, cch becomes the full length 5, so a caller can
      // ask for the size first and must allow one more for the terminator.
      if (info->dwTypeData && info->cch > 0) {
        UINT count = std::min(length, info->cch - 1);
        std::copy_n(item->text.data(), count, info->dwTypeData);
        info->dwTypeData[count] = 0;
        info->cch = count;
      } else {
        info->cch = length;
      }
    }
  }
  if (mask & MIIM_BITMAP) info->hbmpItem = item->bitmap;
  if (mask & MIIM_STATE) info->fState = item->state;
  if (mask & MIIM_ID) info->wID = item->id;
  if (mask & MIIM_SUBMENU) info->hSubMenu = item->submenu;
  if (mask & MIIM_DATA) info->dwItemData = item->data;
  if (mask & MIIM_CHECKMARKS) {
    info->hbmpChecked = item->checked;
    info->hbmpUnchecked = item->unchecked;
  }
  return TRUE;
}

WINBASEAPI BOOL WINAPI DeleteMenu(HMENU menu, UINT position, UINT flags) {
  MenuItem removed;
  if (!Remove(menu, position, flags, &removed)) return FALSE;
  // This is the difference from RemoveMenu, which leaves the popup alive for the caller to reuse
  // or destroy.
  if (removed.submenu) Destroy(removed.submenu);
  return TRUE;
}

WINBASEAPI BOOL WINAPI RemoveMenu(HMENU menu, UINT position, UINT flags) {
  MenuItem removed;
  return Remove(menu, position, flags, &removed) ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  Lock lock(Mutex());
  MenuItem* found = FindMenuItem(menu, item, (enable & MF_BYPOSITION) != 0);
  // -1 marks a missing item, since 0 is a valid answer for one that was enabled.
  if (!found) return static_cast<BOOL>(-1);
  UINT previous = found->state & (MF_GRAYED | MF_DISABLED);
  // Both bits are replaced together, so passing neither enables the item, whichever of the two was
  // set before.
  found->state = (found->state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return static_cast<BOOL>(previous);
}

WINBASEAPI DWORD WINAPI CheckMenuItem(HMENU menu, UINT item, UINT check) {
  Lock lock(Mutex());
  MenuItem* found = FindMenuItem(menu, item, (check & MF_BYPOSITION) != 0);
  if (!found) return static_cast<DWORD>(-1);
  DWORD previous = found->state & MF_CHECKED;
  found->state = (found->state & ~MF_CHECKED) | (check & MF_CHECKED);
  return previous;
}

WINBASEAPI BOOL WINAPI CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  Lock lock(Mutex());
  bool byPosition = (flags & MF_BYPOSITION) != 0;
  HMENU owner;
  int from, to;
  if (!FindMenuItem(menu, first, byPosition, &owner, &from)) return FALSE;
  HMENU lastOwner;
  // Both ends must lie in the same menu. By command they could be found in different popups, and
  // then indexes from and to would not belong to one list.
  if (!FindMenuItem(menu, last, byPosition, &lastOwner, &to) || lastOwner != owner) return FALSE;
  bool found = false;
  auto& items = FindMenu(owner)->items;
  // The ends may come in either order, and items outside the range keep their state.
  for (int i = std::min(from, to); i <= std::max(from, to); ++i) {
    MenuItem& item = items[static_cast<size_t>(i)];
    // check is read the same way as first and last: as an index by position, otherwise as an id.
    bool chosen = byPosition ? static_cast<UINT>(i) == check : item.id == check;
    if (chosen) {
      item.state |= MF_CHECKED;
      item.type |= MFT_RADIOCHECK;
      found = true;
    } else {
      item.state &= ~MF_CHECKED;
    }
  }
  return found ? TRUE : FALSE;
}

WINBASEAPI UINT WINAPI GetMenuState(HMENU menu, UINT item, UINT flags) {
  Lock lock(Mutex());
  MenuItem* found = FindMenuItem(menu, item, (flags & MF_BYPOSITION) != 0);
  if (!found) return static_cast<UINT>(-1);
  if (found->submenu) {
    Menu* sub = FindMenu(found->submenu);
    UINT count = sub ? static_cast<UINT>(sub->items.size()) : 0;
    // For a popup the item count sits above the low byte: 3 items under a grayed entry (1) with
    // MF_POPUP (0x10) give 0x0311. The mask keeps the other flags from spilling into the count.
    return (count << 8) | ((found->state | found->type | MF_POPUP) & 0xFF);
  }
  return found->state | found->type;
}

WINBASEAPI int WINAPI GetMenuItemCount(HMENU menu) {
  Lock lock(Mutex());
  Menu* m = FindMenuOrFail(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

WINBASEAPI UINT WINAPI GetMenuItemID(HMENU menu, int position) {
  Lock lock(Mutex());
  // A negative position is caught before the cast, which would turn it into a huge index.
  MenuItem* item = position < 0 ? nullptr : FindMenuItem(menu, static_cast<UINT>(position), true);
  // A popup has no command to send, so it answers -1 although its item does store an id.
  if (!item || item->submenu) return static_cast<UINT>(-1);
  return item->id;
}

WINBASEAPI HMENU WINAPI GetSubMenu(HMENU menu, int position) {
  Lock lock(Mutex());
  MenuItem* item = position < 0 ? nullptr : FindMenuItem(menu, static_cast<UINT>(position), true);
  return item ? item->submenu : nullptr;
}

WINBASEAPI int WINAPI GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int maxCount, UINT flags) {
  Lock lock(Mutex());
  MenuItem* found = FindMenuItem(menu, item, (flags & MF_BYPOSITION) != 0);
  if (buffer && maxCount > 0) buffer[0] = 0;
  if (!found) return 0;
  // Without a buffer the answer is the full length, not counting the terminator.
  if (!buffer || maxCount <= 0) return static_cast<int>(found->text.size());
  // One place is kept for the terminator: "Paste" with maxCount 4 is cut to "Pas" and returns 3.
  int count = std::min(static_cast<int>(found->text.size()), maxCount - 1);
  std::copy_n(found->text.data(), count, buffer);
  buffer[count] = 0;
  return count;
}

WINBASEAPI BOOL WINAPI SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition) {
  Lock lock(Mutex());
  Menu* m = FindMenuOrFail(menu);
  if (!m) return FALSE;
  MenuItem* chosen = nullptr;
  // -1 skips the search, so the loop below just clears the present default.
  if (item != static_cast<UINT>(-1)) {
    for (size_t i = 0; i < m->items.size() && !chosen; ++i)
      if (byPosition ? i == item : m->items[i].id == item) chosen = &m->items[i];
    // Failing before the flags are cleared keeps the old default when the requested item does not
    // exist.
    if (!chosen) {
      SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
      return FALSE;
    }
  }
  // Clearing the whole menu first keeps at most one default in it.
  for (auto& i : m->items) i.state &= ~MFS_DEFAULT;
  if (chosen) chosen->state |= MFS_DEFAULT;
  return TRUE;
}

WINBASEAPI UINT WINAPI GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags) {
  Lock lock(Mutex());
  Menu* m = FindMenuOrFail(menu);
  if (!m) return static_cast<UINT>(-1);
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& item = m->items[i];
    if (!(item.state & MFS_DEFAULT)) continue;
    // A disabled default counts as none unless the caller asks for disabled items too.
    if (!item.IsEnabled() && !(flags & GMDI_USEDISABLED)) return static_cast<UINT>(-1);
    if (item.submenu && (flags & GMDI_GOINTOPOPUPS)) {
      // The call takes the lock again while this one holds it, so the mutex must allow re-entry by
      // its own thread. If the popup has no default of its own, the item that opens it is the
      // answer.
      UINT inner = GetMenuDefaultItem(item.submenu, byPosition, flags);
      if (inner != static_cast<UINT>(-1)) return inner;
    }
    return byPosition ? static_cast<UINT>(i) : item.id;
  }
  return static_cast<UINT>(-1);
}

WINBASEAPI BOOL WINAPI SetMenuInfo(HMENU menu, LPCMENUINFO info) {
  Lock lock(Mutex());
  Menu* m = FindMenuOrFail(menu);
  if (!m || !info || info->cbSize != sizeof(MENUINFO)) return FALSE;
  if (info->fMask & MIM_STYLE) m->style = info->dwStyle;
  if (info->fMask & MIM_MENUDATA) m->menuData = info->dwMenuData;
  if (info->fMask & MIM_HELPID) m->helpId = info->dwContextHelpID;
  return TRUE;
}

WINBASEAPI BOOL WINAPI GetMenuInfo(HMENU menu, LPMENUINFO info) {
  Lock lock(Mutex());
  Menu* m = FindMenuOrFail(menu);
  if (!m || !info || info->cbSize != sizeof(MENUINFO)) return FALSE;
  if (info->fMask & MIM_STYLE) info->dwStyle = m->style;
  if (info->fMask & MIM_MENUDATA) info->dwMenuData = m->menuData;
  if (info->fMask & MIM_HELPID) info->dwContextHelpID = m->helpId;
  // The menu stores no height limit or background brush, so these two report 0 and null.
  if (info->fMask & MIM_MAXHEIGHT) info->cyMax = 0;
  if (info->fMask & MIM_BACKGROUND) info->hbrBack = nullptr;
  return TRUE;
}

WINBASEAPI BOOL WINAPI SetMenu(HWND window, HMENU menu) {
  {
    Lock lock(Mutex());
    Window* w = Find(window);
    if (!w) return FALSE;
    // A child window's id is its control id, which a menu handle would overwrite.
    if (w->IsChild()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    if (menu) {
      Menu* m = FindMenuOrFail(menu);
      if (!m) return FALSE;
      m->window = window;
    }
    // The previous menu forgets this window, unless the same menu is being set again; then the
    // link made just above has to stay.
    if (Menu* old = FindMenu(reinterpret_cast<HMENU>(w->id)); old && old != FindMenu(menu)) old->window = nullptr;
    w->id = reinterpret_cast<UINT_PTR>(menu);
  }
  // Done after the lock is released. SWP_FRAMECHANGED asks for the frame to be worked out again,
  // as a menu bar takes room from the client area; the other flags leave position, size, order and
  // activation alone.
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

WINBASEAPI HMENU WINAPI GetMenu(HWND window) {
  Lock lock(Mutex());
  Window* w = Find(window);
  // For a child the same field is a control id, and must not be handed out as a menu.
  if (!w || w->IsChild()) return nullptr;
  return reinterpret_cast<HMENU>(w->id);
}

WINBASEAPI BOOL WINAPI DrawMenuBar(HWND window) { return IsWindow(window); }

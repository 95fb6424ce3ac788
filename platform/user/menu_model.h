// menu_model.h - menus behind HMENU, as the menu functions, popup tracking and automation see them.
#pragma once

#include <string>
#include <vector>

#include "win/menus.h"

namespace platform::user {

struct MenuItem {
  UINT type = MFT_STRING;
  UINT state = 0;
  UINT id = 0;
  HMENU submenu = nullptr;
  std::u16string text;
  ULONG_PTR data = 0;
  HBITMAP bitmap = nullptr;
  HBITMAP checked = nullptr;
  HBITMAP unchecked = nullptr;

  bool IsSeparator() const { return (type & MFT_SEPARATOR) != 0; }
  bool IsEnabled() const { return !(state & (MF_GRAYED | MF_DISABLED)); }
};

struct Menu {
  bool popup = false;
  std::vector<MenuItem> items;
  DWORD style = 0;
  ULONG_PTR menuData = 0;
  DWORD helpId = 0;
  HWND window = nullptr;  // the window whose menu bar this is
};

// Call with the window manager's lock held.
Menu* FindMenu(HMENU menu);
// An item by command (searching popups too) or by position; *owner and *position say where it is.
MenuItem* FindMenuItem(HMENU menu, UINT item, bool byPosition, HMENU* owner = nullptr, int* position = nullptr);
// The menu that holds a popup and the popup's position there, searching below root.
bool FindParentOfPopup(HMENU root, HMENU popup, HMENU* parent, int* position);

}  // namespace platform::user

// popup_menu.h - the popup menu being tracked on this thread, for automation to choose from.
#pragma once

#include <string>
#include <vector>

#include "win/menus.h"

namespace platform::user {

// Chooses a command of the tracked menu, opening the submenus on the way. False when it is not there, is a
// submenu, a separator, or disabled.
bool ChoosePopupItem(UINT id);
// Chooses by the texts of the items on the way ("&File" or "File"; '&' and case do not matter).
bool ChoosePopupItemByPath(const std::vector<std::u16string>& path);
// The menu a popup menu window shows.
HMENU MenuOfPopupWindow(HWND window);
// Finds the positions of a command below a menu: the popups to open, then the item. Empty when absent.
std::vector<int> PathToCommand(HMENU menu, UINT id);
std::vector<int> PathToText(HMENU menu, const std::vector<std::u16string>& texts);
// Item text without the '&' of mnemonics.
std::u16string WithoutMnemonic(std::u16string_view text);

}  // namespace platform::user

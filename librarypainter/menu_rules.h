// menu_rules.h - the painter menu's item texts as the menu rules read and write them.
#pragma once

#include <windows.h>

#include "framework/holders/string_object_ptr.h"

// 1 with the item's text (by command, up to 121 characters) when the menu has the item; else 0.
BOOL GetMenuItemText(HMENU menu, UINT id, StringObjectPtr& text);
// 1 with the text from the item's first tab to its end, tab included, when there is one; else 0.
BOOL GetMenuItemAccelerator(HMENU menu, UINT id, StringObjectPtr& suffix);
// The item's text, set by command through the IDE's menu-item routine.
void ShrMenuSetItemText(HMENU menu, UINT id, const StringObjectPtr& text);

// menus.h - the IDE's menu routines that painters and browsers use for their popup menus. Each takes the
// platform's records and answers as the platform's own routine does.
#pragma once

#include "qxshr190/memory.h"

// Inserts an item described by the record before the item at the position (byPosition nonzero) or with
// the command id; nonzero on success.
SHRAPI BOOL ShrMenuInsertItem(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info);
// Changes what the record's mask names of the item; nonzero on success.
SHRAPI BOOL ShrMenuSetItemInfo(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info);
// Shows a popup menu at the screen point for the owner window. With TPM_RETURNCMD the chosen command id is
// the answer (0 when dismissed); otherwise the choice reaches the owner as WM_COMMAND and the answer is
// nonzero when the menu was shown.
SHRAPI BOOL ShrMenuTrackPopup(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
// Destroys the menu and its submenus; a null menu is left alone (answer 0).
SHRAPI BOOL ShrMenuDestroy(HMENU menu);
// Gives an item a new command id and text as a string item; item is a position (flags MF_BYPOSITION) or a
// command id (0, MF_BYCOMMAND). Nonzero on success.
SHRAPI BOOL ShrMenuModifyItem(HMENU menu, UINT item, UINT flags, UINT_PTR newId, LPCWSTR text);

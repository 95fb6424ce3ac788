// menus.cpp - the IDE's menu routines, on the platform's menus.
#include <qxshr190/menus.h>

SHRAPI BOOL ShrMenuInsertItem(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info) {
  return InsertMenuItemW(menu, item, byPosition, info);
}

SHRAPI BOOL ShrMenuSetItemInfo(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info) {
  return SetMenuItemInfoW(menu, item, byPosition, info);
}

SHRAPI BOOL ShrMenuTrackPopup(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect) {
  return TrackPopupMenu(menu, flags, x, y, reserved, owner, rect);
}

// A null menu answers FALSE here, without a call to DestroyMenu.
SHRAPI BOOL ShrMenuDestroy(HMENU menu) { return menu ? DestroyMenu(menu) : FALSE; }

// Of the flags only MF_BYPOSITION is passed on, and the item is set as text: MF_BYPOSITION |
// MF_GRAYED arrives as MF_BYPOSITION | MF_STRING, so the gray state is dropped.
SHRAPI BOOL ShrMenuModifyItem(HMENU menu, UINT item, UINT flags, UINT_PTR newId, LPCWSTR text) {
  return ModifyMenuW(menu, item, (flags & MF_BYPOSITION) | MF_STRING, newId, text);
}

// context_menu.cpp - a browser's popup menu over the IDE's menu routines.
#include "framework/menus/context_menu.h"

#include <qxshr190/menus.h>

// Wraps a popup taken from a menu resource, which callers edit and then track. Entries are changed
// by command id but inserted by position. The popup is the loaded menu's first submenu and is
// owned by it, so only the loaded menu is destroyed. Both handles are null when the resource can't
// be loaded.
CUB_ContextMenu::CUB_ContextMenu(HINSTANCE instance, UINT menuId)
    : m_menu(LoadMenuW(instance, MAKEINTRESOURCEW(menuId))), m_popup(m_menu ? GetSubMenu(m_menu, 0) : nullptr) {}

CUB_ContextMenu::~CUB_ContextMenu() {
  if (m_menu) ShrMenuDestroy(m_menu);
}

UINT CUB_ContextMenu::EnableItem(UINT id, UINT flags) {
  // Without a popup the answer is the -1 that EnableMenuItem gives for an unknown id.
  return m_popup ? EnableMenuItem(m_popup, id, MF_BYCOMMAND | flags) : static_cast<UINT>(-1);
}

void CUB_ContextMenu::RemoveCommand(UINT id) {
  if (m_popup) RemoveMenu(m_popup, id, MF_BYCOMMAND);
}

BOOL CUB_ContextMenu::InsertItem(UINT position, UINT id, IStringObject* text, BOOL marked, BOOL enabled,
                                 BOOL isSubmenu, HMENU menu, ULONG_PTR itemData) {
  LPCWSTR characters = nullptr;
  // A text that can't be read is treated like a null one: the entry is still inserted, without
  // text.
  if (text && FAILED(text->GetBuffer(&characters))) characters = nullptr;
  MENUITEMINFOW info = {};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_ID | MIIM_TYPE | MIIM_STATE | (itemData ? MIIM_DATA : 0) | (isSubmenu ? MIIM_SUBMENU : 0);
  info.fType = MFT_STRING;
  info.fState = (marked ? MFS_CHECKED : 0) | (enabled ? 0 : MFS_GRAYED);
  info.wID = id;
  info.hSubMenu = isSubmenu ? menu : nullptr;
  info.dwItemData = itemData;
  info.dwTypeData = const_cast<LPWSTR>(characters);
  // For a submenu entry, menu is what the entry opens, so the entry itself goes into the popup.
  // Otherwise a given menu receives the entry, which is how display choices land in a submenu.
  HMENU target = (!isSubmenu && menu) ? menu : m_popup;
  // A failed insertion leaves the menu without the entry; nothing else depends on it.
  return ShrMenuInsertItem(target, position, TRUE, &info);
}

BOOL CUB_ContextMenu::InsertSeparator(UINT position) {
  MENUITEMINFOW info = {};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_TYPE;
  info.fType = MFT_SEPARATOR;
  return ShrMenuInsertItem(m_popup, position, TRUE, &info);
}

void CUB_ContextMenu::Track(POINT screen, HWND owner) {
  if (m_popup) ShrMenuTrackPopup(m_popup, TPM_RIGHTBUTTON, screen.x, screen.y, 0, owner, nullptr);
}

UINT CUB_ContextMenu::TrackForCommand(POINT screen, HWND owner) {
  if (!m_popup) return 0;
  // TPM_RETURNCMD turns the BOOL result into the chosen id, hence the cast.
  return static_cast<UINT>(
      ShrMenuTrackPopup(m_popup, TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y, 0, owner, nullptr));
}

ULONG_PTR CUB_ContextMenu::GetItemData(UINT id) {
  MENUITEMINFOW info = {};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_DATA;
  // A stored value of 0 can't be told from a missing entry.
  if (!m_popup || !GetMenuItemInfoW(m_popup, id, FALSE, &info)) return 0;
  return info.dwItemData;
}

void CUB_ContextMenu::SetItemText(UINT id, LPCWSTR text) {
  MENUITEMINFOW info = {};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_TYPE;
  info.fType = MFT_STRING;
  info.dwTypeData = const_cast<LPWSTR>(text);
  if (m_popup) ShrMenuSetItemInfo(m_popup, id, FALSE, &info);
}

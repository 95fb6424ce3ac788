// context_menu.h - CUB_ContextMenu: a browser's popup menu, loaded from a menu resource, filled with the
// entries of an item and shown once. It lives on the stack of the right-click handler.
#pragma once

#include <windows.h>

#include <qxshr190/objects.h>

class CUB_ContextMenu {
 public:
  // Loads the menu resource of the module; every entry goes into its first submenu, which is the one shown.
  CUB_ContextMenu(HINSTANCE instance, UINT menuId);
  CUB_ContextMenu(const CUB_ContextMenu&) = delete;
  CUB_ContextMenu& operator=(const CUB_ContextMenu&) = delete;
  // Destroys the loaded menu with every submenu inserted into it.
  virtual ~CUB_ContextMenu();

  // Enables or grays the entry with that command id; the entry's previous state, or -1 when there is none.
  UINT EnableItem(UINT id, UINT flags);
  // Removes the entry with that command id.
  void RemoveCommand(UINT id);
  // Inserts an entry before the position. With isSubmenu the entry opens `menu` and goes into the popup;
  // without it a given `menu` is the menu the entry goes into (else the popup). A null text gives an entry
  // without text; item data is stored only when nonzero. Nonzero on success.
  BOOL InsertItem(UINT position, UINT id, IStringObject* text, BOOL marked, BOOL enabled, BOOL isSubmenu,
                  HMENU menu, ULONG_PTR itemData);
  BOOL InsertSeparator(UINT position);
  // Shows the popup at the screen point for the owner with right-button tracking; a chosen entry reaches
  // the owner as WM_COMMAND with the entry's id.
  void Track(POINT screen, HWND owner);
  // The same, waiting for the choice: the chosen entry's id, 0 when the menu was dismissed.
  UINT TrackForCommand(POINT screen, HWND owner);
  // The item data of the entry with that command id; 0 when none.
  ULONG_PTR GetItemData(UINT id);
  void SetItemText(UINT id, LPCWSTR text);

  HMENU Menu() const { return m_menu; }
  HMENU Popup() const { return m_popup; }

 private:
  HMENU m_menu = nullptr;
  HMENU m_popup = nullptr;
};

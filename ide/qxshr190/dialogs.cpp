// dialogs.cpp - the shared dialog services.
#include "qxshr190/dialogs.h"

namespace {

// The record lives in a window property, so it goes with the window at the latest. Every message of a dialog
// reads it: by its atom, added once and kept, not by its name.
constexpr const char16_t* kContextPropertyName = u"ShrDialogContext";

LPCWSTR ContextProperty() {
  static const ATOM atom = GlobalAddAtomW(kContextPropertyName);
  return atom ? MAKEINTATOM(atom) : kContextPropertyName;
}

UINT_PTR CALLBACK SharedFileDialogHook(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) ShrDialogPrepare(dialog);
  return 0;
}

}  // namespace

SHRAPI INT_PTR ShrDialogBoxModal(HINSTANCE instance, UINT templateId, HWND parent, DLGPROC proc, LPARAM param) {
  return DialogBoxParamW(instance, MAKEINTRESOURCEW(templateId), parent, proc, param);
}

SHRAPI void ShrDialogInit(HWND dialog) {
  if (!IsWindow(dialog)) return;
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  HWND owner = GetWindow(dialog, GW_OWNER);
  if (!owner) owner = GetParent(dialog);
  if (owner && IsWindowVisible(owner)) GetWindowRect(owner, &area);
  RECT frame{};
  GetWindowRect(dialog, &frame);
  int width = frame.right - frame.left, height = frame.bottom - frame.top;
  int x = area.left + (area.right - area.left - width) / 2;
  int y = area.top + (area.bottom - area.top - height) / 2;
  // Never above or left of the screen, where the caption could not be reached.
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

SHRAPI BOOL ShrDialogAttach(HWND dialog, void* context) {
  if (!IsWindow(dialog)) return FALSE;
  if (!context) {
    RemovePropW(dialog, ContextProperty());
    return TRUE;
  }
  return SetPropW(dialog, ContextProperty(), context);
}

SHRAPI void* ShrDialogGetContext(HWND dialog) { return IsWindow(dialog) ? GetPropW(dialog, ContextProperty()) : nullptr; }

SHRAPI INT_PTR ShrDialogDefault(HWND dialog, UINT message) {
  if (message == WM_DESTROY) ShrDialogAttach(dialog, nullptr);
  return 0;
}

SHRAPI void ShrDialogPrepare(HWND dialog) { ShrDialogInit(dialog); }

SHRAPI INT_PTR ShrPropertySheet(LPCPROPSHEETHEADERW header) { return header ? PropertySheetW(header) : -1; }

SHRAPI INT_PTR ShrPropertyPageDefault(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COMMAND || !lParam) return 0;  // menus and accelerators change nothing
  WORD code = HIWORD(wParam);
  if (code != EN_CHANGE && code != BN_CLICKED) return 0;
  PropSheet_Changed(GetParent(page), page);
  return 1;
}

SHRAPI BOOL ShrFileNameDialog(OPENFILENAMEW* record) {
  if (!record) return FALSE;
  if (record->Flags & OFN_ENABLEHOOK) return GetOpenFileNameW(record);
  OPENFILENAMEW hooked = *record;
  hooked.Flags = (hooked.Flags | OFN_ENABLEHOOK) & ~static_cast<DWORD>(OFN_EXPLORER);
  hooked.lpfnHook = SharedFileDialogHook;
  BOOL chosen = GetOpenFileNameW(&hooked);
  // What the dialog reports back goes to the caller's record.
  record->nFilterIndex = hooked.nFilterIndex;
  record->nFileOffset = hooked.nFileOffset;
  record->nFileExtension = hooked.nFileExtension;
  record->Flags = (hooked.Flags & ~static_cast<DWORD>(OFN_ENABLEHOOK)) | (record->Flags & OFN_EXPLORER);
  return chosen;
}

SHRAPI LONG ShrBrowseForFile(OPENFILENAMEW* record) { return ShrFileNameDialog(record) ? 1 : 0; }

// pl_dialog.cpp - the modal dialog base with a plain parent window and its exported dialog procedures.
#include "framework/windows/pl_dialog.h"

#include <qxshr190/dialogs.h>

#include "framework/module_instance.h"

// Runs a dialog whose messages end up in the object's virtual DialogProc. DoModal passes the
// object as the creation parameter, and the exported procedure binds it to the window at
// WM_INITDIALOG; later messages find it there.
INT_PTR PLDialog::DoModal() {
  return ShrDialogBoxModal(qxlib::ModuleInstance(), m_templateId, m_parent, PL_DialogBoxProc,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR PLDialog::DialogProc(UINT, WPARAM, LPARAM) { return 0; }

// Needs m_dialog, which the binding sets just before WM_INITDIALOG reaches DialogProc.
void PLDialog::InitDialog() { ShrDialogInit(m_dialog); }

extern "C" __attribute__((visibility("default"))) INT_PTR PL_DialogBoxProc(HWND dialog, UINT message, WPARAM wParam,
                                                                           LPARAM lParam) {
  PLDialog* object = qxlib::BoundDialogObject(dialog, message, reinterpret_cast<PLDialog*>(lParam));
  return object ? object->DialogProc(message, wParam, lParam) : 0;
}

extern "C" __attribute__((visibility("default"))) INT_PTR PL_PropertyPageProc(HWND page, UINT message,
                                                                              WPARAM wParam, LPARAM lParam) {
  PLDialog* initial = nullptr;
  // For a property page lParam points to the page record, and the object is in that record's own
  // lParam. Other messages carry unrelated values, so it is read only here.
  if (message == WM_INITDIALOG && lParam)
    initial = reinterpret_cast<PLDialog*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
  PLDialog* object = qxlib::BoundDialogObject(page, message, initial);
  return object ? object->DialogProc(message, wParam, lParam) : 0;
}

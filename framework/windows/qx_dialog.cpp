// qx_dialog.cpp - the dialog base for dialogs shown for an IDE context.
#include "framework/windows/qx_dialog.h"

#include <qxshr190/dialogs.h>

// Shows a dialog over an IDE context's window, modally or modelessly, and brings its messages to
// OnMessage. Both ways pass the object as the creation parameter to the same DialogProc, which
// binds it at WM_INITDIALOG. DispatchingDialog then splits four messages out to handlers.
HWND QXDialog::ParentWindow() const {
  if (!m_owner) return nullptr;
  return m_owner->dialogParent ? m_owner->dialogParent : m_owner->frameWindow;
}

INT_PTR QXDialog::DoModal() {
  return ShrDialogBoxModal(m_instance, m_templateId, ParentWindow(), DialogProc, reinterpret_cast<LPARAM>(this));
}

HRESULT QXDialog::CreateModeless() {
  // Returns while the dialog is still open, so the object must outlive this call and the window.
  HWND dialog = CreateDialogParamW(m_instance, MAKEINTRESOURCEW(m_templateId), ParentWindow(), DialogProc,
                                   reinterpret_cast<LPARAM>(this));
  if (!dialog) return E_FAIL;
  ShowWindow(dialog, SW_SHOW);
  return S_OK;
}

INT_PTR QXDialog::OnMessage(UINT, WPARAM, LPARAM) { return 0; }

INT_PTR CALLBACK QXDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  QXDialog* object = qxlib::BoundDialogObject(dialog, message, reinterpret_cast<QXDialog*>(lParam));
  return object ? object->OnMessage(message, wParam, lParam) : 0;
}

namespace qxlib {

INT_PTR DispatchingDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // The handler's result goes back to the dialog manager, where TRUE lets it set the default
      // focus.
      return OnInitDialog();
    case WM_COMMAND:
      return OnCommand(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam));
    case WM_DESTROY:
      return OnDestroy();
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<const NMHDR*>(lParam));
    default:
      return 0;
  }
}

}  // namespace qxlib

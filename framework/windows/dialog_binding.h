// dialog_binding.h - how the dialog bases find their object: it is kept in the dialog's user-data slot from
// WM_INITDIALOG on, and never taken out (the object outlives its window).
#pragma once

#include <windows.h>

namespace qxlib {

// The object bound to the dialog. At WM_INITDIALOG a dialog without one binds `initial` and records the
// window in it. Null before WM_INITDIALOG: such messages are not handled.
template <typename Object>
Object* BoundDialogObject(HWND dialog, UINT message, Object* initial) {
  if (auto* object = reinterpret_cast<Object*>(GetWindowLongPtrW(dialog, DWLP_USER))) return object;
  if (message != WM_INITDIALOG || !initial) return nullptr;
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(initial));
  initial->m_dialog = dialog;
  return initial;
}

}  // namespace qxlib

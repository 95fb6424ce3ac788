// qx_dialog.h - QXDialog: the base of dialogs shown for an IDE context (the source-control dialogs), modal
// through the IDE's modal-dialog service or modeless; DispatchingDialog: one of them whose messages go to
// handlers.
#pragma once

#include <windows.h>

#include <qxsys190/context.h>

#include "framework/holders/shared_allocation.h"
#include "framework/windows/dialog_binding.h"

class QXDialog : public qxlib::SharedAllocation {
 public:
  // The owner is the IDE context the dialog is shown for; its dialog parent, else its frame window, becomes
  // the dialog's parent. The derived class sets the template id.
  QXDialog(IdeContext* owner, HINSTANCE instance) : m_owner(owner), m_instance(instance) {}
  QXDialog(const QXDialog&) = delete;
  QXDialog& operator=(const QXDialog&) = delete;
  virtual ~QXDialog() = default;

  // The end code the dialog gave EndDialog; -1 when the dialog could not be made.
  virtual INT_PTR DoModal();
  // Makes the dialog window and shows it; E_FAIL when no window was made.
  virtual HRESULT CreateModeless();
  // Every message from WM_INITDIALOG on; the result is the dialog procedure's.
  virtual INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // The dialog procedure of every QXDialog: lParam of WM_INITDIALOG is the object.
  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

  HWND DialogWindow() const { return m_dialog; }
  // Where the dialog sits: the owner's dialog parent, else its frame window.
  HWND ParentWindow() const;

 protected:
  IdeContext* m_owner;
  HINSTANCE m_instance;
  HWND m_dialog = nullptr;
  UINT m_templateId = 0;

 private:
  template <typename Object>
  friend Object* qxlib::BoundDialogObject(HWND dialog, UINT message, Object* initial);
};

namespace qxlib {

// A QXDialog whose initialisation, commands, destruction and notifications go to handlers of their own; every
// other message is left to default handling. Subclasses take the messages they handle besides and pass the rest.
class DispatchingDialog : public QXDialog {
 public:
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  using QXDialog::QXDialog;

  virtual BOOL OnInitDialog() = 0;
  // The notification code and the control id come split from the message's first parameter.
  virtual BOOL OnCommand(int, int, HWND) { return 0; }
  virtual BOOL OnDestroy() { return 0; }
  virtual INT_PTR OnNotify(const NMHDR*) { return 0; }
};

}  // namespace qxlib

// pl_dialog.h - PLDialog: the modal dialog base with a plain parent window (browser options, set root,
// select directory), and the exported dialog procedures that serve it as a dialog or a property page.
#pragma once

#include <windows.h>

#include "framework/holders/shared_allocation.h"
#include "framework/windows/dialog_binding.h"

class PLDialog : public qxlib::SharedAllocation {
 public:
  // The derived class sets the template id.
  explicit PLDialog(HWND parent) : m_parent(parent) {}
  PLDialog(const PLDialog&) = delete;
  PLDialog& operator=(const PLDialog&) = delete;
  virtual ~PLDialog() = default;

  // Runs this module's template modally; the end code the dialog gave EndDialog, -1 when it could not be made.
  virtual INT_PTR DoModal();
  // Every message from WM_INITDIALOG on; the result is the dialog procedure's.
  virtual INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam);

  // The IDE's common set-up of the dialog window; derived dialogs call it at WM_INITDIALOG.
  void InitDialog();

  HWND DialogWindow() const { return m_dialog; }

 protected:
  HWND m_parent;
  HWND m_dialog = nullptr;
  UINT m_templateId = 0;

 private:
  template <typename Object>
  friend Object* qxlib::BoundDialogObject(HWND dialog, UINT message, Object* initial);
};

// The dialog procedure of a PLDialog: lParam of WM_INITDIALOG is the object.
extern "C" __attribute__((visibility("default"))) INT_PTR PL_DialogBoxProc(HWND dialog, UINT message, WPARAM wParam,
                                                                           LPARAM lParam);
// The same for a property page whose page record carries the object as its application value.
extern "C" __attribute__((visibility("default"))) INT_PTR PL_PropertyPageProc(HWND page, UINT message,
                                                                              WPARAM wParam, LPARAM lParam);

// source_control_dialog.h - the shape the Git/Subversion dialogs share: OK and Cancel end the dialog unless a
// dialog says otherwise, and a warned-about field gets the focus with its whole text selected.
#pragma once

#include <windows.h>

#include "framework/windows/qx_dialog.h"

namespace SourceControlNS {

class CSourceControlDialog : public qxlib::DispatchingDialog {
 protected:
  using DispatchingDialog::DispatchingDialog;

  // OK runs OnOk, Cancel ends the dialog with 0; other controls are the dialog's.
  BOOL OnCommand(int code, int id, HWND control) override;
  virtual void OnOk() { EndDialog(m_dialog, 1); }

  void FocusAndSelect(int id);
};

}  // namespace SourceControlNS

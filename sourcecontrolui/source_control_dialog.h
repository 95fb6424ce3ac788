// source_control_dialog.h - the shape the Git/Subversion dialogs share: initialisation, commands and
// destruction dispatched to their own handlers; OK and Cancel end the dialog unless a dialog says otherwise.
#pragma once

#include <windows.h>

#include "framework/windows/qx_dialog.h"

namespace SourceControlNS {

class CSourceControlDialog : public QXDialog {
 public:
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  using QXDialog::QXDialog;

  virtual BOOL OnInitDialog() = 0;
  // OK runs OnOk, Cancel ends the dialog with 0; other controls are the dialog's.
  virtual BOOL OnCommand(int code, int id, HWND control);
  virtual BOOL OnDestroy() { return 0; }
  virtual INT_PTR OnNotify(const NMHDR*) { return 0; }
  virtual void OnOk() { EndDialog(m_dialog, 1); }
};

}  // namespace SourceControlNS

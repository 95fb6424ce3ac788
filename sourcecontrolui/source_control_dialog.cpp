// source_control_dialog.cpp - what the Git/Subversion dialogs share.
#include "sourcecontrolui/source_control_dialog.h"

namespace SourceControlNS {

// Returns 1 once OnOk has run, even if an override keeps the dialog open; the 0 leaves other
// controls to a derived dialog's own handler.
BOOL CSourceControlDialog::OnCommand(int, int id, HWND) {
  switch (id) {
    case IDOK:
      OnOk();
      return 1;
    case IDCANCEL:
      EndDialog(m_dialog, 0);
      return 1;
    default:
      return 0;
  }
}

void CSourceControlDialog::FocusAndSelect(int id) {
  HWND control = GetDlgItem(m_dialog, id);
  SetFocus(control);
  SendMessageW(control, EM_SETSEL, 0, -1);
}

}  // namespace SourceControlNS

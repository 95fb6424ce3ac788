// source_control_dialog.cpp - message dispatch of the Git/Subversion dialogs.
#include "sourcecontrolui/source_control_dialog.h"

namespace SourceControlNS {

INT_PTR CSourceControlDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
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

}  // namespace SourceControlNS

// browser_options_dialog.cpp - the browser options dialog: shown and closed, nothing more.
#include "framework/options/browser_options_dialog.h"

CUB_BrowserOptionsDialog::CUB_BrowserOptionsDialog(HWND owner, IUB_Browser* browser)
    : PLDialog(owner), m_browser(browser) {
  m_templateId = qxlib::kBrowserOptionsDialog;
}

INT_PTR CUB_BrowserOptionsDialog::DialogProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitDialog();
      return TRUE;
    case WM_COMMAND:
      return OnCommand(LOWORD(wParam), lParam, HIWORD(wParam));
    default:
      return FALSE;
  }
}

BOOL CUB_BrowserOptionsDialog::OnCommand(int id, LPARAM, int code) {
  switch (id) {
    // Nothing is saved, so OK has nothing to confirm: the dialog stays open.
    case IDOK:
    case qxlib::kNoReactionRadio:
    case qxlib::kSelectObjectRadio:
    case qxlib::kExpandAtRootRadio:
      return code == BN_CLICKED;
    case IDCANCEL:
      if (code != BN_CLICKED) return FALSE;
      EndDialog(m_dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

namespace qxlib {

void RunBrowserOptionsDialog(HWND browserWindow, IUB_Browser* browser) {
  CUB_BrowserOptionsDialog dialog(browserWindow, browser);
  dialog.DoModal();
}

}  // namespace qxlib

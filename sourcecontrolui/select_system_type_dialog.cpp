// select_system_type_dialog.cpp - the source-control system choice.
#include "sourcecontrolui/select_system_type_dialog.h"

#include <qxsys190/ide_messages.h>

#include "framework/module_instance.h"
#include "sourcecontrol_interfaces.h"

namespace SourceControlNS {
namespace {

enum SystemControl : int { kPrompt = 114, kSystemList = 1036, kUploadLibraries = 241 };
constexpr UINT kPromptText = 143;
constexpr UINT kSubversionText = 111;
constexpr UINT kGitText = 112;
constexpr int kTextCapacity = 260;

}  // namespace

CSelectSourceControlSystemTypeDialog::CSelectSourceControlSystemTypeDialog(IdeContext* owner, LONG* system)
    : QXDialog(owner, qxlib::ModuleInstance()), m_system(system) {
  m_templateId = 105;
  if (m_system) *m_system = 0;
}

INT_PTR CSelectSourceControlSystemTypeDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog();
    case WM_COMMAND:
      return OnCommand(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam));
    case WM_DESTROY:
      return OnDestroy();
    default:
      return 0;
  }
}

void CSelectSourceControlSystemTypeDialog::SetPrompt() {
  WCHAR prompt[kTextCapacity] = {};
  LoadStringW(m_instance, kPromptText, prompt, kTextCapacity);
  SetDlgItemTextW(m_dialog, kPrompt, prompt);
}

BOOL CSelectSourceControlSystemTypeDialog::OnInitDialog() {
  SetPrompt();
  CheckDlgButton(m_dialog, kUploadLibraries, BST_CHECKED);
  m_uploadLibraries = 1;
  WCHAR subversion[kTextCapacity] = {};
  WCHAR git[kTextCapacity] = {};
  LoadStringW(m_instance, kSubversionText, subversion, kTextCapacity);
  LoadStringW(m_instance, kGitText, git, kTextCapacity);
  HWND list = GetDlgItem(m_dialog, kSystemList);
  SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(subversion));
  SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(git));
  SendMessageW(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(subversion));
  m_chosen = kSystemSubversion;
  SysInitDialog(m_owner, m_dialog);
  return 1;
}

BOOL CSelectSourceControlSystemTypeDialog::OnCommand(int code, int id, HWND) {
  switch (id) {
    case kSystemList:
      if (code != CBN_SELCHANGE) return 0;
      m_chosen = SendDlgItemMessageW(m_dialog, kSystemList, CB_GETCURSEL, 0, 0) == 0 ? kSystemSubversion : kSystemGit;
      return 1;
    case kUploadLibraries:
      if (code != BN_CLICKED) return 0;
      m_uploadLibraries = IsDlgButtonChecked(m_dialog, kUploadLibraries) == BST_CHECKED ? 1 : 0;
      return 1;
    case IDOK:
      if (m_system) *m_system = m_chosen;
      EndDialog(m_dialog, 1);
      return 1;
    case IDCANCEL:
      EndDialog(m_dialog, 0);
      return 1;
    default:
      return 0;
  }
}

}  // namespace SourceControlNS

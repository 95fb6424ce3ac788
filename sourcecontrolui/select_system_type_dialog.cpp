// select_system_type_dialog.cpp - the source-control system choice.
#include "sourcecontrolui/select_system_type_dialog.h"

#include <qxsys190/ide_messages.h>

#include "framework/module_instance.h"
#include "sourcecontrol_interfaces.h"

namespace SourceControlNS {
namespace {

// Asks for the source-control system and passes the answer out through the caller's LONG.
// OnInitDialog fills the list with Subversion and then Git, and preselects Subversion. OnCommand
// keeps m_chosen and m_uploadLibraries in step with the controls, and OnOk copies m_chosen out
// just before it ends the dialog. The caller's variable must therefore live as long as the dialog,
// while the upload flag stays in the object for GetUploadLibraries.
enum SystemControl : int { kPrompt = 114, kSystemList = 1036, kUploadLibraries = 241 };
constexpr UINT kPromptText = 143;
constexpr UINT kSubversionText = 111;
constexpr UINT kGitText = 112;
constexpr int kTextCapacity = 260;

}  // namespace

CSelectSourceControlSystemTypeDialog::CSelectSourceControlSystemTypeDialog(IdeContext* owner, LONG* system)
    : CSourceControlDialog(owner, qxlib::ModuleInstance()), m_system(system) {
  m_templateId = 105;
  if (m_system) *m_system = 0;
}

void CSelectSourceControlSystemTypeDialog::SetPrompt() {
  SetDlgItemTextW(m_dialog, kPrompt, qxlib::LoadModuleText(kPromptText, kTextCapacity).c_str());
}

BOOL CSelectSourceControlSystemTypeDialog::OnInitDialog() {
  SetPrompt();
  CheckDlgButton(m_dialog, kUploadLibraries, BST_CHECKED);
  // Setting the check box from code sends no BN_CLICKED, so the member has to be set to match.
  m_uploadLibraries = 1;
  const std::u16string subversion = qxlib::LoadModuleText(kSubversionText, kTextCapacity);
  HWND list = GetDlgItem(m_dialog, kSystemList);
  SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(subversion.c_str()));
  SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(qxlib::LoadModuleText(kGitText, kTextCapacity).c_str()));
  // Starting at -1 searches the list from its top. This selection sends no CBN_SELCHANGE either,
  // hence the assignment to m_chosen below.
  SendMessageW(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(subversion.c_str()));
  m_chosen = kSystemSubversion;
  SysInitDialog(m_owner, m_dialog);
  return 1;
}

BOOL CSelectSourceControlSystemTypeDialog::OnCommand(int code, int id, HWND control) {
  switch (id) {
    case kSystemList:
      if (code != CBN_SELCHANGE) return 0;
      // Row 0 stands for Subversion and anything else for Git, which relies on the order in which
      // OnInitDialog adds them.
      m_chosen = SendDlgItemMessageW(m_dialog, kSystemList, CB_GETCURSEL, 0, 0) == 0 ? kSystemSubversion : kSystemGit;
      return 1;
    case kUploadLibraries:
      if (code != BN_CLICKED) return 0;
      m_uploadLibraries = IsDlgButtonChecked(m_dialog, kUploadLibraries) == BST_CHECKED ? 1 : 0;
      return 1;
    default:
      return CSourceControlDialog::OnCommand(code, id, control);
  }
}

void CSelectSourceControlSystemTypeDialog::OnOk() {
  if (m_system) *m_system = m_chosen;
  EndDialog(m_dialog, 1);
}

}  // namespace SourceControlNS

// git_user_info_dialog.cpp - the Git author dialog.
#include "sourcecontrolui/git_user_info_dialog.h"

#include <qxsys190/ide_messages.h>

#include <algorithm>

#include "framework/module_instance.h"
#include "sourcecontrolui/commit_confirm_dialog.h"

namespace SourceControlNS {
namespace {

// Asks for a Git author's name and e-mail and returns them in the caller's buffers. The
// constructor keeps only pointers to those buffers, so they must outlive the dialog. OnInitDialog
// loads the warning texts and fills the fields from the buffers; OnOk reads the fields back,
// insists on both, and only then writes and closes.
enum AuthorControl : int { kAuthorName = 1004, kAuthorEmail = 1006 };
constexpr UINT kCaptionText = 175;
constexpr UINT kEmptyNameText = 184;
constexpr UINT kEmptyEmailText = 185;
constexpr int kMessageCapacity = 260;

// The extra element holds the terminator after 120 characters. The zeroed buffer makes a control
// that cannot be read come back as empty text.
std::u16string FieldText(HWND dialog, int id) {
  WCHAR buffer[CGitUserInfoDialog::kFieldLimit + 1] = {};
  GetDlgItemTextW(dialog, id, buffer, CGitUserInfoDialog::kFieldLimit + 1);
  return buffer;
}

// The caller's capacity bounds the copy, whatever the field held.
void CopyOut(const std::u16string& text, LPWSTR buffer, LONG capacity) {
  // A capacity of 0 would make capacity - 1 wrap to a huge size_t. With capacity 5, "Alice B"
  // becomes "Alic" and its terminator.
  if (!buffer || capacity <= 0) return;
  size_t length = std::min(text.size(), static_cast<size_t>(capacity - 1));
  text.copy(buffer, length);
  buffer[length] = u'\0';
}

}  // namespace

CGitUserInfoDialog::CGitUserInfoDialog(IdeContext* owner, LPWSTR author, LONG authorCapacity, LPWSTR email,
                                       LONG emailCapacity, LONG flag)
    : CSourceControlDialog(owner, qxlib::ModuleInstance()),
      m_author(author),
      m_authorCapacity(authorCapacity),
      m_email(email),
      m_emailCapacity(emailCapacity),
      m_flag(flag) {
  m_templateId = 100;
}

void CGitUserInfoDialog::LoadMessageTexts() {
  m_caption = qxlib::LoadModuleText(kCaptionText, kMessageCapacity);
  m_emptyName = qxlib::LoadModuleText(kEmptyNameText, kMessageCapacity);
  m_emptyEmail = qxlib::LoadModuleText(kEmptyEmailText, kMessageCapacity);
}

BOOL CGitUserInfoDialog::OnInitDialog() {
  LoadMessageTexts();
  if (m_author) SetDlgItemTextW(m_dialog, kAuthorName, m_author);
  if (m_email) SetDlgItemTextW(m_dialog, kAuthorEmail, m_email);
  SysInitDialog(m_owner, m_dialog);
  return 1;
}

void CGitUserInfoDialog::ShowWarning(const std::u16string& text) {
  ShowSourceControlMessage(2, m_dialog, m_caption.c_str(), text.c_str());
}

void CGitUserInfoDialog::OnOk() {
  // Blanks count as text: neither field is trimmed.
  const std::u16string name = FieldText(m_dialog, kAuthorName);
  const std::u16string email = FieldText(m_dialog, kAuthorEmail);
  // Both fields are checked before either buffer is written, so a refused OK keeps the dialog open
  // and the caller's texts unchanged.
  if (name.empty()) {
    ShowWarning(m_emptyName);
    FocusAndSelect(kAuthorName);
    return;
  }
  if (email.empty()) {
    ShowWarning(m_emptyEmail);
    FocusAndSelect(kAuthorEmail);
    return;
  }
  CopyOut(name, m_author, m_authorCapacity);
  CopyOut(email, m_email, m_emailCapacity);
  // 1 is the one end code that ModalAnswer reads as confirmed.
  EndDialog(m_dialog, 1);
}

}  // namespace SourceControlNS

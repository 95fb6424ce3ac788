// git_user_info_dialog.h - the Git author's name and e-mail (template 100), asked when a workspace goes to Git.
#pragma once

#include <windows.h>

#include <string>

#include "sourcecontrolui/source_control_dialog.h"

namespace SourceControlNS {

class CGitUserInfoDialog : public CSourceControlDialog {
 public:
  // Longer texts are cut to this many characters on OK.
  static constexpr int kFieldLimit = 120;

  // The buffers open the fields and receive the texts on OK, each cut to its capacity; Cancel leaves them.
  CGitUserInfoDialog(IdeContext* owner, LPWSTR author, LONG authorCapacity, LPWSTR email, LONG emailCapacity,
                     LONG flag);

 protected:
  BOOL OnInitDialog() override;
  void OnOk() override;

 private:
  void LoadMessageTexts();
  void ShowWarning(const std::u16string& text);

  LPWSTR m_author;
  LONG m_authorCapacity;
  LPWSTR m_email;
  LONG m_emailCapacity;
  LONG m_flag;
  std::u16string m_caption;
  std::u16string m_emptyName;
  std::u16string m_emptyEmail;
};

}  // namespace SourceControlNS

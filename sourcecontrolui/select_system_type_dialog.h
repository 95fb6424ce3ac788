// select_system_type_dialog.h - the choice between Subversion and Git (template 105) when a workspace is added
// to source control.
#pragma once

#include <windows.h>

#include "framework/windows/qx_dialog.h"

namespace SourceControlNS {

class CSelectSourceControlSystemTypeDialog : public QXDialog {
 public:
  // The caller's variable is 0 from now on and receives the system (1 Subversion, 2 Git) on OK only.
  CSelectSourceControlSystemTypeDialog(IdeContext* owner, LONG* system);

  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  LONG GetUploadLibraries() const { return m_uploadLibraries; }

 protected:
  virtual BOOL OnInitDialog();
  virtual BOOL OnCommand(int code, int id, HWND control);
  virtual BOOL OnDestroy() { return 0; }

 private:
  void SetPrompt();

  LONG* m_system;
  LONG m_chosen = 0;
  LONG m_uploadLibraries = 0;
};

}  // namespace SourceControlNS

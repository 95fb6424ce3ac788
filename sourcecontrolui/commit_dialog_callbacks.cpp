// commit_dialog_callbacks.cpp - the user-interface callbacks that open the commit dialogs. Until the dialogs
// are part of this library each answers 0, which the engine takes as cancelled.
#include "sourcecontrolui/source_control_user_ui.h"

namespace SourceControlNS {

LONG CSourceControlUserUI::ShowCommitDialog(LPWSTR, LONG, LONG*, IUnknown*, ITaskData*, LPCWSTR, LPCWSTR, LONG) {
  return 0;
}

LONG CSourceControlUserUI::ShowCommitDialogNoComment(IUnknown*, ITaskData*, LPCWSTR, LPCWSTR, LONG) { return 0; }

}  // namespace SourceControlNS

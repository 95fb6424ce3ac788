// workspace_dialog_callbacks.cpp - the user-interface callbacks that open the workspace dialog for a log-on
// and for Connect to Workspace.
#include "sourcecontrolui/dialog_slots.h"
#include "sourcecontrolui/source_control_user_ui.h"
#include "sourcecontrolui/workspace_connect_dialog.h"

namespace SourceControlNS {
namespace {

// Shows one modal dialog for two purposes, picked by the mode the callers pass: kLogin or
// kConnect. Both public callbacks forward here, so they differ in that mode alone, and the caption
// they receive becomes the dialog's title. An IDE object without a context gives 0 before a dialog
// is built; otherwise the result is ModalAnswer's reading of DoModal.
LONG RunWorkspaceDialog(IUnknown* ideObject, LONG system, LONG mode, USER_INFO_LIST* records, LPCWSTR title) {
  IdeContext* context = ContextOfIdeObject(ideObject);
  if (!context) return 0;
  CDownloadAndUploadWorkspaceDialog dialog(context, system, mode, records);
  // Set before DoModal, which does not return until the dialog has closed.
  dialog.SetTitle(title);
  return ModalAnswer(dialog.DoModal());
}

}  // namespace

LONG CSourceControlUserUI::ShowLoginDialog(IUnknown* ideObject, LONG system, USER_INFO_LIST* records,
                                           LPCWSTR caption) {
  return RunWorkspaceDialog(ideObject, system, CDownloadAndUploadWorkspaceDialog::kLogin, records, caption);
}

LONG CSourceControlUserUI::ShowConnectWorkspaceDialog(IUnknown* ideObject, LONG system, USER_INFO_LIST* records,
                                                      LPCWSTR caption) {
  return RunWorkspaceDialog(ideObject, system, CDownloadAndUploadWorkspaceDialog::kConnect, records, caption);
}

}  // namespace SourceControlNS

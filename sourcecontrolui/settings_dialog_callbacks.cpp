// settings_dialog_callbacks.cpp - the user-interface callback that opens the source-control settings.
#include "sourcecontrolui/dialog_slots.h"
#include "sourcecontrolui/source_control_setting_dlg.h"
#include "sourcecontrolui/source_control_user_ui.h"

namespace SourceControlNS {

// Runs the settings dialog modally for the context behind the IDE object and returns its answer,
// or 0 when there is no context. The dialog is deleted only after DoModal has returned and its
// answer is taken.
LONG CSourceControlUserUI::ShowSettingsDialog(IUnknown* ideObject, LONG system, LONG, LPCWSTR caption) {
  IdeContext* context = ContextOfIdeObject(ideObject);
  if (!context) return 0;
  auto* dialog = new CSourceControlSettingDlg(context, system, caption);
  if (!dialog) return 0;
  LONG answer = ModalAnswer(dialog->DoModal());
  delete dialog;
  return answer;
}

}  // namespace SourceControlNS

// author_dialog_callbacks.cpp - the user-interface callbacks that ask for the source-control system and the
// Git author.
#include "sourcecontrolui/dialog_slots.h"
#include "sourcecontrolui/git_user_info_dialog.h"
#include "sourcecontrolui/select_system_type_dialog.h"
#include "sourcecontrolui/source_control_user_ui.h"

namespace SourceControlNS {

// Shows two modal dialogs on behalf of a caller that passes an IDE object, and returns the
// dialog's answer. Both methods first look up the IDE context and return 0 without showing
// anything if there is none. SelectSystemType accepts null for either out pointer: a local stands
// in for system, and upload is written only after a nonzero answer.
LONG CSourceControlUserUI::SelectSystemType(LONG* system, LONG* upload, IUnknown* ideObject) {
  IdeContext* context = ContextOfIdeObject(ideObject);
  if (!context) return 0;
  LONG chosen = 0;
  CSelectSourceControlSystemTypeDialog dialog(context, system ? system : &chosen);
  LONG answer = ModalAnswer(dialog.DoModal());
  if (answer && upload) *upload = dialog.GetUploadLibraries();
  return answer;
}

LONG CSourceControlUserUI::ShowGitUserInfoDialog(IUnknown* ideObject, LPWSTR author, LONG authorSize, LPWSTR email,
                                                 LONG emailSize, LONG flag) {
  IdeContext* context = ContextOfIdeObject(ideObject);
  if (!context) return 0;
  CGitUserInfoDialog dialog(context, author, authorSize, email, emailSize, flag);
  return ModalAnswer(dialog.DoModal());
}

}  // namespace SourceControlNS

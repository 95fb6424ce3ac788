// commit_dialog_slots.cpp - opening the commit confirmation dialogs for the engine.
#include "sourcecontrolui/commit_dialog_slots.h"

#include "sourcecontrolui/commit_confirm_dialog.h"
#include "sourcecontrolui/dialog_slots.h"

namespace SourceControlNS {

// Turns each request into one modal dialog: finds the IDE context, builds the dialog on it, sets
// the title id and expand flag before DoModal, and blocks until the user answers. Without a
// context nothing opens and the result is 0, the same as Cancel.
LONG ShowCommitDialogFor(LPWSTR comment, LONG capacity, LONG* keepLocks, IUnknown* ideObject, ITaskData* taskData,
                         LPCWSTR title, LPCWSTR pathText, LONG titleId) {
  IdeContext* context = ContextOfIdeObject(ideObject);
  if (!context) return 0;
  CCommitConfirmDialog dialog(context, taskData, title, pathText);
  dialog.SetCommentBuffer(comment, capacity);
  dialog.SetTitleId(titleId);
  dialog.SetExpandAll(CommitDialogExpandsAll(titleId));
  LONG answer = ModalAnswer(dialog.DoModal());
  // Read while the dialog object still exists, and stored for Cancel as well as OK; a null pointer
  // means the caller does not want it.
  if (keepLocks) *keepLocks = dialog.GetKeepLocks();
  return answer;
}

LONG ShowCommitDialogNoCommentFor(IUnknown* ideObject, ITaskData* taskData, LPCWSTR title, LPCWSTR pathText,
                                  LONG titleId) {
  IdeContext* context = ContextOfIdeObject(ideObject);
  if (!context) return 0;
  auto* dialog = new CCommitConfirmWithoutCommentDialog(context, taskData, title, pathText);
  if (!dialog) return 0;
  dialog->SetTitleId(titleId);
  dialog->SetExpandAll(NoCommentDialogExpandsAll(titleId));
  LONG answer = ModalAnswer(dialog->DoModal());
  delete dialog;
  return answer;
}

}  // namespace SourceControlNS

// commit_dialog_slots.cpp - opening the commit confirmation dialogs for the engine.
#include "sourcecontrolui/commit_dialog_slots.h"

#include <qxshr190/services.h>

#include "framework/utilities/service_query.h"
#include "sourcecontrolui/commit_confirm_dialog.h"

namespace SourceControlNS {
namespace {

// The IDE object answers the context record as a service.
IdeContext* ContextOf(IUnknown* ideObject) {
  return ideObject ? qxlib::IdeContextOf(static_cast<IQX_ServiceContainer*>(ideObject)) : nullptr;
}

// A dialog that could not be made (-1) must not read as confirmed to the engine, which takes non-zero as OK.
LONG ModalAnswer(INT_PTR result) { return result == 1 ? 1 : 0; }

}  // namespace

LONG ShowCommitDialogFor(LPWSTR comment, LONG capacity, LONG* keepLocks, IUnknown* ideObject, ITaskData* taskData,
                         LPCWSTR title, LPCWSTR pathText, LONG titleId) {
  IdeContext* context = ContextOf(ideObject);
  if (!context) return 0;
  CCommitConfirmDialog dialog(context, taskData, title, pathText);
  dialog.SetCommentBuffer(comment, capacity);
  dialog.SetTitleId(titleId);
  dialog.SetExpandAll(CommitDialogExpandsAll(titleId));
  LONG answer = ModalAnswer(dialog.DoModal());
  if (keepLocks) *keepLocks = dialog.GetKeepLocks();
  return answer;
}

LONG ShowCommitDialogNoCommentFor(IUnknown* ideObject, ITaskData* taskData, LPCWSTR title, LPCWSTR pathText,
                                  LONG titleId) {
  IdeContext* context = ContextOf(ideObject);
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

// commit_dialog_callbacks.cpp - the user-interface callbacks that open the commit dialogs.
#include "sourcecontrolui/commit_dialog_slots.h"
#include "sourcecontrolui/source_control_user_ui.h"

namespace SourceControlNS {

// Passes both dialog requests on unchanged to free functions that build and run the dialogs;
// `option` is the pointer that receives the "Keep locks" state there, and the dialog's answer
// comes back as the callback's own result.
LONG CSourceControlUserUI::ShowCommitDialog(LPWSTR comment, LONG capacity, LONG* option, IUnknown* ideObject,
                                            ITaskData* taskData, LPCWSTR caption, LPCWSTR location, LONG captionId) {
  return ShowCommitDialogFor(comment, capacity, option, ideObject, taskData, caption, location, captionId);
}

LONG CSourceControlUserUI::ShowCommitDialogNoComment(IUnknown* ideObject, ITaskData* taskData, LPCWSTR caption,
                                                     LPCWSTR location, LONG captionId) {
  return ShowCommitDialogNoCommentFor(ideObject, taskData, caption, location, captionId);
}

}  // namespace SourceControlNS

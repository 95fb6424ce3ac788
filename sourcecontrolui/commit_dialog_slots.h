// commit_dialog_slots.h - what the user-interface callbacks run for the engine's commit-like tasks (with a
// comment) and for resolve, revert and release lock (without).
#pragma once

#include <windows.h>

#include "sourcecontrol_interfaces.h"

namespace SourceControlNS {

// The comment dialog on the IDE object's context; its modal result (1 OK, 0 Cancel), the comment in the
// buffer and the "Keep locks" state in keepLocks. 0 without an IDE object or context.
LONG ShowCommitDialogFor(LPWSTR comment, LONG capacity, LONG* keepLocks, IUnknown* ideObject, ITaskData* taskData,
                         LPCWSTR title, LPCWSTR pathText, LONG titleId);
// The dialog without comment; 0 also when the dialog cannot be allocated.
LONG ShowCommitDialogNoCommentFor(IUnknown* ideObject, ITaskData* taskData, LPCWSTR title, LPCWSTR pathText,
                                  LONG titleId);

}  // namespace SourceControlNS

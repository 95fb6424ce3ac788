// build_state.h - whether the running build (or the last one) was cancelled, and the watch on the IDE's frame
// window that lets Escape cancel it.
#pragma once

#include <windows.h>

namespace qxapl {

// Starts and finishes nest; the outermost start forgets an earlier cancel and watches the frame.
void StartBuild();
void FinishBuild();
void CancelBuild();
// The state as AplGetExecutableState answers it.
LONG ExecutableState();

}  // namespace qxapl

// compile_presentation.h - how the IDE shows the messages of its compiler: the list of the context's compiler
// record (its `compiler` word, a record of qxcmp190) in the output window or in a message box.
#pragma once

#include "qxsys190/context.h"

// Shows the compiler's messages in the output window "Default" (in its current tab; in a tab "Errors" when
// it has none) and sets the compiler's option 0x1000 while they are shown. Nothing is shown, and the option
// stays, when the list is empty or the IDE has no output window. A null context is the IDE's own.
SYSAPI void SysObjectBeginEdit(IdeContext* context, HWND owner);
// Takes the shown messages away: clears the option 0x1000.
SYSAPI void SysObjectEndEdit(IdeContext* context, HWND owner);
// Writes the compiler's messages as lines into an output window (an IQX_OutputWindow of the host; null: the
// window "Default"). The number of lines written.
SYSAPI LONG SysCollectCompileMessages(IdeContext* context, IUnknown* outputWindow);
// A failed build: a message box over the owner (null: the frame) with the compiler's messages, at most the
// first 20. The button that closed it.
SYSAPI LONG SysReportBuildFailure(IdeContext* context, HWND owner);
SYSAPI LONG SysBuildDynamicLibrary(IdeContext* context, HWND owner);

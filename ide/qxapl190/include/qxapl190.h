// qxapl190.h - the IDE's application library, as the rest of the IDE calls it by export name.
//
// A build runs on the user-interface thread; the person cancels it with the Cancel button of the "Building"
// window or with Escape in the IDE's frame window, which the build's progress callback lets through while it
// pumps messages. Builds tell this library when they start and finish (the virtual machine does for its
// builds, the build bracket for the window's lifetime); the outermost start forgets an earlier cancel.
//
// Projects ("<name>.srj" entries of a library) name the kind of target they build with a TYPE line (the
// project form of the virtual machine).
#pragma once

#include <qxsys190.h>

#define APLAPI extern "C" __attribute__((visibility("default")))

// The build bracket of an interactive build.
// Opens the modeless "Building" window (a status line and Cancel) and starts a build. The window is owned by
// the IDE's frame window, or by requester when the IDE has none; the focus goes back to returnFocus (when it
// is a window) once the bracket closes. 1, also when the window is open already; 0 when it cannot be made.
APLAPI LONG AplOpenBuildWindow(HWND requester, HWND returnFocus);
// 1 while the "Building" window is open, else 0.
APLAPI LONG AplIsBuildWindowOpen();
// Closes the "Building" window and finishes the build it started. The state of that build stays for the
// next AplGetExecutableState. 1, or 0 when the window was not open.
APLAPI LONG AplCloseBuildWindow();

// 1 once the build was cancelled, else 0. Asked after the build finished, it answers that build's state once
// and then 0.
APLAPI LONG AplGetExecutableState();
// The build's status line: string id of module, formatted (wsprintf) with the arguments that follow, shown in
// the "Building" window when it is open and in the IDE's status line. 1, or 0 (nothing shown,
// ERROR_RESOURCE_NAME_NOT_FOUND) when the string does not exist.
APLAPI LONG AplReportStatus(IdeContext* context, HINSTANCE module, UINT id, LONG reserved, ...);

// A build starts (the outermost one forgets an earlier cancel, and Escape in the IDE's frame cancels it from
// now on) or finishes; starts and finishes nest.
APLAPI void AplStartBuild();
APLAPI void AplFinishBuild();

// The kind of target the project entry builds: the id of the TYPE line of "<entry>.srj" in the library (entry
// is the project's name, without suffix). reserved is 0. 0 with the id in *kind; else the reason (also in last
// error) and *kind all zero: ERROR_INVALID_PARAMETER for a missing library, entry or out, the library's own
// code when it does not open, ERROR_NOT_FOUND when it holds no such project, ERROR_BAD_FORMAT when the entry is
// not a project, ERROR_INVALID_DATA when the project names no kind.
APLAPI LONG AplGetTarget(LONG reserved, LPCWSTR library, LPCWSTR entry, GUID* kind);

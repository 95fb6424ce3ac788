// exe_chooser.h - the "Select Executable File" chooser.
#pragma once

#include <qxsys190/context.h>
#include <windows.h>

// The help topic of the chooser.
inline constexpr UINT kExeChooserHelpTopic = 91;

extern "C" {
// A pool copy of the chosen executable's path, or null when cancelled. The initial path may be a full
// path, a drive ("C:") with a file name, or a bare file name.
__attribute__((visibility("default"))) LPWSTR PL_UtilGetExeFile(IdeContext* context, HWND owner, LPCWSTR initialPath);
__attribute__((visibility("default"))) UINT_PTR PL_UtilGetExeFileProc(HWND hook, UINT message, WPARAM wParam,
                                                                      LPARAM lParam);
}

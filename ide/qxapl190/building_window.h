// building_window.h - the modeless "Building" window of the build bracket.
#pragma once

#include <windows.h>

#include <string>

namespace qxapl {

// Opens the window (once) and starts a build; false when it cannot be made.
bool OpenBuildingWindow(HWND requester, HWND returnFocus);
bool IsBuildingWindowOpen();
// Closes it and finishes its build; false when it was not open.
bool CloseBuildingWindow();
// Shows the status line in the window when it is open.
void ShowBuildingStatus(const std::u16string& status);

}  // namespace qxapl

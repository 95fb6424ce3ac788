// building_dialog.h - the template of the "Building" window.
#pragma once

#include <windows.h>

namespace qxapl {

void RegisterBuildingDialog(HINSTANCE instance);

}  // namespace qxapl

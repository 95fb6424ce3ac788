// register.h - the module's resources (strings, dialogs, menus, bitmaps), registered once per module instance.
#pragma once

#include <windows.h>

namespace qxlib {

void RegisterResources(HINSTANCE instance);

}  // namespace qxlib

// module_instance.h - the module that holds qxapl190's code, with its resources registered.
#pragma once

#include <windows.h>

namespace qxapl {

// The "Building" window's template.
constexpr int kBuildingDialog = 100;
constexpr int kBuildingStatus = 1001;

// Registers the module's resources on first use.
HINSTANCE ModuleInstance();

}  // namespace qxapl

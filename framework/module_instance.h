// module_instance.h - the module instance of QXLIB190's code, under which its resources are registered and
// through which its windows, dialogs and texts are loaded.
#pragma once

#include <windows.h>

namespace qxlib {

// The module (shared library or test program) this code was linked into; its resources are registered on
// first use.
HINSTANCE ModuleInstance();

}  // namespace qxlib

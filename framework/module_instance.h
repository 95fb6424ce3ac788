// module_instance.h - the module instance of QXLIB190's code, under which its resources are registered and
// through which its windows, dialogs and texts are loaded.
#pragma once

#include <windows.h>

#include <string>

namespace qxlib {

// The module (shared library or test program) this code was linked into; its resources are registered as it
// loads (resources/register.h).
HINSTANCE ModuleInstance();

// The module's string, cut to capacity - 1 characters as a buffer of that size holds it; empty when the
// string does not exist.
std::u16string LoadModuleText(UINT id, int capacity);

}  // namespace qxlib

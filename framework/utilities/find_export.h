// find_export.h - an exported function of a loaded module, by name, as the caller's function type.
#pragma once

#include <windows.h>

namespace qxlib {

// Null when the module is null or lacks the export, so nothing is ever called through a missing one.
template <typename Function>
Function FindExport(HMODULE module, LPCSTR name) {
  // Through void (*)(), the type that stands for any function: every export's own type differs.
  return module ? reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace qxlib

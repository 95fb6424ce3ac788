// module_export.h - a module's export, looked up by name, as exactly the type of its one declaration.
#pragma once

#include <type_traits>

#include <windows.h>

namespace qx {

// Function is the type of the export's declaration in the exporting library's header, which the defining source
// includes too: the pointer's type can never differ from the function it reaches. Null when the module is null
// or lacks the export.
template <typename Function>
Function* ModuleExport(HMODULE module, const char* name) {
  static_assert(std::is_function_v<Function>, "name an exported function, not a pointer or an object");
  // Through void (*)(), the type that stands for any function in a cast (GCC warns of a direct one).
  return module ? reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace qx

// QX_EXPORT(module, Name): the export Name of module as decltype(&Name), found under the text "Name".
#define QX_EXPORT(module, Name) ::qx::ModuleExport<decltype(Name)>((module), #Name)

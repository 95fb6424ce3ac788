// module_instance.cpp - finds the module that holds this code and registers its resources once.
#include "module_instance.h"

#include "resources/building_dialog.h"

namespace qxapl {

HINSTANCE ModuleInstance() {
  static const HINSTANCE instance = [] {
    HINSTANCE module = platform::ModuleOf(reinterpret_cast<const void*>(&ModuleInstance));
    if (module) RegisterBuildingDialog(module);
    return module;
  }();
  return instance;
}

}  // namespace qxapl

// module_instance.cpp - finds the module that holds this code and registers its resources once.
#include "framework/module_instance.h"

#include "resources/register.h"

namespace qxlib {

HINSTANCE ModuleInstance() {
  static const HINSTANCE instance = [] {
    HINSTANCE module = platform::ModuleOf(reinterpret_cast<const void*>(&ModuleInstance));
    if (module) RegisterResources(module);
    return module;
  }();
  return instance;
}

}  // namespace qxlib

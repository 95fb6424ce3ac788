// register.cpp - puts each resource table of the module in place as the module loads.
#include "resources/register.h"

#include "framework/module_instance.h"

namespace qxlib {

// A module's resources are there once it has loaded: the first window that loads a text of the module does not
// register every table of it first. The tables are plain data and call nothing else of the module.
ResourceTable::ResourceTable(RegisterTableFunction function) {
  if (HINSTANCE module = ModuleInstance()) function(module);
}

}  // namespace qxlib

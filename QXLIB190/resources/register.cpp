// register.cpp - puts every resource table of the module in place.
#include "resources/register.h"

#include <vector>

namespace qxlib {
namespace {

// A function-local list, so tables declared in any translation unit find it built.
std::vector<RegisterTableFunction>& Tables() {
  static std::vector<RegisterTableFunction> tables;
  return tables;
}

}  // namespace

ResourceTable::ResourceTable(RegisterTableFunction function) { Tables().push_back(function); }

void RegisterResources(HINSTANCE instance) {
  for (RegisterTableFunction function : Tables()) function(instance);
}

}  // namespace qxlib

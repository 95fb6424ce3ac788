// register.h - the module's resources (strings, dialogs, menus, bitmaps), registered once per module instance.
// Each table file declares one `ResourceTable` at namespace scope; `RegisterResources` puts them all in place.
#pragma once

#include <windows.h>

namespace qxlib {

using RegisterTableFunction = void (*)(HINSTANCE instance);

struct ResourceTable {
  explicit ResourceTable(RegisterTableFunction function);
};

void RegisterResources(HINSTANCE instance);

}  // namespace qxlib

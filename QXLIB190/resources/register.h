// register.h - the module's resources (strings, dialogs, menus, bitmaps), registered when the module loads.
// Each table file declares one `ResourceTable` at namespace scope, which puts its table in place as it is built.
#pragma once

#include <windows.h>

namespace qxlib {

using RegisterTableFunction = void (*)(HINSTANCE instance);

struct ResourceTable {
  explicit ResourceTable(RegisterTableFunction function);
};

}  // namespace qxlib

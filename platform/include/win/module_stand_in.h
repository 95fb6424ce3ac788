// module_stand_in.h - for tests: one module loaded in place of another, so that a module or export that is
// always there can be met missing. Apart from windows.h, as nothing but tests asks for it.
#pragma once

#include <string_view>

#include "win/types.h"

namespace platform {
// LoadLibraryW of the bare module name loads the stand-in instead (another module, or a name that loads
// nothing) until an empty stand-in ends it; a path is used as given, and modules already loaded keep what
// they found.
PLATFORM_API void SetModuleStandIn(std::u16string_view name, std::u16string_view standIn);
}  // namespace platform

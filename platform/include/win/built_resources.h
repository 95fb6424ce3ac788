// built_resources.h - module data costly to build, registered as the way to build it.
#pragma once

#include <functional>
#include <vector>

#include "win/resources.h"

namespace platform {

// Built once, when the data is first loaded or sized; make must not use the resource functions.
PLATFORM_API void RegisterData(HINSTANCE instance, ResourceName type, ResourceName name,
                               std::function<std::vector<BYTE>()> make);

}  // namespace platform

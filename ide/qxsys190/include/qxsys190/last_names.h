// last_names.h - the name of the object the IDE opened last, per object-type code (1000 application, 1002
// window, ... as the open requests carry them). The host records each open request; tests may set one.
#pragma once

#include <string>

#include "qxsys190/context.h"

// Copies the last name of that object type, cut to capacity - 1 characters; nonzero when there is one,
// 0 with an empty buffer when not (or for a missing buffer or a capacity below 1).
SYSAPI LONG SysGetText(IdeContext* context, LPWSTR buffer, LONG capacity, LONG objectType);

namespace qxsys {
// Records the name (an entry name loses its suffix); an empty name forgets the type's.
__attribute__((visibility("default"))) void SetLastOpenedName(LONG objectType, std::u16string_view name);
}  // namespace qxsys

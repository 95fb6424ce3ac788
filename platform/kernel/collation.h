// collation.h - the linguistic order of CompareStringW, lstrcmp/lstrcmpi and the sorted controls.
#pragma once

#include <string_view>

#include "win/types.h"

namespace platform::kernel {

// The answer of the Unicode root collation alone, without the shortcut text::CompareLinguistic takes for plain
// Latin names; hyphen and apostrophe are ignored as word sort does, and only break ties. For tests of the shortcut.
PLATFORM_API int CompareByCollator(std::u16string_view a, std::u16string_view b, bool ignoreCase);

}  // namespace platform::kernel

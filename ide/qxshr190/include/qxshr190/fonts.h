// fonts.h - the font a painter makes from its profile settings.
#pragma once

#include "qxshr190/memory.h"

// A font of the description; null when it cannot be made (a null description included). The caller deletes
// it with DeleteObject.
SHRAPI HFONT ShrCreateFont(const LOGFONTW* description);

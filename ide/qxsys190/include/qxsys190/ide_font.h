// ide_font.h - the font the IDE gives the lists of its dialogs.
#pragma once

#include "qxsys190/context.h"

// The IDE's font, made once and owned by the IDE: callers never delete it. Null when no font can be made.
SYSAPI HFONT SysGetIdeFont(IdeContext* context);

// application_build.h - building a context's application through the compiler, which is loaded by name.
#pragma once

#include <qxsys190.h>

namespace qxdev {

// The context whose session and compiler a build uses: the context itself when it has a session, else its
// target's record; null when neither has one.
IdeContext* BuildingContext(IdeContext* context);
// Rebuilds the session's objects (0 incremental, 1 full, 2 migrate) and presents the errors when there are
// some. True when everything compiled; false after errors, or without a session or compiler (last error set).
bool RebuildApplication(IdeContext* context, HWND owner, LONG kind);

}  // namespace qxdev

// build_runtime_library.h - a runtime library built from one library's sources.
#pragma once

#include <qxvm190.h>

#include "source/vm_session.h"

namespace qxvm {

// What VmBuildRuntimeLibrary does for a valid session: non-zero on success, 0 with last error set.
LONG BuildRuntimeLibrary(VmSessionRecord* session, const RuntimeBuildOptions& options);

}  // namespace qxvm

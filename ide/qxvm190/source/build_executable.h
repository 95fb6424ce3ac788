// build_executable.h - an executable made of listed objects and their ancestors.
#pragma once

#include <qxvm190.h>

#include "source/vm_session.h"

namespace qxvm {

// What VmBuildExecutable does for a valid session and record: non-zero on success, 0 with last error set.
// Progress goes to the callback, when there is one.
LONG BuildExecutable(VmSessionRecord* session, ExeBuildRecord* record, ShrList* objects, ExeBuildProgress callback);

}  // namespace qxvm

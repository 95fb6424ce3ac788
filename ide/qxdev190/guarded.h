// guarded.h - no exception leaves the module: an entry point's body answers as a failure does when memory
// runs out.
#pragma once

#include <windows.h>

#include <new>

namespace qxdev {

template <typename Result, typename Body>
Result Guarded(Result failed, Body body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return failed;
  }
}

}  // namespace qxdev

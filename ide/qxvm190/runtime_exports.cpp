// runtime_exports.cpp - the session of a context record's runtime files.
#include "qxvm190/runtime.h"

#include "source/vm_session.h"

QXVMAPI void* VmFindRuntimeFile(void* vm, LONG reserved, const LPCWSTR* files, LONG count, ShrPool* pool,
                                LONG flags, void* current, LONG* error) {
  if (error) *error = 0;
  // A record that runs a machine already keeps it: the files given are only what a new one would load.
  if (qxvm::VmSessionFromHandle(current)) return current;
  if (!files || count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    if (error) *error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  return VmOpenSession(vm, reserved, files, count, pool, flags, nullptr, error);
}

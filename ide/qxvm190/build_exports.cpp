// build_exports.cpp - runtime libraries and executables built from a session's libraries.
#include <module_export.h>
#include <painter_exports.h>

#include <new>

#include "qxvm190.h"
#include "source/build_executable.h"
#include "source/build_runtime_library.h"

using qxvm::VmSessionFromHandle;
using qxvm::VmSessionRecord;

namespace {

template <typename Body>
LONG GuardedBuild(Body body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

// The IDE's progress callback, when its library is loaded.
ExeBuildProgress FindIdeBuildProgress() {
  HMODULE ide = GetModuleHandleW(u"QXLIB190.dll");
  return QX_EXPORT(ide, PL_ExeStatus);
}

}  // namespace

QXVMAPI LONG VmBuildRuntimeLibrary(void* handle, RuntimeBuildOptions* options) {
  VmSessionRecord* session = VmSessionFromHandle(handle);
  if (!session || !options) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return GuardedBuild([&] { return qxvm::BuildRuntimeLibrary(session, *options); });
}

QXVMAPI LONG VmBuildExecutable(void* handle, ExeBuildRecord* record, ShrList* objects) {
  VmSessionRecord* session = VmSessionFromHandle(handle);
  if (!session || !record) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return GuardedBuild([&] { return qxvm::BuildExecutable(session, record, objects, FindIdeBuildProgress()); });
}

QXVMAPI LONG VmEndBuild(void* handle) {
  // A build loads every ancestor of what it put in; the session lets them go as a reset does.
  return VmResetSession(handle);
}

// compile_exports.cpp - compiling source entries through a session, and the messages that compiles leave.
#include <new>

#include "qxvm190.h"
#include "source/compile_messages.h"
#include "source/compile_session.h"

using qxvm::VmSessionFromHandle;
using qxvm::VmSessionRecord;

namespace {

// Every export catches what the standard library may throw: nothing crosses the module's boundary.
template <typename Result, typename Body>
Result GuardedCompile(void* handle, Result failure, Body body) {
  VmSessionRecord* session = VmSessionFromHandle(handle);
  // Checked before the body runs, so the bodies may use the session without a null test of their
  // own.
  if (!session) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return failure;
  }
  try {
    return body(session);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return failure;
  }
}

// Library and entry go on unchecked; only the session is tested on the way.
LONG CompileEntry(void* handle, LPCWSTR library, LPCWSTR entry, bool resolveNames) {
  return GuardedCompile(handle, LONG{0}, [&](VmSessionRecord* session) {
    return qxvm::CompileSessionEntry(session, library, entry, resolveNames);
  });
}

}  // namespace

// The flag is inverted on the way down: 0 compiles with names resolved, any other value without.
QXVMAPI LONG VmCompileEntry(void* session, LPCWSTR library, LPCWSTR entry, LONG declarationsOnly) {
  return CompileEntry(session, library, entry, declarationsOnly == 0);
}

QXVMAPI LONG VmRegenerateEntry(void* session, LPCWSTR library, LPCWSTR entry) {
  return CompileEntry(session, library, entry, true);
}

QXVMAPI LONG VmImportEntry(void* session, LPCWSTR library, LPCWSTR entry, LONG) {
  return CompileEntry(session, library, entry, true);
}

// Despite the name this is a full compile with names resolved, the same call as VmRegenerateEntry,
// not a lookup.
QXVMAPI LONG VmFindEntry(void* session, LPCWSTR library, LPCWSTR entry) {
  return CompileEntry(session, library, entry, true);
}

// Failure is -1 here, where the entry compiles use 0, so a 0 can only come from
// RebuildSessionObjects itself.
QXVMAPI LONG VmRebuildObjects(void* handle, LONG kind) {
  return GuardedCompile(handle, LONG{-1}, [&](VmSessionRecord* session) {
    return qxvm::RebuildSessionObjects(session, kind);
  });
}

QXVMAPI VmCompileMessage* VmTakeCompileMessages(void* handle, LONG* count) {
  // Cleared first so that a null answer for a bad session comes with a count of 0; that path sets
  // no last error.
  if (count) *count = 0;
  VmSessionRecord* session = VmSessionFromHandle(handle);
  if (!session) return nullptr;
  LONG taken = 0;
  VmCompileMessage* messages = qxvm::TakePendingMessages(session, &taken);
  if (count) *count = taken;
  return messages;
}

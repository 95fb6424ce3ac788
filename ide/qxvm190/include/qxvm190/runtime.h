// runtime.h - the session a context record keeps for its runtime files.
#pragma once

#include <qxvm190.h>

// The session to keep for a context record: current when it is an open session (its list unchanged), else a
// new session over count runtime file paths in the pool, opened with vm as its opener. Null for a missing
// list, a count of 0 or less, or a null or empty path, with *error (when given) and last error set to the
// reason; *error is 0 when a session is answered.
QXVMAPI void* VmFindRuntimeFile(void* vm, LONG reserved, const LPCWSTR* files, LONG count, ShrPool* pool,
                                LONG flags, void* current, LONG* error);

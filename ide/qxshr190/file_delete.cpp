// file_delete.cpp - ShrFileDelete.
#include "qxshr190/file_delete.h"

// Deletes a file and returns 0, or an error code that is nonzero for every failure.
SHRAPI DWORD ShrFileDelete(LPCWSTR path) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR_INVALID_PARAMETER;
  }
  if (DeleteFileW(path)) return 0;
  DWORD error = GetLastError();
  return error ? error : ERROR_ACCESS_DENIED;
}

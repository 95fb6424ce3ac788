// file_exports.cpp - the file services of the data-transfer library.
#include "qxdts190.h"

DTSAPI LONG DtsDeleteFile(LPCWSTR path) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return DeleteFileW(path) ? 1 : 0;
}

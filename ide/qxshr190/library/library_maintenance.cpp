// library_maintenance.cpp - whole library files: deleting one, the header block they do not keep, the copier of
// raw entries and the notice of a replaced file.
#include <qxshr190.h>

SHRAPI int ShrLibraryDelete(ShrPool* pool, LPCWSTR path) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return -1;
  }
  // Only a library goes: a mistyped path must not delete some other file.
  if (ShrObjectKind(pool, path) == SHR_KIND_NONE && !ShrLibraryListable(pool, path)) {
    SetLastError(ERROR_BAD_FORMAT);
    return -1;
  }
  return DeleteFileW(path) ? 0 : -1;
}

SHRAPI int ShrEntryCopyRaw(ShrPool* pool, LPCWSTR sourceName, LPCWSTR targetName, LPCWSTR sourceLibrary,
                           LPCWSTR targetLibrary) {
  return ShrEntryCopy(pool, sourceName, targetName, sourceLibrary, targetLibrary);
}

SHRAPI int ShrLibraryReadHeaderBlock(HLIBRARY library, void*) {
  if (!library) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  return 0;
}

SHRAPI int ShrLibraryWriteHeaderBlock(ShrPool*, LPCWSTR path, const void*, DWORD length) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (length == 0) return 0;
  SetLastError(ERROR_NOT_SUPPORTED);
  return -1;
}

SHRAPI int ShrLibraryPathChanged(ShrPool*, LPCWSTR path, LONG) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return 0;
}

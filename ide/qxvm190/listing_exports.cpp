// listing_exports.cpp - the virtual machine's library listing, over the shared library container so that a
// listing through it and one through qxshr190 give the same lines.
#include "qxvm190.h"

#include <new>
#include <string>

// Widens the path before opening the library. The conversion allocates, so the body is wrapped in
// a try block, and running out of memory answers null like any other failed open.
QXVMAPI void* LMI_OpenLibrary(void* heap, const char* path, LONG mode, LONG reserved) {
  if (!path) return nullptr;
  try {
    std::u16string wide = text::FromAnsi(path);
    return ShrLibraryOpen(static_cast<ShrPool*>(heap), wide.c_str(), static_cast<int>(mode),
                          static_cast<DWORD>(reserved));
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

// The path is already wide here, so it goes straight to ShrLibraryOpen without the conversion and
// the try block of the narrow form.
QXVMAPI void* LMI_OpenLibraryW(void* heap, LPCWSTR path, LONG mode, LONG reserved) {
  if (!path) return nullptr;
  return ShrLibraryOpen(static_cast<ShrPool*>(heap), path, static_cast<int>(mode), static_cast<DWORD>(reserved));
}

// Failures answer -1 with the reason in the last error. Only the library and the callback are
// required: a null pattern is passed on as an empty one.
QXVMAPI LONG LMI_ListEntriesExtended(void* library, const char* pattern, ShrListEntriesExCallback callback,
                                     void* entryList) {
  if (!library || !callback) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  try {
    std::u16string wide = text::FromAnsi(pattern ? pattern : "");
    return ShrLibraryListEntriesEx(static_cast<HLIBRARY>(library), wide.c_str(), callback, entryList);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
}

// Checks both pointers before ShrCollectEntry gets them; a null one answers 0.
QXVMAPI int LMI_GetLibEntryListInfo(const ShrEntryListRecordEx* record, void* context) {
  if (!record || !context) return 0;
  return ShrCollectEntry(record, context);
}

QXVMAPI LONG LMI_CloseLibrary(void* library) {
  ShrLibraryClose(static_cast<HLIBRARY>(library));
  return 0;
}

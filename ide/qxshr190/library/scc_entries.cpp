// scc_entries.cpp - the versions that the source-control commands record in a library after a check-in or an
// add, and take back after a remove.
#include <qxshr190.h>

SHRAPI int ShrLibraryCheckEntry(ShrPool* pool, LPCWSTR libraryPath, ShrList* records) {
  if (!libraryPath || !records) return 0;
  int recorded = 0;
  records->cursor = nullptr;
  records->previous = nullptr;
  while (auto* words = static_cast<LPWSTR*>(ShrListNext(records))) {
    LPCWSTR name = words[0];
    LPCWSTR version = words[3];
    if (name && version && *version && ShrEntrySetSccVersion(pool, libraryPath, name, version) == 0) ++recorded;
  }
  return recorded;
}

SHRAPI int ShrEntrySetComment(ShrPool* pool, LPCWSTR libraryPath, LPCWSTR name) {
  return ShrEntryClearSccVersion(pool, libraryPath, name);
}

// scc_entries.cpp - the versions that the source-control commands take back from a library after a remove;
// those they record after a check-in or an add are set in library_exports.cpp, in one batch.
#include <qxshr190.h>

SHRAPI int ShrEntrySetComment(ShrPool* pool, LPCWSTR libraryPath, LPCWSTR name) {
  return ShrEntryClearSccVersion(pool, libraryPath, name);
}

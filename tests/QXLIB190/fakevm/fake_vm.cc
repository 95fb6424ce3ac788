// fake_vm.cc - LMI_OpenLibrary, LMI_ListEntriesExtended, LMI_GetLibEntryListInfo and LMI_CloseLibrary that
// record their arguments; a path with "missing" in it does not open.
#include <cstring>

#include <qxvm190.h>

#include "fake_vm_log.h"

namespace {

// Replaces the listing functions with versions that list nothing: opening, listing and closing
// each note their arguments in one shared log, which a test reads through FakeVm_Log. No function
// here resets the log, so the counts add up while the other fields show the latest call.
FakeVmLog g_log;
int g_library;

// strncpy leaves a text that fills the buffer without a terminator, so the last byte is set by
// hand. Null is recorded as empty text.
void CopyText(char* to, size_t capacity, const char* from) {
  std::strncpy(to, from ? from : "", capacity - 1);
  to[capacity - 1] = 0;
}

}  // namespace

QXVMAPI int LMI_GetLibEntryListInfo(const ShrEntryListRecordEx*, void*) { return 0; }

QXVMAPI void* LMI_OpenLibrary(void* heap, const char* path, LONG mode, LONG reserved) {
  ++g_log.opens;
  g_log.heap = heap;
  CopyText(g_log.openedPath, sizeof(g_log.openedPath), path);
  g_log.mode = mode;
  g_log.reserved = reserved;
  return path && std::strstr(path, "missing") ? nullptr : &g_library;
}

QXVMAPI LONG LMI_ListEntriesExtended(void* library, const char* pattern, ShrListEntriesExCallback callback,
                                     void* entryList) {
  ++g_log.lists;
  g_log.listedLibrary = library;
  CopyText(g_log.pattern, sizeof(g_log.pattern), pattern);
  g_log.callback = reinterpret_cast<void*>(callback);
  g_log.collector = reinterpret_cast<void*>(&LMI_GetLibEntryListInfo);
  g_log.entryList = entryList;
  return 0;
}

QXVMAPI LONG LMI_CloseLibrary(void* library) {
  ++g_log.closes;
  g_log.closedLibrary = library;
  return 0;
}

FAKE_VM_API FakeVmLog* FakeVm_Log() { return &g_log; }

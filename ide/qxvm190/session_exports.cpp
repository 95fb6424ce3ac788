// session_exports.cpp - VM sessions: the library list, the list mode and the current application.
#include <cstring>
#include <string>
#include <string_view>

#include "qxvm190.h"
#include "source/class_model.h"
#include "source/vm_session.h"

using qxvm::VmSessionFromHandle;
using qxvm::VmSessionRecord;

namespace {

// One pool block holding a null-terminated pointer table and the texts it points to, so that one free
// releases a whole list. Null for an empty list or when the pool is out of memory.
LPWSTR* CopyVmLibraryTable(ShrPool* pool, const LPCWSTR* paths, LONG count) {
  if (count <= 0) return nullptr;
  // One pointer more than the count is reserved. With 8-byte pointers, two paths of 5 and 6
  // characters take 24 + 12 + 14 = 50 bytes.
  SIZE_T bytes = sizeof(LPWSTR) * (static_cast<SIZE_T>(count) + 1);
  for (LONG i = 0; i < count; ++i)
    bytes += (std::char_traits<char16_t>::length(paths[i]) + 1) * sizeof(char16_t);
  auto* table = static_cast<LPWSTR*>(ShrHeapAlloc(pool, bytes, 0));
  if (!table) return nullptr;
  // The texts start right behind the pointers, so the pointers keep the alignment of the block.
  auto* cursor = reinterpret_cast<char16_t*>(table + count + 1);
  for (LONG i = 0; i < count; ++i) {
    size_t length = std::char_traits<char16_t>::length(paths[i]) + 1;
    std::memcpy(cursor, paths[i], length * sizeof(char16_t));
    table[i] = cursor;
    cursor += length;
  }
  return table;
}

// A list is taken only whole: a negative count, a missing table or an empty path refuses all of it.
bool IsValidVmLibraryList(const LPCWSTR* paths, LONG count) {
  if (count < 0 || (count > 0 && !paths)) return false;
  for (LONG i = 0; i < count; ++i)
    if (!paths[i] || !paths[i][0]) return false;
  return true;
}

// Forgets what the session derived from its libraries: class ids are given out afresh.
void ClearVmClasses(VmSessionRecord* session) {
  qxvm::SessionModel::Drop(session);
  ++session->generation;
}

// Copies the list before the old one is freed, so a failed allocation leaves the session with its
// former list, and paths may even be the session's own table.
bool ReplaceVmLibraryList(VmSessionRecord* session, const LPCWSTR* paths, LONG count) {
  LPWSTR* table = CopyVmLibraryTable(session->pool, paths, count);
  // A null table is a failure only when there was something to copy: a count of 0 empties the
  // list.
  if (count > 0 && !table) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  ShrHeapFree(session->pool, session->libraries);
  session->libraries = table;
  session->libraryCount = count;
  // The classes were derived from the old libraries, so they go as soon as the list changes.
  ClearVmClasses(session);
  return true;
}

// The object name of an entry name: what comes before its last ".".
std::u16string_view VmEntryObjectName(std::u16string_view entryName) {
  // "w_main.win" gives "w_main" and "a.b.win" gives "a.b"; a name without a dot is returned whole.
  size_t dot = entryName.rfind(u'.');
  return dot == std::u16string_view::npos ? entryName : entryName.substr(0, dot);
}

// The name is a view of the caller's string and must outlive the listing.
struct VmEntrySearch {
  std::u16string_view name;
  bool found = false;
};

// Reports through the context rather than the return value, which is 0 even for a match. The flag
// is only ever raised, so later entries cannot undo a match.
int MatchVmEntryName(const ShrEntryListRecord* record, void* context) {
  auto* search = static_cast<VmEntrySearch*>(context);
  if (record->name && text::EqualNoCase(VmEntryObjectName(record->name), search->name)) search->found = true;
  return 0;
}

}  // namespace

// Makes a session in the given pool with its own copy of the library list. A count of 0 is
// accepted and gives a session without libraries.
QXVMAPI void* VmOpenSession(void* opener, LONG reserved, const LPCWSTR* libraries, LONG count, ShrPool* pool,
                            LONG flags, void* current, LONG* error) {
  (void)reserved;
  (void)flags;
  (void)current;
  if (error) *error = 0;
  if (!IsValidVmLibraryList(libraries, count)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    if (error) *error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  auto* session = static_cast<VmSessionRecord*>(ShrHeapAlloc(pool, sizeof(VmSessionRecord), 0));
  if (session) {
    session->pool = pool;
    session->opener = opener;
    session->group = qxvm::kMachineGroup;
    if (ReplaceVmLibraryList(session, libraries, count)) {
      // The tag is written last, so a record whose list could not be copied never carries it.
      session->tag = qxvm::kVmSessionTag;
      return session;
    }
    ShrHeapFree(pool, session);
  }
  // Both allocation failures end here, after the record is freed, so the error set is the one the
  // caller sees.
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  if (error) *error = ERROR_NOT_ENOUGH_MEMORY;
  return nullptr;
}

// Drops only what was derived from the libraries; the list, its mode and the application stay.
QXVMAPI LONG VmResetSession(void* handle) {
  VmSessionRecord* session = VmSessionFromHandle(handle);
  if (!session) return 0;
  ClearVmClasses(session);
  return 1;
}

// The caller gets a copy in the session's pool, to be released with a single VmFree on the same
// session. The count stays 0 whenever null is returned.
QXVMAPI LPWSTR* VmGetLibraryList(void* handle, LONG* count) {
  if (count) *count = 0;
  VmSessionRecord* session = VmSessionFromHandle(handle);
  if (!session || session->libraryCount == 0) return nullptr;
  LPWSTR* copy = CopyVmLibraryTable(session->pool, session->libraries, session->libraryCount);
  if (copy && count) *count = session->libraryCount;
  return copy;
}

// The block must come from this session's pool. With a handle that gives no session, nothing is
// freed.
QXVMAPI void VmFree(void* handle, void* block) {
  VmSessionRecord* session = VmSessionFromHandle(handle);
  if (session) ShrHeapFree(session->pool, block);
}

// Replaces the whole list or leaves it as it was. A null list with a count of 0 is valid and
// empties it.
QXVMAPI LONG VmPutLibraryList(void* handle, const LPCWSTR* libraries, LONG count, LONG reserved) {
  (void)reserved;
  VmSessionRecord* session = VmSessionFromHandle(handle);
  if (!session || !IsValidVmLibraryList(libraries, count)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return ReplaceVmLibraryList(session, libraries, count) ? 1 : 0;
}

QXVMAPI LONG VmSetSessionLibraryList(void* handle, const LPCWSTR* libraries, LONG count, LONG reserved) {
  return VmPutLibraryList(handle, libraries, count, reserved);
}

// Leaves the libraries alone: it swaps the session's list mode and returns the former one, so that
// a caller can put it back later.
QXVMAPI LONG VmSetLibraryList(void* handle, LONG mode) {
  VmSessionRecord* session = VmSessionFromHandle(handle);
  if (!session) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  LONG previous = session->listMode;
  session->listMode = mode;
  return previous;
}

// Changes the application only after the entry was found and both texts were copied, so any
// failure keeps the previous one. The library is not required to be in the session's list.
QXVMAPI LONG VmSetApplication(void* handle, LPCWSTR library, LPCWSTR name) {
  VmSessionRecord* session = VmSessionFromHandle(handle);
  if (!session || !library || !library[0] || !name || !name[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (qxvm::IsVmOwnLibrary(library)) {
    // The machine's own library holds one application, the default one.
    if (!text::EqualNoCase(name, qxvm::kVmDefaultApplication)) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return 0;
    }
  } else {
    HLIBRARY file = ShrLibraryOpen(session->pool, library, SHR_LIBRARY_READ, 0);
    if (!file) return 0;
    // Applications are looked up by entry name: "demo" is sought as "demo.apl".
    std::u16string entry = std::u16string(name) + u".apl";
    int found = ShrEntryFind(file, entry.c_str());
    // Closed before the result is tested, so the not-found return does not leave the library open.
    ShrLibraryClose(file);
    if (found != 0) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return 0;
    }
  }
  LPWSTR libraryCopy = ShrHeapStrDup(session->pool, library, 0);
  LPWSTR nameCopy = ShrHeapStrDup(session->pool, name, 0);
  if (!libraryCopy || !nameCopy) {
    ShrHeapFree(session->pool, libraryCopy);
    ShrHeapFree(session->pool, nameCopy);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  // Library and name are replaced as a pair, once both copies exist.
  ShrHeapFree(session->pool, session->applicationLibrary);
  ShrHeapFree(session->pool, session->applicationName);
  session->applicationLibrary = libraryCopy;
  session->applicationName = nameCopy;
  return 1;
}

// Hands out the session's own texts, not copies: they last until the next successful
// VmSetApplication and must not be passed to VmFree.
QXVMAPI LONG VmGetApplication(void* handle, LPCWSTR* library, LPCWSTR* name) {
  if (library) *library = nullptr;
  if (name) *name = nullptr;
  VmSessionRecord* session = VmSessionFromHandle(handle);
  if (!session || !session->applicationName) return 0;
  if (library) *library = session->applicationLibrary;
  if (name) *name = session->applicationName;
  return 1;
}

// Tells whether a listed library has an entry with this object name, whatever its suffix and
// letter case: "W_Main" matches "w_main.win". The name is compared as given, so it should come
// without a suffix.
QXVMAPI LONG VmIsEntryInList(void* handle, LPCWSTR name) {
  VmSessionRecord* session = VmSessionFromHandle(handle);
  if (!session || !name || !name[0]) return 0;
  VmEntrySearch search{name};
  for (LONG i = 0; i < session->libraryCount && !search.found; ++i) {
    // A library that does not open (or the machine's own) has no entries to clash with.
    HLIBRARY library = ShrLibraryOpen(session->pool, session->libraries[i], SHR_LIBRARY_READ, 0);
    if (!library) continue;
    // The pattern lets every entry name through; the comparison is left to MatchVmEntryName.
    ShrLibraryListEntries(library, u"^.*$", MatchVmEntryName, &search);
    ShrLibraryClose(library);
  }
  return search.found ? 1 : 0;
}

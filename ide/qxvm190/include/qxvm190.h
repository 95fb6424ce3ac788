// qxvm190.h - the IDE's virtual machine, as the rest of the IDE calls it by export name.
//
// Listing: a library opened through LMI_OpenLibrary is a library of the shared container (qxshr190);
// LMI_ListEntriesExtended lists its entries into the callback it is given, and LMI_GetLibEntryListInfo is the
// callback that writes an entry's listing line, the same line ShrCollectEntry writes.
//
// Orvalang sources are read by one parser (source/source_model.h). Forms of our own there: a comment begins
// with "//" outside a string and runs to the line end; a throws list follows the argument list as
// "throws e_one, e_two". Compiled entries are of our own format (source/compiled_entry.h).
#pragma once

#include <qxshr190.h>

#define QXVMAPI extern "C" __attribute__((visibility("default")))

// Opens a library by its path in the multi-byte code page; mode as ShrLibraryOpen. Null when it does not open.
QXVMAPI void* LMI_OpenLibrary(void* heap, const char* path, LONG mode, LONG reserved);
// Calls callback(const ShrEntryListRecordEx*, entryList) for each entry whose name matches the pattern (a
// multi-byte pattern of ShrLibraryListEntriesEx). Answers the number of entries listed, -1 for a null library,
// callback or an invalid pattern.
QXVMAPI LONG LMI_ListEntriesExtended(void* library, const char* pattern, void* callback, void* entryList);
// The listing callback: record is a ShrEntryListRecordEx, context an EntryListContext. 1 when the line was added.
QXVMAPI LONG LMI_GetLibEntryListInfo(void* record, void* context);
// Closes what LMI_OpenLibrary opened; null is fine. Answers 0.
QXVMAPI LONG LMI_CloseLibrary(void* library);

// The IDE enable switch: the IDE's frame window (of the context SysGetContext gives) is disabled by
// QX_EnableIDE(0) and enabled by QX_EnableIDE(1); without a frame the switch keeps the state itself.
// QX_EnableIDE answers 1; QX_IsEnableIDE answers 1 while the IDE is enabled, else 0.
QXVMAPI LONG QX_EnableIDE(LONG flag);
QXVMAPI LONG QX_IsEnableIDE();

// One section of a source as a text search walks it: kind 1 a body (the lines after a header through its
// closing line, each ending in CR LF), 2 a forward block or a prototype block's own lines, 3 a type header,
// 4 an event script's "on" line, 5 a function and 6 a subroutine header (written as a prototype ending in
// ";"), 7 "shared variables", 8 "type variables", 9 "global variables" or a one-line global.
struct VmSourceSection {
  LONG kind;
  LONG line;     // the source line where the section begins, 1-based
  LPCWSTR text;  // NUL-terminated, inside the returned text
};
// Cuts a source of length characters into its sections, in text order. Answers the text that the sections
// point into, or null (with *sections null and *count 0) when the source does not parse. The text and the
// section table are freed with ShrFree.
QXVMAPI LPWSTR VmParseSourceSections(void* vm, LPCWSTR text, LONG length, VmSourceSection** sections, LONG* count,
                                     LONG reserved);

// VM sessions. A session holds a library list (paths in list order), a list mode and the current
// application. The session record and every list it answers are blocks of the pool it was opened with (null:
// the process pool): a caller frees a list with VmFree, and may free the session itself with ShrHeapFree on
// that pool. The machine's own library is named "qxvm190.dll"; its one application is
// "__qx_default_application".
//
// Opens a session over count library paths (copied); opener is kept for the host, current and the two
// reserved values are not used. Null for a negative count, a missing table or a null or empty path, with
// *error (when given) and last error set; *error is 0 on success.
QXVMAPI void* VmOpenSession(void* opener, LONG reserved, const LPCWSTR* libraries, LONG count, ShrPool* pool,
                            LONG flags, void* current, LONG* error);
// Drops what the session derived from its libraries; the list, mode and application stay. 0 for no session.
QXVMAPI LONG VmResetSession(void* session);
// A copy of the library list, null-terminated, with its count; null (count 0) for an empty list or no session.
QXVMAPI LPWSTR* VmGetLibraryList(void* session, LONG* count);
// Frees a block a session query answered; null is fine.
QXVMAPI void VmFree(void* session, void* block);
// Replaces the library list with a copy of count paths and resets the session. 1 on success; 0, keeping the
// list, for no session, a negative count, a missing table or a null or empty path.
QXVMAPI LONG VmPutLibraryList(void* session, const LPCWSTR* libraries, LONG count, LONG reserved);
QXVMAPI LONG VmSetSessionLibraryList(void* session, const LPCWSTR* libraries, LONG count, LONG reserved);
// Sets the list mode and answers the one before (0 for a new session); -1 for no session.
QXVMAPI LONG VmSetLibraryList(void* session, LONG mode);
// Makes name the current application: the library must hold the entry "<name>.apl" (the machine's own
// library holds only its default application). 1 on success; 0, keeping the application, otherwise.
QXVMAPI LONG VmSetApplication(void* session, LPCWSTR library, LPCWSTR name);
// 1 when a library of the list holds an entry of that object name ("w_main" for "w_main.srw"), without
// regard to case; libraries that do not open are passed over. 0 otherwise.
QXVMAPI LONG VmIsEntryInList(void* session, LPCWSTR name);
// The 16-bit id of the class of an object, from the object's compiled entry: in the given library, or, with
// no library, in the first library of the session's list that holds the object. kind (an object kind code:
// 16518 application, 16509 function, 16564 menu, 16510 structure, 16517 user object, 16522 window) narrows
// the search to that kind; other codes do not. Ids stay the same until the session is reset or given a new
// library list. 0xFFFF when there is no such class, or its compiled entry is damaged.
QXVMAPI WORD VmFindClassByName(void* session, LPCWSTR library, LPCWSTR name, LONG kind);

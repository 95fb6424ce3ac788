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

// entry_services.h - what the framework asks of the library entry services: freeing an entry record,
// naming an entry's source by its kind letter, the current library list, and changing the IDE's current
// application.
//
// The references are weak, so that the module links without the entry services; every caller checks the
// address and does nothing through a missing one.
#pragma once

#include <qxsys190/context.h>
#include <windows.h>

#include "framework/utilities/lib_entry_record.h"

// Frees the record, its texts and its children into the context record's pool; never follows the link.
extern "C" __attribute__((weak)) void PL_UtilEntryDelete(IdeContext* context, LibEntryRecord* record, LONG flag);

// Writes the suffix of the form (1 entry suffix, 2 "pr" and the letter, 3 "sr" and the letter, 4 "bin") at
// the destination, the character after a name's dot, bounded by the capacity.
extern "C" __attribute__((weak)) HRESULT PL_SetName(LPWSTR destination, LONG capacity, WCHAR kindLetter, LONG form);

// 1 when the path is one of the ";"-separated entries of the IDE's current library list, ignoring case.
extern "C" __attribute__((weak)) LONG PL_UtilLibraryListContains(IdeContext* context, LPCWSTR libraryPath);

// Makes the named application of the library the IDE's current one.
extern "C" __attribute__((weak)) void PL_UtilChangeApplication(void* context, LPCWSTR library, LPCWSTR name, LONG kind,
                                                               LONG check, LPCWSTR extra, WORD value, IUnknown* target);

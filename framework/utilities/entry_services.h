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
// PL_SetName is the module's own, not a weak reference: a weak declaration that follows the definition in one
// unity batch is ignored, and clang says so.
#include "entrydialogs/naming/entry_naming.h"

// Frees the record, its texts and its children into the context record's pool; never follows the link.
extern "C" __attribute__((weak)) void PL_UtilEntryDelete(IdeContext* context, LibEntryRecord* record, LONG flag);

// 1 when the path is one of the ";"-separated entries of the IDE's current library list, ignoring case.
extern "C" __attribute__((weak)) LONG PL_UtilLibraryListContains(IdeContext* context, LPCWSTR libraryPath);

// Makes the named application of the library the IDE's current one.
extern "C" __attribute__((weak)) void PL_UtilChangeApplication(void* context, LPCWSTR library, LPCWSTR name, LONG kind,
                                                               LONG check, LPCWSTR extra, WORD value, IUnknown* target);

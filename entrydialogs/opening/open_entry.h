// open_entry.h - opening a library entry in the painter of its kind, after asking source control whether
// it may be changed.
#pragma once

#include <qxsys190/context.h>
#include <qxsys190/ide_messages.h>
#include <windows.h>

// What the IDE is handed with an open message; the IDE owns it from then on.
using OpenEntryRequest = SysOpenEntryRequest;

// Kind codes of the entries opened here.
inline constexpr LONG kKindApplication = 6;

extern "C" {
// 1 when the entry may be opened; state receives the entry's source-control letter ("x" when unknown).
__attribute__((visibility("default"))) LONG PL_SccCheckBeforeOpen(IdeContext* context, HWND owner, void* unused,
                                                                  LPCWSTR libraryPath, LPCWSTR entryName,
                                                                  LPCWSTR suffix, LONG warn, WCHAR* state);
}

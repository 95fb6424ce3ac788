// create_library.h - the painter's "Create Library": a new, empty library file chosen in the file dialog,
// described in its property sheet, and put into the library list where the IDE keeps the list itself.
#pragma once

#include <windows.h>

#include "entrydialogs/messages/entry_messages.h"
#include "entrydialogs/search/library_search_state.h"

inline constexpr WPARAM kCreateLibraryCommand = 1610;

// 1 when a library was created and read back, else 0. The state's comment and library then point at the
// module's texts of the new library, valid until the next call.
QX_ENTRY_EXPORT LONG PL_SaveCreateLibrary(LibrarySearchState* state);
// Hook of the file dialog: binds the state and gives the dialog the IDE's Help.
QX_ENTRY_EXPORT UINT_PTR PL_SaveCreateLibraryDlgProc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam);
// The file dialog's procedure while the hook subclasses it: Help, then the dialog's own procedure.
QX_ENTRY_EXPORT LRESULT PL_GetResourceNameSubProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

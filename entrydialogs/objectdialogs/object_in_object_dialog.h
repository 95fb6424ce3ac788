// object_in_object_dialog.h - the chooser of a query, report or user object for use inside another object: the
// open dialog without its kind list, answering in the open dialog's result record.
#pragma once

#include <windows.h>

#include "entrydialogs/objectdialogs/object_dialogs.h"

inline constexpr UINT kObjectInObjectTemplate = 8131;

// Clears the result, runs the chooser for the kind (30 queries, 31 reports, 32 user objects, mapped by the IDE's
// flags; any other kind as the open dialog sets it up) and repaints the owner. With a preset name and a zero
// caller value the library that holds the name starts selected. Outcome 0 with the name and the library (empty
// when none holds the name), else 1, also when the dialog could not be shown.
QX_ENTRY_EXPORT OpenObjectResult* PL_OpenObjectInObjectDlg(OpenObjectResult* result, IdeContext* context, LONG kind,
                                                           HWND owner, LPCWSTR presetName, LONG callerValue,
                                                           LONG callerData);
QX_ENTRY_EXPORT INT_PTR PL_OpenObjectInObjectDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

namespace qxlib {

// The kind the chooser sets up for the caller's kind.
LONG ObjectInObjectKind(LONG kind, DWORD contextFlags);
inline constexpr int kObjectInObjectMinimumWidth = 250;
inline constexpr int kObjectInObjectMinimumHeight = 300;

}  // namespace qxlib

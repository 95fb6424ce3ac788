// print_options.h - "Print Options": what the painter's report of the selected entries prints, kept in the
// profile, and the number of copies; the choices wait in a block on the IDE context record.
#pragma once

#include <qxsys190/context.h>
#include <windows.h>

#include "entrydialogs/messages/entry_messages.h"

inline constexpr UINT kPrintOptionsTemplate = 8120;
inline constexpr int kPrintOptionFlags = 10;
inline constexpr int kPrintCopiesWord = 10;  // the eleventh word: the number of copies

// Dialog procedure of "Print Options"; its creation parameter is the IDE context record.
QX_ENTRY_EXPORT INT_PTR PL_UtilPrtBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

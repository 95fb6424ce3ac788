// check_list.h - the IDE's check list: a list box whose lines carry a check mark. The class is registered
// when the shared library loads, so dialog templates can name it.
//
// It answers the list-box messages. A click on a line or Space on the caret line asks the parent to draw that
// line as selected (WM_DRAWITEM, ODA_SELECT and ODS_SELECTED); the parent passes the drawing back to the list
// (WM_DRAWITEM sent to the list with the same record), and only then the line's mark toggles. So a parent
// that withholds the drawing keeps the mark as it is.
#pragma once

#include <windows.h>

inline constexpr char16_t kShrCheckListClass[] = u"QXCheckList32_100";

// wParam the line, lParam the state (nonzero checks); LB_ERR for a line that does not exist.
inline constexpr UINT CLM_SETCHECK = 0x1400;
// wParam the line; nonzero when it is checked, 0 otherwise (also for a line that does not exist).
inline constexpr UINT CLM_GETCHECK = 0x1401;

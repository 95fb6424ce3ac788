// toolbar.h - the machine's stock toolbar pictures: bitmaps of 16 x 15 pixels that the module holds as
// resources, named as a toolbar item names its picture ("Save"; names are matched without regard to case).
#pragma once

#include <qxvm190.h>

// Sends message (CB_ADDSTRING, LB_ADDSTRING) to the control once per stock picture, with the picture's name
// as lParam, in name order. Answers the number of names the control took; 0 when the control is not a window
// (ERROR_INVALID_WINDOW_HANDLE). The VM object is not read.
QXVMAPI LONG VmListToolbarPictures(void* vm, HWND control, UINT message);
// Draws the stock picture of that name with its top-left corner at (x, y) of the device context. On the
// null device the drawing is recorded on the DC's window as "picture <name> <x>,<y> <width>x<height>", the
// name spelled as the picture list spells it. 1 when drawn; 0 for a null or unknown name
// (ERROR_RESOURCE_NAME_NOT_FOUND) or a DC that is not one (ERROR_INVALID_HANDLE).
QXVMAPI LONG VmDrawToolbarPicture(void* vm, HDC dc, int x, int y, LPCWSTR name);

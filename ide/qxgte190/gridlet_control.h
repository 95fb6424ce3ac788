// gridlet_control.h - the window class "qxgt190": a hidden control that holds one Gridlet's form and answers
// what its objects are.
#pragma once

#include <windows.h>

#include <string>

namespace qxgte {

// Asks the control for the answer to a path (lParam: the path's text, NUL-terminated); the result is a new text
// (ShrAlloc) or 0 when the Gridlet has no such object.
constexpr UINT kGridletFindObject = WM_USER + 133;

// Registers the class once for the process; false when it could not be.
bool RegisterGridletControlClass();

// Whether the window is a control of the class.
bool IsGridletControl(HWND window);

}  // namespace qxgte

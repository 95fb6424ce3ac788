// qxgte190.h - the IDE's Gridlet engine, as the object browser calls it: a description of a Gridlet read from
// a library list, a hidden control of class "qxgt190" made from that description, and the control's answers
// about the Gridlet's objects.
//
// A Gridlet is read from the first library of the list that holds it: from its source entry "<name>.srd" (the
// Gridlet form of qxvm190, source/form_model.h), or, in a library that holds no source of it, from its
// compiled entry "<name>.gto". Libraries that do not open (the machine's own "qxvm190.dll") are passed over.
#pragma once

#include <windows.h>

#define GTEAPI extern "C" __attribute__((visibility("default")))

// The window class of the control; registered for every module while this one is loaded.
#define GTE_CONTROL_CLASS u"qxgt190"

// The description of the Gridlet name (its object name, "d_orders") from the first of count libraries that holds
// it; reserved is not read. It is consumed by GteCreateControl. Null, with last error set, for a missing list, a
// count below 1 or no name (ERROR_INVALID_PARAMETER), when no library holds the Gridlet (ERROR_FILE_NOT_FOUND),
// or when the first that does holds an empty, truncated or damaged one (ERROR_INVALID_DATA).
GTEAPI void* GteCreateDescription(const LPCWSTR* libraries, LONG count, LPCWSTR name, LONG reserved);

// Creates a control of class "qxgt190" for a description, as CreateWindowExW would with these arguments and
// the description as creation parameter; the callers make it hidden, a child of the desktop window. The
// description is freed whatever the outcome, so it serves one control. Null for another class name or no
// description (ERROR_INVALID_PARAMETER), or when the window cannot be made.
GTEAPI HWND GteCreateControl(LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width, int height,
                             HWND parent, UINT id, HINSTANCE instance, void* description);

// What the control knows of its Gridlet, by path:
//   "gridlet.objects"     the names of the Gridlet's objects (columns and controls), in written order
//   "<name>.attributes"   the attribute names of an object, or of the Gridlet itself for "gridlet"
//   "<name>.type"         an object's type: "column", "compute", "text", "button", ...
// Lists are separated by tabs; names compare without regard to case. A new text freed with GteFreeText; null
// when the Gridlet has no such object, for a null path, or for a window that is not such a control.
GTEAPI LPWSTR GteFindObject(HWND control, LPCWSTR path);

// Frees a text GteFindObject answered; a null text is fine.
GTEAPI void GteFreeText(HWND control, LPWSTR text);

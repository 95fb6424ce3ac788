// trees.h - the IDE's services for tree controls that its dialogs fill.
#pragma once

#include <windows.h>

#include "qxshr190/memory.h"

// Readies a freshly filled tree for the user: the first item is scrolled into view, nothing is selected.
// FALSE when the window is not there.
SHRAPI BOOL ShrTreeInit(HWND tree);
// Expands every item below the item (null: the whole tree) that has children; the number expanded.
SHRAPI int ShrTreeExpandAll(HWND tree, HTREEITEM item);

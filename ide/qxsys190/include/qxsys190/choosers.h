// choosers.h - the IDE's file chooser for a kind of object, and what the IDE does with the list boxes of
// the dialogs it hosts.
#pragma once

#include "qxsys190/context.h"

// Asks for a file in the IDE's chooser: save 1 the save chooser, 0 the open chooser (existing files only).
// The buffer (capacity characters) holds the name the chooser starts with and receives the full path;
// defaultExtension is added to a name typed without one; filter is the IDE's form, pairs of description and
// pattern separated by "," and ended by ",,". 1 when a file was chosen, 0 when cancelled or without a buffer.
SYSAPI LONG SysSelectObject(IdeContext* context, HWND owner, LPWSTR buffer, LONG capacity, LPCWSTR defaultExtension,
                            LPCWSTR filter, LONG save);
// A dialog's list box starts and ends being shown by the IDE; both are recorded as IDE events with the list.
SYSAPI void SysListBoxInit(IdeContext* context, HWND list);
SYSAPI void SysListBoxNotify(IdeContext* context, HWND list);

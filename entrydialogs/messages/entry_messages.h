// entry_messages.h - the small services every entry dialog uses: message boxes of the module's strings, the
// modal dialog runner, the entry status text, and the context record of an IDE object or target.
#pragma once

#include <qxsys190/context.h>
#include <windows.h>

#include "framework/utilities/lib_entry_record.h"

#define QX_ENTRY_EXPORT extern "C" __attribute__((visibility("default")))

// The module's string in a box captioned "Library"; the button pressed.
QX_ENTRY_EXPORT int PL_UtilMessageBoxId(HWND owner, UINT id, UINT style);
// Runs the module's dialog template modally with the wait cursor; the dialog's end code.
QX_ENTRY_EXPORT INT_PTR PL_UtilRunDialog(LPARAM parameter, HWND owner, UINT templateId, DLGPROC procedure);
// The IDE's status text of the string with one insert: the text, or "<library>(<name>)" of the entry.
QX_ENTRY_EXPORT void PL_UtilShowEntryStatus(IdeContext* context, LibEntryRecord* entry, UINT id, LPCWSTR text);
// The context record the object's services answer, not referenced; null when there is none.
QX_ENTRY_EXPORT IdeContext* PL_UtilGetInterface(IUnknown* object);
// The context record of the workspace's target (the named one when there are several), or with create 1
// and no targets, the IDE's target record with a running session; else null.
QX_ENTRY_EXPORT IdeContext* PL_UtilGetRuntimePath(IdeContext* context, LPCWSTR targetName, LONG create);

namespace qxlib {

// The record of the first target of the context's open workspace; null without a workspace or target.
IdeContext* FirstWorkspaceTarget(IdeContext* context);

}  // namespace qxlib

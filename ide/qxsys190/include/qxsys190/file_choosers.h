// file_choosers.h - the IDE's own file and folder choosers for the painter's workspace, target and import
// commands, and the application's import filter.
#pragma once

#include "qxsys190/context.h"

// Capacities the choosers fill: a path or name, and the file buffer of a chooser that takes several files.
#define SYS_FILEOPEN_PATH_CHARS 260
#define SYS_FILEOPEN_MULTI_CHARS 4096

// Asks for existing files in the IDE's chooser, which starts in the process's current directory and leaves
// the folder the person ended in as the current directory. Filter is the IDE's form: pairs of description
// and pattern, each followed by ","; defaultExtension is added to a name typed without one (null or empty:
// none). With multiple 0, file (SYS_FILEOPEN_PATH_CHARS) receives the full path and name its file name.
// With multiple 1, file (SYS_FILEOPEN_MULTI_CHARS) receives one full path and name its file name when one
// file was chosen; for several, file receives the folder and then each name, each ended by a null, with
// one more null at the end, and name is empty. 1 when chosen; 0 when cancelled, without buffers, or when
// the choice does not fit.
SYSAPI LONG SysFileOpenDialog(IdeContext* environment, HWND owner, LPCWSTR title, LPCWSTR defaultExtension,
                              LPCWSTR filter, LPWSTR file, LPWSTR name, LONG multiple);
// Asks for a folder in the IDE's folder chooser; buffer (SYS_FILEOPEN_PATH_CHARS) receives its full path.
// Non-zero when one was chosen.
SYSAPI LONG SysFolderDialog(HWND owner, LPWSTR buffer);
// The filter, in the IDE's form, of the files the open application imports into its targets besides
// images; a new string object for the caller. 0 and null without an application object.
SYSAPI LONG SysGetImportFilter(IUnknown* application, IStringObject** out);

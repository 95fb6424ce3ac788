// file_info.h - what the browsers show of a file: its size through an open record, its time as the IDE's
// time record, and a folder's path relative to a root folder.
#pragma once

#include "qxshr190/dates.h"
#include "qxshr190/memory.h"

// An open file whose facts are read: the handle, the pool it was opened for and its size in bytes.
struct ShrFileInfoRecord {
  HANDLE file;
  ShrPool* pool;
  ULONGLONG size;
};

// Opens an existing file for reading its facts (flags and mode are 0: read, others may read and write it
// meanwhile). 0 on success; -1 with last error set and the record's handle null when it cannot be opened,
// also for a folder.
SHRAPI int ShrFileOpen(ShrPool* pool, DWORD flags, ShrFileInfoRecord* record, LPCWSTR path, DWORD mode);
// The size in bytes, cut to 32 bits as the browsers show it; 0 for a record that is not open.
SHRAPI DWORD ShrFileGetSize(const ShrFileInfoRecord* record);
// Closes the file; with release 1 the record is cleared for another use. Closing twice does nothing.
SHRAPI void ShrFileClose(ShrFileInfoRecord* record, int release);
// The IDE's time record of a system time (calendar fields as FileTimeToSystemTime gives them). 0 on
// success, -1 for a null argument or fields out of range.
SHRAPI int ShrFileTimeToText(const SYSTEMTIME* time, ShrTime* out);
// The path of a folder relative to the folder that holds the root: for the root C:\sol\app, the path
// C:\sol\app\obj gives "app\obj" and the root itself "app". Compared without regard to case. A path
// outside the root gives the empty text. A new text freed with ShrFree; null for a null argument or when
// there is no memory.
SHRAPI LPWSTR ShrStrJoin(LPCWSTR path, LPCWSTR root);
// The folder that holds a path, without the backslash before the last component: C:\sol\app\lib.qxl gives
// C:\sol\app, and C:\lib.qxl gives C:. The root for ShrStrJoin. A new text freed with ShrFree; the empty
// text for a path without a folder; null for a null argument or when there is no memory.
SHRAPI LPWSTR ShrStrNext(LPCWSTR path);

// Whether the IDE lists targets of kind 4 (the kind it keeps for targets it does not show); this IDE
// does not: 0.
SHRAPI LONG ShrTargetKind4Enabled();

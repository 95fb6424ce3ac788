// entry_modification_time.h - an entry's stored modification time as the IDE shows times.
#pragma once

#include <qxshr190.h>

// A new 64-character block of the IDE context's pool (freed with ShrHeapFree) holding at most 63 characters:
// the entry's modification time, or 31 December 1999 23:59:59 for a time that is no local time. Without a
// library (or without an IDE context to take the block from) a static empty text, never freed.
LPWSTR FormatEntryModificationTime(LPCWSTR entryName, HLIBRARY library);

// entry_file_path.h - the file of a library entry beside its library.
#pragma once

#include <qxshr190/memory.h>
#include <windows.h>

// 1 and, in a new block of the pool, the library's folder, a backslash and the entry file name (which goes
// through the multibyte code page on the way). 0 when the library path is null (out untouched) or has no
// folder, or when the file would not lie directly in that folder (out null). The caller frees the text with the pool.
LONG BuildEntryFilePath(ShrPool* pool, LPCWSTR libraryPath, LPCWSTR entryFileName, LPWSTR* out);

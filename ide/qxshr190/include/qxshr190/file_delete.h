// file_delete.h - deleting a file as the IDE's painters do.
#pragma once

#include <windows.h>

#define SHRAPI extern "C" __attribute__((visibility("default")))

// Deletes the file (hidden and system files too; a read-only one is refused). 0 on success, else the Windows
// error (also in last error).
SHRAPI DWORD ShrFileDelete(LPCWSTR path);

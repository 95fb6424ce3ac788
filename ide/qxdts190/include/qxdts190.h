// qxdts190.h - the IDE's data-transfer library, as the system calls it.
#pragma once

#include <windows.h>

#define DTSAPI extern "C" __attribute__((visibility("default")))

// Deletes a file (not a folder). 1 when it was deleted; 0 when it was not there or could not be deleted, with
// the Windows error in last error (ERROR_INVALID_PARAMETER for a null or empty name).
DTSAPI LONG DtsDeleteFile(LPCWSTR path);

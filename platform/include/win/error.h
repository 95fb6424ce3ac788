// error.h - the per-thread last-error code.
#pragma once

#include <cstdarg>

#include "win/types.h"

WINBASEAPI DWORD WINAPI GetLastError();
WINBASEAPI void WINAPI SetLastError(DWORD code);

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000
// System messages only; a buffer it allocates is freed with LocalFree.
WINBASEAPI DWORD WINAPI FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer,
                                       DWORD size, va_list* args);

namespace platform {
// Translates an errno value into the Windows error code a caller expects.
PLATFORM_API DWORD ErrorFromErrno(int err);
// Sets the last error from errno and returns it.
PLATFORM_API DWORD SetLastErrorFromErrno(int err);
}  // namespace platform

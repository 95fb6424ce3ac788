// crt_files.h - the runtime library's wide-character files: _wfopen by Windows path and fgetws.
#pragma once

#include <cstdio>

#include "win/types.h"

// Opens a file for reading by its Windows path. Mode "r" or "rt" is text mode: the bytes are read as the
// host's programs write text (UTF-8; a byte that is not part of a UTF-8 sequence is read as Windows-1252)
// and CR LF arrives as LF. "rb" reads the bytes as they are. Other modes are refused (EINVAL). Null with
// errno and last error set on failure; close the stream with fclose.
WINBASEAPI FILE* _wfopen(LPCWSTR path, LPCWSTR mode);

// Reads UTF-16 characters up to and including the next LF, at most count - 1 of them, and ends them with
// a null. Null when the stream ends before any character was read, or for a bad argument.
PLATFORM_API LPWSTR fgetws(LPWSTR buffer, int count, FILE* stream);

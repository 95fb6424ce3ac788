// crypt.h - Base64 conversion between binary data and text.
#pragma once

#include "win/types.h"

#define CRYPT_STRING_BASE64HEADER 0x00000000
#define CRYPT_STRING_BASE64 0x00000001
#define CRYPT_STRING_BINARY 0x00000002
#define CRYPT_STRING_ANY 0x00000007
#define CRYPT_STRING_NOCRLF 0x40000000
#define CRYPT_STRING_NOCR 0x80000000

// Only CRYPT_STRING_BASE64 is supported, optionally with NOCRLF (one line) or NOCR (LF line ends); the
// text is broken into lines of 64 characters otherwise, each ended by CR LF. With a null string, *chars
// receives the size needed, terminator included; on success it receives the length without it. A buffer
// too small fails with ERROR_MORE_DATA.
WINBASEAPI BOOL WINAPI CryptBinaryToStringW(const BYTE* binary, DWORD size, DWORD flags, LPWSTR string,
                                            DWORD* chars);
// Decodes CRYPT_STRING_BASE64 (or CRYPT_STRING_ANY) text, ignoring blanks and line breaks; a length of 0
// reads up to the terminator. With a null buffer, *size receives the number of bytes. Text that is not
// Base64 fails with ERROR_INVALID_DATA, a buffer too small with ERROR_MORE_DATA.
WINBASEAPI BOOL WINAPI CryptStringToBinaryW(LPCWSTR string, DWORD length, DWORD flags, BYTE* binary, DWORD* size,
                                            DWORD* skip, DWORD* usedFlags);

// crypt.h - Base64 conversion of binary data.
#pragma once

#include "win/types.h"

#define CRYPT_STRING_BASE64 0x00000001
#define CRYPT_STRING_NOCRLF 0x40000000
#define CRYPT_STRING_NOCR 0x80000000

// Base64 with "\r\n" after every 64 characters and at the end, unless NOCRLF (no breaks) or NOCR ("\n").
// A null buffer asks the size in characters with the terminator; too small a buffer fails with
// ERROR_MORE_DATA. On success the count excludes the terminator. Empty data gives an empty text.
WINBASEAPI BOOL WINAPI CryptBinaryToStringW(const BYTE* binary, DWORD binarySize, DWORD flags, LPWSTR text,
                                            DWORD* textSize);
// Blanks and line breaks are skipped; anything else outside the alphabet, or misplaced padding, fails
// with ERROR_INVALID_DATA. A length of 0 means the text ends with a null. A null buffer asks the size;
// too small a buffer fails with ERROR_MORE_DATA.
WINBASEAPI BOOL WINAPI CryptStringToBinaryW(LPCWSTR text, DWORD textLength, DWORD flags, BYTE* binary,
                                            DWORD* binarySize, DWORD* skipped, DWORD* usedFlags);

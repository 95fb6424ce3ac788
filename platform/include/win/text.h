// text.h - UTF-16 text: conversions, case, comparison and the wsprintf formatter.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "win/types.h"

// Windows-style string functions.
WINBASEAPI int WINAPI lstrlenW(LPCWSTR s);
WINBASEAPI LPWSTR WINAPI lstrcpyW(LPWSTR dst, LPCWSTR src);
WINBASEAPI LPWSTR WINAPI lstrcpynW(LPWSTR dst, LPCWSTR src, int max);
WINBASEAPI LPWSTR WINAPI lstrcatW(LPWSTR dst, LPCWSTR src);
WINBASEAPI int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b);
WINBASEAPI int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b);
WINBASEAPI LPWSTR WINAPI CharUpperW(LPWSTR s);
WINBASEAPI LPWSTR WINAPI CharLowerW(LPWSTR s);
WINBASEAPI DWORD WINAPI CharUpperBuffW(LPWSTR s, DWORD length);
WINBASEAPI DWORD WINAPI CharLowerBuffW(LPWSTR s, DWORD length);
WINBASEAPI BOOL WINAPI IsCharAlphaW(WCHAR c);
WINBASEAPI BOOL WINAPI IsCharAlphaNumericW(WCHAR c);
WINBASEAPI BOOL WINAPI IsCharUpperW(WCHAR c);
WINBASEAPI BOOL WINAPI IsCharLowerW(WCHAR c);

// Formats into buf, at most 1024 characters with the terminator, as on Windows. Returns the length written.
WINBASEAPI int WINAPI wsprintfW(LPWSTR buf, LPCWSTR format, ...);
WINBASEAPI int WINAPI wvsprintfW(LPWSTR buf, LPCWSTR format, va_list args);

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF8 65001
#define CP_1252 1252
#define MB_ERR_INVALID_CHARS 0x08
#define WC_NO_BEST_FIT_CHARS 0x400

// Code pages 0 (ANSI, taken as Windows-1252), 1252 and 65001.
WINBASEAPI int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLength, LPWSTR dst,
                                          int dstLength);
WINBASEAPI int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcLength, LPSTR dst,
                                          int dstLength, LPCSTR defaultChar, LPBOOL usedDefault);

#define CSTR_LESS_THAN 1
#define CSTR_EQUAL 2
#define CSTR_GREATER_THAN 3
#define NORM_IGNORECASE 0x00000001
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_INVARIANT 0x007f
WINBASEAPI int WINAPI CompareStringW(LCID locale, DWORD flags, LPCWSTR a, int aLength, LPCWSTR b, int bLength);
WINBASEAPI int WINAPI CompareStringOrdinal(LPCWSTR a, int aLength, LPCWSTR b, int bLength, BOOL ignoreCase);

// The platform's own text helpers: the one place where text is converted, cased, compared and formatted.
namespace text {

PLATFORM_API std::string ToUtf8(std::u16string_view s);
PLATFORM_API std::u16string FromUtf8(std::string_view s);
// Windows-1252, the code page "ANSI" stands for here; unmappable characters become '?'.
PLATFORM_API std::string ToAnsi(std::u16string_view s, bool* lossy = nullptr);
PLATFORM_API std::u16string FromAnsi(std::string_view s);

PLATFORM_API char16_t ToUpper(char16_t c);
PLATFORM_API char16_t ToLower(char16_t c);
PLATFORM_API std::u16string ToUpper(std::u16string_view s);
PLATFORM_API std::u16string ToLower(std::u16string_view s);

// Ordinal comparison after upper-casing each character, as CompareStringOrdinal with ignoreCase.
PLATFORM_API int CompareNoCase(std::u16string_view a, std::u16string_view b);
PLATFORM_API bool EqualNoCase(std::u16string_view a, std::u16string_view b);
// The user-visible sort order of lstrcmp/lstrcmpi, CompareStringW and the sorted controls: the Unicode root
// collation (symbols before digits before letters, accented letters beside their base letter), hyphen and
// apostrophe ignored but for ties; without ignoreCase, case decides only between otherwise equal texts, lower
// case first.
PLATFORM_API int CompareLinguistic(std::u16string_view a, std::u16string_view b, bool ignoreCase);

PLATFORM_API std::u16string Format(const char16_t* format, ...);
PLATFORM_API std::u16string FormatV(const char16_t* format, va_list args);

// Length of a null-terminated UTF-16 string; null counts as empty.
inline size_t Length(const char16_t* s) { return s ? std::char_traits<char16_t>::length(s) : 0; }
inline std::u16string_view View(const char16_t* s) { return s ? std::u16string_view(s) : std::u16string_view(); }

}  // namespace text

// text.h - small text services of the IDE: trimming in place and turning the IDE's multibyte library texts
// into UTF-16.
#pragma once

#include "qxshr190/memory.h"

#define SHR_TRIM_BOTH 1  // leading and trailing white space
#define SHR_TRIM_LEFT 2  // leading only
#define SHR_TRIM_RIGHT 3 // trailing only

// Removes blanks, tabs, CR and LF from the text in place as the mode says; the new length. Null is 0.
SHRAPI int ShrStrTrim(LPWSTR text, int mode);
// Cuts every trailing occurrence of the character off the text in place; the new length. Null is 0.
SHRAPI int ShrStrTrimRight(LPWSTR text, WCHAR character);
// The multibyte text (the process's code page) as a new UTF-16 block of the pool; null for a null text, a
// text that does not convert, or no memory.
SHRAPI LPWSTR ShrMbToWide(ShrPool* pool, LPCSTR text);
// The same into the caller's buffer of capacity characters, terminator included: the characters written,
// or -1 (and an empty buffer) when the text does not convert or does not fit.
SHRAPI int ShrMbToWideInto(LPCSTR text, LPWSTR out, int capacity);
// The pool copy of a multibyte text as UTF-16, as ShrMbToWide makes it: the name the SCC client calls.
SHRAPI LPWSTR ShrHeapStrDupMultiByte(ShrPool* pool, LPCSTR text);
// The UTF-16 text as a new multibyte block of the pool (the process's code page); null for a null text or
// no memory. *lost (when given) says whether a character had no equivalent and was replaced.
SHRAPI LPSTR ShrWideToMb(ShrPool* pool, LPCWSTR text, BOOL* lost);

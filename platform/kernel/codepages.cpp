// codepages.cpp - MultiByteToWideChar, WideCharToMultiByte and the CompareString family.
#include <cstring>
#include <string>

#include "win/error.h"
#include "win/text.h"
#include "kernel/text_buffers.h"

namespace {

bool IsKnownCodePage(UINT cp) { return cp == CP_ACP || cp == CP_OEMCP || cp == CP_1252 || cp == CP_UTF8; }

// Checks the caller's buffer the Windows way for a result of `needed` units; false when nothing is to be written
// (a zero length asks for the size only, `*result` then holds it).
bool RoomFor(size_t needed, const void* dst, int dstLength, int* result) {
  *result = 0;
  if (needed > static_cast<size_t>(INT32_MAX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (dstLength == 0) {
    *result = static_cast<int>(needed);
    return false;
  }
  if (!dst || dstLength < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (needed > static_cast<size_t>(dstLength)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  *result = static_cast<int>(needed);
  return true;
}

}  // namespace

// Both directions convert straight into the caller's buffer: one pass to size, one to write.
WINBASEAPI int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLength, LPWSTR dst,
                                          int dstLength) {
  if (!src || !IsKnownCodePage(codePage)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A length of -1 converts the terminator too.
  size_t n = srcLength < 0 ? std::strlen(src) + 1 : static_cast<size_t>(srcLength);
  std::string_view in(src, n);
  int result = 0;
  if (codePage == CP_UTF8) {
    bool malformed = false;
    size_t needed = text::Utf16Length(in, &malformed);
    if (malformed && (flags & MB_ERR_INVALID_CHARS)) {
      SetLastError(1113);  // ERROR_NO_UNICODE_TRANSLATION
      return 0;
    }
    if (RoomFor(needed, dst, dstLength, &result)) text::FromUtf8(in, reinterpret_cast<char16_t*>(dst));
  } else if (RoomFor(n, dst, dstLength, &result)) {
    text::FromAnsi(in, reinterpret_cast<char16_t*>(dst));
  }
  return result;
}

WINBASEAPI int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcLength, LPSTR dst,
                                          int dstLength, LPCSTR defaultChar, LPBOOL usedDefault) {
  if (!src || !IsKnownCodePage(codePage)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = srcLength < 0 ? text::Length(src) + 1 : static_cast<size_t>(srcLength);
  std::u16string_view in(reinterpret_cast<const char16_t*>(src), n);
  int result = 0;
  if (codePage == CP_UTF8) {
    if (usedDefault) *usedDefault = FALSE;
    if (RoomFor(text::Utf8Length(in), dst, dstLength, &result)) text::ToUtf8(in, dst);
    return result;
  }
  // Windows-1252 is one byte for one character: the size is known without a pass.
  char replacement = defaultChar ? *defaultChar : '?';
  bool lossy = false;
  if (RoomFor(n, dst, dstLength, &result)) {
    lossy = text::ToAnsi(in, dst, replacement);
  } else if (usedDefault) {
    char scratch;
    for (char16_t c : in)
      if (text::ToAnsi(std::u16string_view(&c, 1), &scratch, replacement)) {
        lossy = true;
        break;
      }
  }
  if (usedDefault) *usedDefault = lossy ? TRUE : FALSE;
  return result;
}

WINBASEAPI int WINAPI CompareStringW(LCID, DWORD flags, LPCWSTR a, int aLength, LPCWSTR b, int bLength) {
  if (!a || !b) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string_view x(a, aLength < 0 ? text::Length(a) : static_cast<size_t>(aLength));
  std::u16string_view y(b, bLength < 0 ? text::Length(b) : static_cast<size_t>(bLength));
  int r = text::CompareLinguistic(x, y, (flags & NORM_IGNORECASE) != 0);
  return r < 0 ? CSTR_LESS_THAN : (r == 0 ? CSTR_EQUAL : CSTR_GREATER_THAN);
}

WINBASEAPI int WINAPI CompareStringOrdinal(LPCWSTR a, int aLength, LPCWSTR b, int bLength, BOOL ignoreCase) {
  if (!a || !b) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string_view x(a, aLength < 0 ? text::Length(a) : static_cast<size_t>(aLength));
  std::u16string_view y(b, bLength < 0 ? text::Length(b) : static_cast<size_t>(bLength));
  int r = ignoreCase ? text::CompareNoCase(x, y) : x.compare(y);
  return r < 0 ? CSTR_LESS_THAN : (r == 0 ? CSTR_EQUAL : CSTR_GREATER_THAN);
}

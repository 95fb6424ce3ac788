// codepages.cpp - MultiByteToWideChar, WideCharToMultiByte and the CompareString family.
#include <cstring>
#include <string>

#include "win/error.h"
#include "win/text.h"

namespace {

bool IsKnownCodePage(UINT cp) { return cp == CP_ACP || cp == CP_OEMCP || cp == CP_1252 || cp == CP_UTF8; }

// Copies out into a caller buffer the Windows way: a zero length asks for the size.
template <typename Char>
int CopyOut(const std::basic_string<Char>& out, Char* dst, int dstLength) {
  if (dstLength == 0) return static_cast<int>(out.size());
  if (!dst || dstLength < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (out.size() > static_cast<size_t>(dstLength)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(dst, out.data(), out.size() * sizeof(Char));
  return static_cast<int>(out.size());
}

}  // namespace

WINBASEAPI int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLength, LPWSTR dst,
                                          int dstLength) {
  if (!src || !IsKnownCodePage(codePage)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A length of -1 converts the terminator too.
  size_t n = srcLength < 0 ? std::strlen(src) + 1 : static_cast<size_t>(srcLength);
  std::string_view in(src, n);
  std::u16string out = codePage == CP_UTF8 ? text::FromUtf8(in) : text::FromAnsi(in);
  if (codePage == CP_UTF8 && (flags & MB_ERR_INVALID_CHARS) && out.find(u'\xFFFD') != std::u16string::npos &&
      text::ToUtf8(out) != in) {
    SetLastError(1113);  // ERROR_NO_UNICODE_TRANSLATION
    return 0;
  }
  return CopyOut(out, dst, dstLength);
}

WINBASEAPI int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcLength, LPSTR dst,
                                          int dstLength, LPCSTR defaultChar, LPBOOL usedDefault) {
  if (!src || !IsKnownCodePage(codePage)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = srcLength < 0 ? text::Length(src) + 1 : static_cast<size_t>(srcLength);
  std::u16string_view in(src, n);
  std::string out;
  if (codePage == CP_UTF8) {
    out = text::ToUtf8(in);
    if (usedDefault) *usedDefault = FALSE;
  } else {
    bool lossy = false;
    out = text::ToAnsi(in, &lossy);
    if (lossy && defaultChar && *defaultChar != '?') {
      std::string fixed = text::ToAnsi(in);
      for (size_t i = 0; i < in.size(); ++i)
        if (fixed[i] == '?' && in[i] != u'?') out[i] = *defaultChar;
    }
    if (usedDefault) *usedDefault = lossy ? TRUE : FALSE;
  }
  return CopyOut(out, dst, dstLength);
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

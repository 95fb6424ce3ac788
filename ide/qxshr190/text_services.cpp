// text_services.cpp - trimming in place and the IDE's multibyte texts in UTF-16.
#include "qxshr190/text.h"

#include <win/text.h>

#include <cstring>
#include <string>

namespace {

// Trims zero-terminated UTF-16 texts inside their own buffers and converts between the ANSI code
// page and UTF-16. A conversion either fills the caller's buffer or returns a new block from the
// given pool, which then belongs to the caller. Multibyte input with invalid characters is
// refused, while ShrWideToMb converts what it can and reports the loss through its flag.
bool IsTrimmedSpace(WCHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

}  // namespace

SHRAPI int ShrStrTrim(LPWSTR text, int mode) {
  if (!text) return 0;
  int length = 0;
  while (text[length]) ++length;
  int end = length;
  if (mode == SHR_TRIM_BOTH || mode == SHR_TRIM_RIGHT)
    while (end > 0 && IsTrimmedSpace(text[end - 1])) --end;
  // The end is settled first, so a text of blanks alone stops at start == end and becomes empty.
  int start = 0;
  if (mode == SHR_TRIM_BOTH || mode == SHR_TRIM_LEFT)
    while (start < end && IsTrimmedSpace(text[start])) ++start;
  // The ranges overlap, so copying runs upward: "  ab " has start 2 and end 4, and becomes "ab"
  // with length 2.
  for (int i = start; i < end; ++i) text[i - start] = text[i];
  text[end - start] = 0;
  return end - start;
}

SHRAPI int ShrStrTrimRight(LPWSTR text, WCHAR character) {
  if (!text) return 0;
  int end = 0;
  while (text[end]) ++end;
  while (end > 0 && text[end - 1] == character) --end;
  text[end] = 0;
  return end;
}

SHRAPI int ShrMbToWideInto(LPCSTR text, LPWSTR out, int capacity) {
  if (!out || capacity <= 0) return -1;
  out[0] = 0;
  if (!text) return -1;
  // Length -1 makes the call convert and count the terminator, so capacity must include it; a text
  // that does not fit fails instead of being cut.
  int written = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, out, capacity);
  if (written <= 0) {
    // A failed call may have written part of the text already.
    out[0] = 0;
    return -1;
  }
  return written - 1;
}

SHRAPI LPWSTR ShrMbToWide(ShrPool* pool, LPCSTR text) {
  if (!text) return nullptr;
  int needed = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
  if (needed <= 0) return nullptr;
  auto* wide = static_cast<LPWSTR>(ShrHeapAlloc(pool, static_cast<SIZE_T>(needed) * sizeof(WCHAR), 0));
  if (!wide) return nullptr;
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, wide, needed) != needed) {
    ShrHeapFree(pool, wide);
    return nullptr;
  }
  return wide;
}

SHRAPI LPWSTR ShrHeapStrDupMultiByte(ShrPool* pool, LPCSTR text) { return ShrMbToWide(pool, text); }

SHRAPI LPSTR ShrWideToMb(ShrPool* pool, LPCWSTR text, BOOL* lost) {
  if (lost) *lost = FALSE;
  if (!text) return nullptr;
  bool lossy = false;
  std::string bytes = text::ToAnsi(text, &lossy);
  if (lost) *lost = lossy ? TRUE : FALSE;
  // The loss flag is set before this, so it holds even when the allocation fails.
  auto* copy = static_cast<LPSTR>(ShrHeapAlloc(pool, bytes.size() + 1, 0));
  if (!copy) return nullptr;
  std::memcpy(copy, bytes.c_str(), bytes.size() + 1);
  return copy;
}

// file_info.cpp - file facts for the browsers: size through an open record, time records, relative paths.
#include "qxshr190/file_info.h"

#include <cstring>
#include <string>

#include "win/files.h"
#include "win/text.h"

// Gathers file facts: an open record that holds a handle and the size read at opening, a system
// time turned into the IDE's broken-down form, and a path shortened to start at a root folder's
// own name. A record filled by a successful open keeps its handle until the close call, which also
// makes the size read as 0.
SHRAPI int ShrFileOpen(ShrPool* pool, DWORD, ShrFileInfoRecord* record, LPCWSTR path, DWORD) {
  if (!record || !path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  *record = {};
  record->pool = pool;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  LARGE_INTEGER size = {};
  if (!GetFileSizeEx(file, &size)) {
    DWORD error = GetLastError();
    CloseHandle(file);
    // CloseHandle may change the last error, so the one from the size query is put back.
    SetLastError(error);
    return -1;
  }
  record->file = file;
  record->size = static_cast<ULONGLONG>(size.QuadPart);
  return 0;
}

SHRAPI DWORD ShrFileGetSize(const ShrFileInfoRecord* record) {
  return record && record->file ? static_cast<DWORD>(record->size) : 0;
}

SHRAPI void ShrFileClose(ShrFileInfoRecord* record, int release) {
  if (!record) return;
  if (record->file) CloseHandle(record->file);
  record->file = nullptr;
  if (release) *record = {};
}

SHRAPI int ShrFileTimeToText(const SYSTEMTIME* time, ShrTime* out) {
  if (!time || !out || time->wMonth < 1 || time->wMonth > 12 || time->wDay < 1 || time->wDay > 31 ||
      time->wHour > 23 || time->wMinute > 59 || time->wSecond > 59 || time->wYear < 1900)
    return -1;
  // ShrTime counts years from 1900 and months from 0: March 2024 becomes year 124, month 2.
  out->year = time->wYear - 1900;
  out->month = time->wMonth - 1;
  out->day = time->wDay;
  out->hour = time->wHour;
  out->minute = time->wMinute;
  out->second = time->wSecond;
  return 0;
}

SHRAPI LPWSTR ShrStrJoin(LPCWSTR path, LPCWSTR root) {
  if (!path || !root) return nullptr;
  std::u16string_view p = text::View(path), r = text::View(root);
  while (r.size() > 1 && r.back() == u'\\') r.remove_suffix(1);
  std::u16string relative;
  // The character after the root must be a backslash, or "C:\application" would count as inside
  // "C:\app".
  const bool inside = p.size() >= r.size() && text::EqualNoCase(p.substr(0, r.size()), r) &&
                      (p.size() == r.size() || p[r.size()] == u'\\');
  // A path outside the root gives an empty string, not null.
  if (inside && !r.empty()) {
    size_t slash = r.rfind(u'\\');
    // The root's last folder name stays in the result: "C:\work\app\x.txt" with root "C:\work\app"
    // gives "app\x.txt".
    relative = std::u16string(p.substr(slash == std::u16string_view::npos ? 0 : slash + 1));
    while (relative.size() > 1 && relative.back() == u'\\') relative.pop_back();
  }
  auto* copy = static_cast<LPWSTR>(ShrAlloc((relative.size() + 1) * sizeof(WCHAR)));
  if (!copy) return nullptr;
  std::memcpy(copy, relative.c_str(), (relative.size() + 1) * sizeof(WCHAR));
  return copy;
}

SHRAPI LONG ShrTargetKind4Enabled() { return 0; }

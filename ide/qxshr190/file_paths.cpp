// file_paths.cpp - OpenFile-style opening, existence, and paths taken apart.
#include <algorithm>
#include <cstring>

#include "qxshr190/files.h"

namespace {

// Opens, tests and deletes files in the manner of OpenFile, and takes paths apart, rebuilds them
// and resolves them against a folder. Failures of the open call go through one helper that sets
// the last error, notes it in the optional record and yields -1. Path records are split from one
// full text, and a change of extension rebuilds that text and splits it again, so the fields stay
// in step. Path texts returned as new strings come from ShrAlloc, while records come from the pool
// they remember.
INT_PTR FailOpen(ShrFileRecord* record, DWORD error) {
  SetLastError(error);
  if (record) record->errorCode = static_cast<WORD>(error);
  return -1;
}

DWORD ShareOf(UINT style) {
  // The sharing mode is one value within these bits, not a set of flags, so it is masked out and
  // compared whole.
  switch (style & 0x70) {
    case OF_SHARE_EXCLUSIVE:
      return 0;
    case OF_SHARE_DENY_WRITE:
      return FILE_SHARE_READ;
    case OF_SHARE_DENY_READ:
      return FILE_SHARE_WRITE;
    default:
      return FILE_SHARE_READ | FILE_SHARE_WRITE;
  }
}

DWORD AccessOf(UINT style) {
  // Reading has no bit of its own (OF_READ is 0), so it is what remains when the other tests fail.
  // Creating without OF_READWRITE gives write access only.
  if (style & OF_READWRITE) return GENERIC_READ | GENERIC_WRITE;
  if ((style & OF_WRITE) || (style & OF_CREATE)) return GENERIC_WRITE;
  return GENERIC_READ;
}

bool CopyText(std::u16string_view text, WCHAR* out, size_t capacity) {
  // The text must leave room for its null: a capacity of 260 takes at most 259 characters. A
  // longer text is refused and the buffer left untouched.
  if (text.size() >= capacity) return false;
  text.copy(out, text.size());
  out[text.size()] = 0;
  return true;
}

// Fills every field of a record from its full path.
bool SplitPath(ShrPathRecord& record, std::u16string_view path) {
  size_t cut = path.find_last_of(u"\\");
  // Without a backslash, a drive prefix still counts as the folder: "C:a.qxl" splits into "C:" and
  // "a.qxl".
  if (cut == std::u16string_view::npos && path.size() >= 2 && path[1] == u':') cut = 1;
  std::u16string_view folder = cut == std::u16string_view::npos ? std::u16string_view() : path.substr(0, cut + 1);
  std::u16string_view name = path.substr(folder.size());
  // The dot is sought in the name alone, so one in a folder name does not count: "C:\v1.2\readme"
  // has no extension.
  size_t dot = name.find_last_of(u'.');
  std::u16string_view extension = dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot + 1);
  return CopyText(path, record.fullPath, MAX_PATH) && CopyText(folder, record.folder, MAX_PATH) &&
         CopyText(name, record.fileName, MAX_PATH) && CopyText(extension, record.extension, MAX_PATH);
}

LPWSTR ShrCopyOf(std::u16string_view text) {
  auto* out = static_cast<LPWSTR>(ShrAlloc((text.size() + 1) * sizeof(WCHAR)));
  if (out) CopyText(text, out, text.size() + 1);
  return out;
}

LPWSTR FolderCopy(LPCWSTR path) {
  if (!path) return nullptr;
  std::u16string_view text(path);
  // The folder keeps its final backslash; a path without any backslash gives an empty text.
  size_t cut = text.find_last_of(u'\\');
  return ShrCopyOf(cut == std::u16string_view::npos ? std::u16string_view() : text.substr(0, cut + 1));
}

// "C:\...", "C:/..." or a network path "\\server\share\...": a path that no folder changes.
bool IsFullPath(std::u16string_view path) {
  auto separator = [](char16_t c) { return c == u'\\' || c == u'/'; };
  if (path.size() >= 3 && path[1] == u':' && separator(path[2])) return true;
  return path.size() >= 2 && separator(path[0]) && separator(path[1]);
}

std::u16string ResolvedPiece(std::u16string_view folder, std::u16string_view piece) {
  // An empty piece stays empty instead of becoming the folder, and a full path is returned exactly
  // as written, without being normalized.
  if (piece.empty() || folder.empty() || IsFullPath(piece)) return std::u16string(piece);
  std::u16string joined;
  if (piece[0] == u'\\' || piece[0] == u'/') {
    // Rooted: on the folder's drive.
    joined = std::u16string(folder.substr(0, folder.size() >= 2 && folder[1] == u':' ? 2 : 0)) + std::u16string(piece);
  } else {
    joined = std::u16string(folder);
    if (joined.back() != u'\\' && joined.back() != u'/') joined += u'\\';
    joined += piece;
  }
  std::u16string full;
  // If the platform cannot normalize the joined path, the plain join is used.
  return platform::FullPath(joined, full) ? full : joined;
}

}  // namespace

SHRAPI INT_PTR ShrOpenFile(LPCWSTR path, ShrFileRecord* record, UINT style) {
  if (!path) return FailOpen(record, ERROR_INVALID_PARAMETER);
  try {
    std::u16string full;
    if (!platform::FullPath(path, full)) return FailOpen(record, GetLastError());
    if (record) {
      // Clearing first leaves errorCode at 0 for success and supplies the null after the path,
      // which is cut to one byte less than its field.
      std::memset(record, 0, sizeof(*record));
      record->size = sizeof(*record);
      std::string ansi = text::ToAnsi(full);
      std::memcpy(record->path, ansi.data(), std::min(ansi.size(), sizeof(record->path) - 1));
    }
    // Parsing, testing and deleting are settled before anything is opened, so OF_CREATE combined
    // with one of them creates no file. They answer 0, 1 and 1 on success, where a real open
    // answers a handle.
    if (style & OF_PARSE) return 0;
    if (style & OF_EXIST) {
      DWORD attributes = GetFileAttributesW(full.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) return FailOpen(record, GetLastError());
      return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FailOpen(record, ERROR_ACCESS_DENIED) : 1;
    }
    if (style & OF_DELETE) return DeleteFileW(full.c_str()) ? 1 : FailOpen(record, GetLastError());
    HANDLE file = CreateFileW(full.c_str(), AccessOf(style), ShareOf(style), nullptr,
                              (style & OF_CREATE) ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FailOpen(record, GetLastError());
    return reinterpret_cast<INT_PTR>(file);
  } catch (const std::bad_alloc&) {
    return FailOpen(record, ERROR_NOT_ENOUGH_MEMORY);
  }
}

// A folder counts as existing here, whereas OF_EXIST in ShrOpenFile refuses one.
SHRAPI BOOL ShrFileExists(LPCWSTR path) { return path && *path && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

SHRAPI ShrPathRecord* ShrPathRecordCreate(ShrPool* pool, DWORD, LPCWSTR path) {
  if (!path) return nullptr;
  auto* record = static_cast<ShrPathRecord*>(ShrHeapAlloc(pool, sizeof(ShrPathRecord), 0));
  if (!record) return nullptr;
  // The record remembers its pool because ShrPathRecordFree gets nothing else to free it with.
  record->pool = pool;
  if (!SplitPath(*record, path)) {
    ShrHeapFree(pool, record);
    return nullptr;
  }
  return record;
}

SHRAPI void ShrPathRecordFree(ShrPathRecord* record) {
  if (record) ShrHeapFree(record->pool, record);
}

SHRAPI int ShrPathSetExtension(ShrPathRecord* record, LPCWSTR extension) {
  if (!record || !extension) return -1;
  try {
    std::u16string_view wanted(extension);
    if (!wanted.empty() && wanted[0] == u'.') wanted.remove_prefix(1);
    std::u16string_view name(record->fileName);
    // The extension is stored without its dot, hence the extra 1: "a.qxl" loses four characters
    // and leaves "a".
    if (record->extension[0]) name.remove_suffix(text::Length(record->extension) + 1);
    std::u16string path = std::u16string(record->folder) + std::u16string(name);
    if (!wanted.empty()) path += u'.' + std::u16string(wanted);
    // The split works on a copy, so a path that grows too long leaves the caller's record as it
    // was.
    ShrPathRecord changed = *record;
    if (!SplitPath(changed, path)) return -1;
    *record = changed;
    return 0;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

SHRAPI int ShrPathFileName(LPCWSTR path, LPWSTR buffer, int capacity) {
  if (!path || !buffer || capacity <= 0) return 0;
  std::u16string_view text(path);
  size_t cut = text.find_last_of(u"\\:");
  std::u16string_view name = cut == std::u16string_view::npos ? text : text.substr(cut + 1);
  // Cutting the name first means CopyText cannot refuse it: with capacity 4, "C:\lib\a.qxl" gives
  // "a.q" and returns 3.
  name = name.substr(0, static_cast<size_t>(capacity) - 1);
  CopyText(name, buffer, static_cast<size_t>(capacity));
  return static_cast<int>(name.size());
}

SHRAPI LPWSTR ShrPathFolder(LPCWSTR path) { return FolderCopy(path); }

SHRAPI LPWSTR ShrGetPathFolder(LPCWSTR path) { return FolderCopy(path); }

SHRAPI LPWSTR ShrPathResolve(LPCWSTR folder, LPCWSTR paths) {
  if (!folder || !paths) return nullptr;
  try {
    std::u16string_view list(paths);
    std::u16string resolved;
    for (size_t start = 0;;) {
      // The last piece has no semicolon; find then gives npos, which min turns into the end of the
      // list. With folder "C:\work", "inc;D:\x" becomes "C:\work\inc;D:\x".
      size_t end = std::min(list.find(u';', start), list.size());
      resolved += ResolvedPiece(folder, list.substr(start, end - start));
      if (end == list.size()) break;
      resolved += u';';
      start = end + 1;
    }
    return ShrCopyOf(resolved);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

SHRAPI LPWSTR ShrStrDupPool(LPCWSTR folder, LPCWSTR paths) { return ShrPathResolve(folder, paths); }

SHRAPI LPWSTR ShrPathCanonical(LPCWSTR path) {
  if (!path || !*path) return nullptr;
  WCHAR full[MAX_PATH] = {};
  DWORD length = GetFullPathNameW(path, MAX_PATH, full, nullptr);
  // When the buffer is too small, GetFullPathNameW returns the size it needs, so a length of
  // MAX_PATH or more means full holds no usable path.
  if (length == 0 || length >= MAX_PATH) return nullptr;
  return ShrCopyOf(std::u16string_view(full, length));
}

SHRAPI void ShrPathCanonicalFree(LPWSTR canonical) { ShrFree(canonical); }

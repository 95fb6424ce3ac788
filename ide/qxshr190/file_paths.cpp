// file_paths.cpp - OpenFile-style opening, existence, and paths taken apart.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "host_file.h"
#include "qxshr190/files.h"
#include "windows_path.h"

namespace {

INT_PTR FailOpen(ShrFileRecord* record, DWORD error) {
  SetLastError(error);
  if (record) record->errorCode = static_cast<WORD>(error);
  return -1;
}

INT_PTR FailOpenErrno(ShrFileRecord* record) { return FailOpen(record, platform::ErrorFromErrno(errno)); }

int OpenFlags(UINT style) {
  int access = (style & OF_READWRITE) ? O_RDWR : (style & OF_WRITE) ? O_WRONLY : O_RDONLY;
  if (style & OF_CREATE) access = (style & OF_READWRITE) ? O_RDWR : O_WRONLY;
  return access | O_CLOEXEC | ((style & OF_CREATE) ? O_CREAT | O_TRUNC : 0);
}

bool CopyText(std::u16string_view text, WCHAR* out, size_t capacity) {
  if (text.size() >= capacity) return false;
  text.copy(out, text.size());
  out[text.size()] = 0;
  return true;
}

// Fills every field of a record from its full path.
bool SplitPath(ShrPathRecord& record, std::u16string_view path) {
  size_t cut = path.find_last_of(u"\\");
  if (cut == std::u16string_view::npos && path.size() >= 2 && path[1] == u':') cut = 1;
  std::u16string_view folder = cut == std::u16string_view::npos ? std::u16string_view() : path.substr(0, cut + 1);
  std::u16string_view name = path.substr(folder.size());
  size_t dot = name.find_last_of(u'.');
  std::u16string_view extension = dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot + 1);
  return CopyText(path, record.fullPath, MAX_PATH) && CopyText(folder, record.folder, MAX_PATH) &&
         CopyText(name, record.fileName, MAX_PATH) && CopyText(extension, record.extension, MAX_PATH);
}

LPWSTR FolderCopy(LPCWSTR path) {
  if (!path) return nullptr;
  std::u16string_view text(path);
  size_t cut = text.find_last_of(u'\\');
  std::u16string_view folder = cut == std::u16string_view::npos ? std::u16string_view() : text.substr(0, cut + 1);
  auto* out = static_cast<LPWSTR>(ShrAlloc((folder.size() + 1) * sizeof(WCHAR)));
  if (out) CopyText(folder, out, folder.size() + 1);
  return out;
}

}  // namespace

SHRAPI INT_PTR ShrOpenFile(LPCWSTR path, ShrFileRecord* record, UINT style) {
  if (!path) return FailOpen(record, ERROR_INVALID_PARAMETER);
  try {
    auto full = shr::FullWindowsPath(path);
    if (!full) return FailOpen(record, ERROR_PATH_NOT_FOUND);
    if (record) {
      std::memset(record, 0, sizeof(*record));
      record->size = sizeof(*record);
      std::string ansi = text::ToAnsi(*full);
      std::memcpy(record->path, ansi.data(), std::min(ansi.size(), sizeof(record->path) - 1));
    }
    if (style & OF_PARSE) return 0;
    std::string host;
    if (!platform::ToHostPath(*full, host)) return FailOpen(record, GetLastError());
    if (style & OF_EXIST) {
      struct stat st;
      if (::stat(host.c_str(), &st) != 0) return FailOpenErrno(record);
      return S_ISDIR(st.st_mode) ? FailOpen(record, ERROR_ACCESS_DENIED) : 1;
    }
    if (style & OF_DELETE) return ::unlink(host.c_str()) == 0 ? 1 : FailOpenErrno(record);
    int fd = ::open(host.c_str(), OpenFlags(style), 0666);
    if (fd < 0) return FailOpenErrno(record);
    return reinterpret_cast<INT_PTR>(shr::RegisterHostFile(fd));
  } catch (const std::bad_alloc&) {
    return FailOpen(record, ERROR_NOT_ENOUGH_MEMORY);
  }
}

SHRAPI BOOL ShrFileExists(LPCWSTR path) {
  if (!path || !*path) return FALSE;
  try {
    std::string host;
    struct stat st;
    return shr::HostPathOf(path, host) && ::stat(host.c_str(), &st) == 0;
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
}

SHRAPI ShrPathRecord* ShrPathRecordCreate(ShrPool* pool, DWORD, LPCWSTR path) {
  if (!path) return nullptr;
  auto* record = static_cast<ShrPathRecord*>(ShrHeapAlloc(pool, sizeof(ShrPathRecord), 0));
  if (!record) return nullptr;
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
    if (record->extension[0]) name.remove_suffix(text::Length(record->extension) + 1);
    std::u16string path = std::u16string(record->folder) + std::u16string(name);
    if (!wanted.empty()) path += u'.' + std::u16string(wanted);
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
  name = name.substr(0, static_cast<size_t>(capacity) - 1);
  CopyText(name, buffer, static_cast<size_t>(capacity));
  return static_cast<int>(name.size());
}

SHRAPI LPWSTR ShrPathFolder(LPCWSTR path) { return FolderCopy(path); }

SHRAPI LPWSTR ShrGetPathFolder(LPCWSTR path) { return FolderCopy(path); }

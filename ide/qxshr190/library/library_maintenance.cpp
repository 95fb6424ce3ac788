// library_maintenance.cpp - whole library files: deleting one, putting a new file in one's place, the header
// block they do not keep, the copier of raw entries and the notice of a replaced file.
#include <qxshr190.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <win/paths.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace {

std::atomic<void (*)(int)> g_replaceWatch{nullptr};

void ReplaceStep(int step) {
  if (auto watch = g_replaceWatch.load()) watch(step);
}

std::u16string FolderOf(std::u16string_view path) {
  size_t slash = path.find_last_of(u"\\/");
  return std::u16string(slash == std::u16string_view::npos ? std::u16string_view(u".") : path.substr(0, slash));
}

// A copy of the library made with SQLite's own backup, which reads it as one state under a read lock. A copy of
// the file's bytes through a descriptor of our own would drop the write lock this process keeps on it when the
// descriptor closes (POSIX locks belong to the process).
bool CopyLibrary(const std::string& from, const std::string& to) {
  sqlite3* source = nullptr;
  sqlite3* target = nullptr;
  bool copied = false;
  if (sqlite3_open_v2(from.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_open_v2(to.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
    if (sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main")) {
      copied = sqlite3_backup_step(backup, -1) == SQLITE_DONE;
      copied = sqlite3_backup_finish(backup) == SQLITE_OK && copied;
    }
  }
  sqlite3_close_v2(source);
  sqlite3_close_v2(target);
  return copied;
}

// A rename over what the name holds, on host paths: the system's rename looks into the file replaced, which
// would drop this process's locks on the library. A read-only file or a folder there is not replaced.
bool RenameOver(const std::string& from, const std::string& to, LPCWSTR toPath) {
  DWORD attributes = GetFileAttributesW(toPath);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  SetLastError(platform::ErrorFromErrno(errno));
  return false;
}

// The old library under the backup name too. It is made under a name of its own first and then renamed, so
// that a backup there already goes only once the new one is whole.
bool MakeBackup(const std::string& library, LPCWSTR backupPath) {
  WCHAR aside[MAX_PATH] = {};
  std::string asideHost, backupHost;
  if (!platform::ToHostPath(backupPath, backupHost) || !GetTempFileNameW(FolderOf(backupPath).c_str(), u"QXL", 0, aside))
    return false;
  bool made = platform::ToHostPath(aside, asideHost) && ::unlink(asideHost.c_str()) == 0;
  // A file system without links gets a copy: the library does not change meanwhile, its writer holds it.
  if (made) made = ::link(library.c_str(), asideHost.c_str()) == 0 || CopyLibrary(library, asideHost);
  if (!made) SetLastError(platform::ErrorFromErrno(errno));
  if (made) {
    ReplaceStep(1);
    made = RenameOver(asideHost, backupHost, backupPath);
    // A backup that is this very file already (an optimize killed before its swap) leaves both names.
    struct stat left;
    if (made && ::lstat(asideHost.c_str(), &left) == 0) ::unlink(asideHost.c_str());
  }
  if (!made) {
    DWORD error = GetLastError();
    ::unlink(asideHost.c_str());
    SetLastError(error);
    return false;
  }
  ReplaceStep(2);
  return true;
}

}  // namespace

SHRAPI int ShrLibraryDelete(ShrPool* pool, LPCWSTR path) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return -1;
  }
  // Only a library goes: a mistyped path must not delete some other file.
  if (ShrObjectKind(pool, path) == SHR_KIND_NONE && !ShrLibraryListable(pool, path)) {
    SetLastError(ERROR_BAD_FORMAT);
    return -1;
  }
  return DeleteFileW(path) ? 0 : -1;
}

SHRAPI int ShrEntryCopyRaw(ShrPool* pool, LPCWSTR sourceName, LPCWSTR targetName, LPCWSTR sourceLibrary,
                           LPCWSTR targetLibrary) {
  return ShrEntryCopy(pool, sourceName, targetName, sourceLibrary, targetLibrary);
}

SHRAPI int ShrLibraryReadHeaderBlock(HLIBRARY library, void*) {
  if (!library) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  return 0;
}

SHRAPI int ShrLibraryWriteHeaderBlock(ShrPool*, LPCWSTR path, const void*, DWORD length) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (length == 0) return 0;
  SetLastError(ERROR_NOT_SUPPORTED);
  return -1;
}

SHRAPI int ShrLibraryReplace(LPCWSTR newPath, LPCWSTR path, LPCWSTR backupPath) {
  if (!newPath || !path || !*newPath || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  std::string newHost, host;
  if (!platform::ToHostPath(newPath, newHost) || !platform::ToHostPath(path, host)) return -1;
  if (backupPath && *backupPath && !MakeBackup(host, backupPath)) return SHR_REPLACE_NO_BACKUP;
  // One rename over the old file: there is no moment without a library at the path.
  if (!RenameOver(newHost, host, path)) return -1;
  ReplaceStep(3);
  SetLastError(0);
  return 0;
}

SHRAPI void ShrLibraryWatchReplace(void (*watch)(int step)) { g_replaceWatch.store(watch); }

SHRAPI int ShrLibraryPathChanged(ShrPool*, LPCWSTR path, LONG) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return 0;
}

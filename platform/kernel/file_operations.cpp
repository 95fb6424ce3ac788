// file_operations.cpp - copying, renaming and deleting files; making and removing folders.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "kernel/file_system.h"
#include "win/error.h"
#include "win/paths.h"
#include "win/sync.h"
#include "win/text.h"

using platform::FileInfo;
using platform::RenameNoReplace;
using platform::ShareTable;

namespace {

constexpr DWORD kCopyChunk = 64 * 1024;
// Windows leaves room for an 8.3 name below a new folder.
constexpr size_t kMaxFolderPath = MAX_PATH - 12;

bool Fail(DWORD code) {
  SetLastError(code);
  return false;
}

bool FailForPath(int err, const std::string& host) {
  platform::SetLastErrorForPath(err, host);
  return false;
}

// Closes a handle on every path out.
struct HandleCloser {
  HANDLE handle;
  ~HandleCloser() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

bool CopyContents(HANDLE from, HANDLE to) {
  std::vector<char> buffer(kCopyChunk);
  for (;;) {
    DWORD read = 0, written = 0;
    if (!ReadFile(from, buffer.data(), kCopyChunk, &read, nullptr)) return false;
    if (read == 0) return true;
    if (!WriteFile(to, buffer.data(), read, &written, nullptr)) return false;
  }
}

// The folder that holds a path's last name; a drive's root has none and is its own host path.
bool ResolveHolder(const platform::ParsedPath& path, std::string& folder) {
  return path.names.empty() ? platform::ResolveParsed(path, 0, folder) : platform::ResolveFolderOf(path, folder);
}

// A name of a move in its resolved folder, matched and looked at in one go.
bool LookUpMoved(const platform::ParsedPath& path, const std::string& folder, std::string& host, FileInfo& info) {
  if (!path.names.empty()) return platform::LookUpName(folder, path.names.back(), host, info);
  host = platform::WithoutTrailingSlash(folder);
  return platform::InfoOfPath(host, info);
}

bool IsCurrentDirectory(const FileInfo& folder) {
  std::string current;
  FileInfo info;
  return platform::ToHostPath(platform::CurrentDirectory(), current) && platform::InfoOfPath(current, info) &&
         ShareTable::IdentityOf(info) == ShareTable::IdentityOf(folder);
}

}  // namespace

WINBASEAPI BOOL WINAPI DeleteFileW(LPCWSTR name) {
  std::string host;
  if (!platform::HostPathOf(name, host)) return FALSE;
  std::lock_guard lock(ShareTable::Mutex());
  FileInfo info;
  const bool named = platform::InfoOfPath(host, info);
  // A link to a file (or to nothing) goes as a name, whatever it names; a link to a folder is a folder's.
  struct stat own;
  if ((!named || (info.symbolicLink && !info.directory)) && ::lstat(host.c_str(), &own) == 0 && S_ISLNK(own.st_mode))
    return ::unlink(host.c_str()) == 0 ? TRUE : FailForPath(errno, host);
  if (!named) return FailForPath(errno, host);
  if (info.directory || info.readOnly) return Fail(ERROR_ACCESS_DENIED);
  if (!ShareTable::AllowsDelete(ShareTable::IdentityOf(info)) || ShareTable::DeniedDeleteElsewhere(host))
    return Fail(ERROR_SHARING_VIOLATION);
  if (::unlink(host.c_str()) != 0) return FailForPath(errno, host);
  return TRUE;
}

WINBASEAPI BOOL WINAPI CopyFileW(LPCWSTR existing, LPCWSTR target, BOOL failIfExists) {
  if (!existing || !target) return Fail(ERROR_INVALID_PARAMETER);
  // The source is open for reading while the target opens for writing, so copying a file onto itself is
  // refused as a sharing violation before anything is truncated.
  HandleCloser from{CreateFileW(existing, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)};
  if (from.handle == INVALID_HANDLE_VALUE) return FALSE;
  FILETIME lastWrite;
  DWORD sourceAttributes = GetFileAttributesW(existing);
  if (sourceAttributes == INVALID_FILE_ATTRIBUTES || !GetFileTime(from.handle, nullptr, nullptr, &lastWrite))
    return FALSE;
  // The copy keeps the source's read-only flag and last write time, as on Windows.
  HandleCloser to{CreateFileW(target, GENERIC_WRITE, 0, nullptr, failIfExists ? CREATE_NEW : CREATE_ALWAYS,
                              sourceAttributes & FILE_ATTRIBUTE_READONLY, nullptr)};
  if (to.handle == INVALID_HANDLE_VALUE) return FALSE;
  if (!CopyContents(from.handle, to.handle) || !SetFileTime(to.handle, nullptr, nullptr, &lastWrite)) {
    // Leave no half-written copy behind.
    DWORD error = GetLastError();
    CloseHandle(to.handle);
    to.handle = INVALID_HANDLE_VALUE;
    std::string targetHost;
    if (platform::HostPathOf(target, targetHost)) ::unlink(targetHost.c_str());
    return Fail(error);
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

WINBASEAPI BOOL WINAPI MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags) {
  if (flags & MOVEFILE_DELAY_UNTIL_REBOOT) return Fail(ERROR_NOT_SUPPORTED);
  if (!existing) return Fail(ERROR_INVALID_PARAMETER);
  platform::ParsedPath sourcePath, targetPath;
  std::string sourceFolder, targetFolder;
  if (!platform::ParsePath(existing, sourcePath) || !ResolveHolder(sourcePath, sourceFolder)) return FALSE;
  if (!target) return Fail(ERROR_INVALID_PARAMETER);
  if (!platform::ParsePath(target, targetPath)) return FALSE;
  if (targetPath.names.empty()) {
    std::string root;
    return platform::ResolveParsed(targetPath, 0, root) ? Fail(ERROR_ACCESS_DENIED) : FALSE;
  }
  // Two names in one folder: it is resolved once, and only what differs is checked again.
  bool sameFolder = !sourcePath.names.empty() && sourcePath.root == targetPath.root &&
                    sourcePath.names.size() == targetPath.names.size() &&
                    std::equal(sourcePath.names.begin(), sourcePath.names.end() - 1, targetPath.names.begin());
  if (sameFolder) {
    std::string root;
    if (!platform::ResolveParsed(targetPath, 0, root) || !platform::IsValidName(targetPath.names.back(), false))
      return FALSE;
    targetFolder = sourceFolder;
  } else if (!platform::ResolveFolderOf(targetPath, targetFolder)) {
    return FALSE;
  }
  std::unique_lock lock(ShareTable::Mutex());
  // Each name is matched and looked at once, under the lock the share checks need.
  std::string sourceHost, spelledHost;
  FileInfo source;
  if (!LookUpMoved(sourcePath, sourceFolder, sourceHost, source)) return FailForPath(errno, sourceHost);
  if (!ShareTable::AllowsDelete(ShareTable::IdentityOf(source)) ||
      (!source.directory && ShareTable::DeniedDeleteElsewhere(sourceHost)))
    return Fail(ERROR_SHARING_VIOLATION);
  DWORD renamed = platform::RenameToName(sourceHost, source, targetFolder, targetPath.names.back(),
                                         flags & MOVEFILE_REPLACE_EXISTING, spelledHost);
  if (renamed != platform::kRenameHostFailed) return renamed == ERROR_SUCCESS ? TRUE : Fail(renamed);
  if (errno != EXDEV) return FailForPath(errno, spelledHost);

  // Another device: a file may be copied and then deleted; a folder may not move.
  if (source.directory || !(flags & MOVEFILE_COPY_ALLOWED)) return Fail(ERROR_NOT_SAME_DEVICE);
  lock.unlock();
  if (!CopyFileW(existing, target, (flags & MOVEFILE_REPLACE_EXISTING) ? FALSE : TRUE)) return FALSE;
  if (::unlink(sourceHost.c_str()) != 0) return FailForPath(errno, sourceHost);
  return TRUE;
}

WINBASEAPI BOOL WINAPI MoveFileW(LPCWSTR existing, LPCWSTR target) {
  return MoveFileExW(existing, target, MOVEFILE_COPY_ALLOWED);
}

WINBASEAPI int _wrename(LPCWSTR existing, LPCWSTR target) {
  if (!existing || !target) {
    errno = EINVAL;
    return -1;
  }
  if (MoveFileExW(existing, target, 0)) return 0;
  switch (GetLastError()) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: errno = EEXIST; break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
    default: errno = EACCES; break;
  }
  return -1;
}

WINBASEAPI BOOL WINAPI CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES) {
  if (!name) return Fail(ERROR_INVALID_PARAMETER);
  platform::ParsedPath parsed;
  std::string host;
  if (!platform::ParsePath(name, parsed)) return FALSE;
  if (!parsed.extended && parsed.Text().size() >= kMaxFolderPath) return Fail(ERROR_FILENAME_EXCED_RANGE);
  if (!platform::ResolveParsed(parsed, parsed.names.size(), host)) return FALSE;
  if (::mkdir(host.c_str(), 0777) == 0) return TRUE;
  return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : platform::ErrorFromErrno(errno));
}

WINBASEAPI BOOL WINAPI RemoveDirectoryW(LPCWSTR name) {
  std::string host;
  if (!platform::HostPathOf(name, host)) return FALSE;
  std::lock_guard lock(ShareTable::Mutex());
  FileInfo info;
  if (!platform::InfoOfPath(host, info)) return FailForPath(errno, host);
  if (!info.directory) return Fail(ERROR_DIRECTORY);
  // A link to a folder goes as a name; what it names stays.
  if (info.symbolicLink) return ::unlink(host.c_str()) == 0 ? TRUE : FailForPath(errno, host);
  // Windows holds the current directory open, so it cannot go away.
  if (IsCurrentDirectory(info) || !ShareTable::AllowsDelete(ShareTable::IdentityOf(info)))
    return Fail(ERROR_SHARING_VIOLATION);
  if (::rmdir(host.c_str()) == 0) return TRUE;
  return Fail(errno == EEXIST || errno == ENOTEMPTY ? ERROR_DIR_NOT_EMPTY : platform::ErrorFromErrno(errno));
}

namespace platform {

DWORD RenameToName(const std::string& sourceHost, const FileInfo& source, const std::string& targetFolder,
                   std::u16string_view targetName, bool replace, std::string& renamedHost) {
  renamedHost = (targetFolder == "/" ? "/" : targetFolder + "/") + text::ToUtf8(targetName);
  std::string targetHost;
  FileInfo existing;
  const bool targetExists = LookUpName(targetFolder, targetName, targetHost, existing);
  int result;
  if (targetExists && targetHost == sourceHost) {
    // The same entry, perhaps spelled in another case: a rename that only changes case.
    if (renamedHost == sourceHost) return ERROR_SUCCESS;
    result = RenameNoReplace(sourceHost, renamedHost);
  } else if (targetExists) {
    if (!replace) return ERROR_ALREADY_EXISTS;
    if (existing.directory || existing.readOnly || source.directory) return ERROR_ACCESS_DENIED;
    if (!ShareTable::AllowsDelete(ShareTable::IdentityOf(existing)) || ShareTable::DeniedDeleteElsewhere(targetHost))
      return ERROR_SHARING_VIOLATION;
    result = ::rename(sourceHost.c_str(), targetHost.c_str());
    renamedHost = targetHost;
  } else {
    result = RenameNoReplace(sourceHost, renamedHost);
  }
  if (result == 0) return ERROR_SUCCESS;
  if (errno == EEXIST || errno == ENOTEMPTY) return ERROR_ALREADY_EXISTS;
  return kRenameHostFailed;
}

int RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // The file system cannot refuse for us: look first.
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(from.c_str(), to.c_str());
}

}  // namespace platform

// file_system.cpp - host lookups, attributes, error codes and share modes the file services share.
#include "kernel/file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "kernel/folder_names.h"
#include "win/error.h"
#include "win/text.h"

namespace {

// 100 ns ticks between 1601-01-01 and 1970-01-01.
constexpr int64_t kUnixEpochTicks = 116444736000000000LL;

bool InfoFromStatx(const struct statx& sx, platform::FileInfo& info) {
  auto toTimespec = [](const statx_timestamp& t) { return timespec{static_cast<time_t>(t.tv_sec), t.tv_nsec}; };
  info.directory = S_ISDIR(sx.stx_mode);
  info.readOnly = !(sx.stx_mode & S_IWUSR);
  info.size = info.directory ? 0 : sx.stx_size;
  info.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  info.inode = sx.stx_ino;
  info.lastAccess = platform::FileTimeFromTimespec(toTimespec(sx.stx_atime));
  info.lastWrite = platform::FileTimeFromTimespec(toTimespec(sx.stx_mtime));
  // Not every file system keeps a birth time; the last write is the nearest stand-in.
  info.creation = (sx.stx_mask & STATX_BTIME) ? platform::FileTimeFromTimespec(toTimespec(sx.stx_btime))
                                              : info.lastWrite;
  return true;
}

// A folder's read-only flag is only a hint on Windows: files are still made in the folder. Clearing the
// folder's write permission would stop that, so the flag is kept as an extended attribute of its own.
constexpr char kFolderReadOnlyName[] = "user.orvanta.readonly";
constexpr char kTemporaryName[] = "user.orvanta.temporary";

bool FolderMarkedReadOnly(int dirFd, const char* path, int flags) {
  char value = 0;
  ssize_t length = (flags & AT_EMPTY_PATH) ? ::fgetxattr(dirFd, kFolderReadOnlyName, &value, 1)
                                           : ::getxattr(path, kFolderReadOnlyName, &value, 1);
  return length == 1 && value == '1';
}

// The name itself is looked at first: only a link needs a second look, at what it names.
// there, when given, tells whether the name itself is there, even when what it names is not.
bool InfoOf(int dirFd, const char* path, int flags, platform::FileInfo& info, bool* there = nullptr) {
  constexpr unsigned kWanted = STATX_BASIC_STATS | STATX_BTIME;
  struct statx sx;
  const bool named = *path != '\0';
  if (::statx(dirFd, path, named ? flags | AT_SYMLINK_NOFOLLOW : flags, kWanted, &sx) != 0) return false;
  if (there) *there = true;
  const bool link = named && S_ISLNK(sx.stx_mode);
  if (link && ::statx(dirFd, path, flags, kWanted, &sx) != 0) return false;
  if (!InfoFromStatx(sx, info)) return false;
  info.symbolicLink = link;
  if (info.directory && !info.readOnly) info.readOnly = FolderMarkedReadOnly(dirFd, path, flags);
  return true;
}

struct OpenEntry {
  const void* owner;
  platform::ShareTable::Identity id;
  DWORD rights;
  DWORD share;
};

std::vector<OpenEntry>& OpenEntries() {
  static auto* entries = new std::vector<OpenEntry>;
  return *entries;
}

// Access rights folded onto the share bits they collide with.
DWORD RightsOf(DWORD access) {
  DWORD rights = 0;
  if (access & (GENERIC_READ | GENERIC_EXECUTE | GENERIC_ALL | FILE_READ_DATA)) rights |= FILE_SHARE_READ;
  if (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) rights |= FILE_SHARE_WRITE;
  if (access & (GENERIC_ALL | DELETE)) rights |= FILE_SHARE_DELETE;
  return rights;
}

}  // namespace

namespace platform {

std::string WithoutTrailingSlash(const std::string& host) {
  std::string out = host;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::string_view LastNameOf(const std::string& host) {
  std::string_view view(host);
  while (view.size() > 1 && view.back() == '/') view.remove_suffix(1);
  size_t slash = view.rfind('/');
  return slash == std::string_view::npos ? view : view.substr(slash + 1);
}

void SetLastErrorForPath(int err, const std::string& host) {
  if (err != ENOENT) {
    SetLastErrorFromErrno(err);
    return;
  }
  std::string path = WithoutTrailingSlash(host);
  size_t slash = path.rfind('/');
  std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st;
  bool folderExists = slash != std::string::npos && ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  SetLastError(folderExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
}

bool InfoOfPath(const std::string& host, FileInfo& info) { return InfoOf(AT_FDCWD, host.c_str(), 0, info); }

bool InfoOfDescriptor(int fd, FileInfo& info) { return InfoOf(fd, "", AT_EMPTY_PATH, info); }

bool LookUpName(const std::string& folder, std::u16string_view name, std::string& host, FileInfo& info) {
  auto join = [&](const std::string& last) { return folder == "/" ? "/" + last : folder + "/" + last; };
  std::string spelled = text::ToUtf8(name);
  host = join(spelled);
  bool there = false;
  if (InfoOf(AT_FDCWD, host.c_str(), 0, info, &there)) return true;
  if (there) return false;  // a link to nothing: the name is this one
  int error = errno;
  std::string variant = CaseVariantIn(folder, spelled);
  if (variant.empty()) {
    errno = error;
    return false;
  }
  host = join(variant);
  return InfoOf(AT_FDCWD, host.c_str(), 0, info);
}

DWORD AttributesOf(const FileInfo& info, std::string_view name) {
  DWORD attributes = info.directory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (info.readOnly) attributes |= FILE_ATTRIBUTE_READONLY;
  if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= FILE_ATTRIBUTE_HIDDEN;
  if (info.symbolicLink) attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  return attributes;
}

bool SetReadOnly(const std::string& host, bool readOnly) {
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) return false;
  mode_t mode = st.st_mode & 07777;
  mode_t wanted = readOnly ? (mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
  return wanted == mode || ::chmod(host.c_str(), wanted) == 0;
}

bool SetFolderReadOnly(const std::string& host, bool readOnly) {
  if (readOnly) return ::setxattr(host.c_str(), kFolderReadOnlyName, "1", 1, 0) == 0;
  // Asked only of a marked folder: taking the mark away needs write permission even where there is none.
  if (FolderMarkedReadOnly(AT_FDCWD, host.c_str(), 0) && ::removexattr(host.c_str(), kFolderReadOnlyName) != 0 &&
      errno != ENODATA)
    return false;
  return SetReadOnly(host, false);
}

bool MarkedTemporary(const std::string& host) {
  char value = 0;
  return ::getxattr(host.c_str(), kTemporaryName, &value, 1) == 1 && value == '1';
}

bool SetTemporary(const std::string& host, bool temporary) {
  if (temporary == MarkedTemporary(host)) return true;
  // Changing a user attribute needs write permission, which a read-only file lacks for a moment here.
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) return false;
  const mode_t mode = st.st_mode & 07777;
  const bool lend = !(mode & S_IWUSR) && !S_ISDIR(st.st_mode);
  if (lend && ::chmod(host.c_str(), mode | S_IWUSR) != 0) return false;
  const bool done = temporary ? ::setxattr(host.c_str(), kTemporaryName, "1", 1, 0) == 0
                              : (::removexattr(host.c_str(), kTemporaryName) == 0 || errno == ENODATA);
  const int error = errno;
  if (lend) ::chmod(host.c_str(), mode);
  errno = error;
  return done;
}

FILETIME FileTimeFromTimespec(const struct timespec& t) {
  int64_t ticks = static_cast<int64_t>(t.tv_sec) * platform::kFileTimeTicksPerSecond + t.tv_nsec / 100 + kUnixEpochTicks;
  uint64_t value = ticks < 0 ? 0 : static_cast<uint64_t>(ticks);
  return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

struct timespec TimespecFromFileTime(const FILETIME& t) {
  uint64_t value = (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  // Values past year 30828 do not fit; they are clamped rather than wrapped.
  int64_t ticks = static_cast<int64_t>(std::min<uint64_t>(value, INT64_MAX)) - kUnixEpochTicks;
  int64_t seconds = ticks / platform::kFileTimeTicksPerSecond;
  int64_t rest = ticks % platform::kFileTimeTicksPerSecond;
  if (rest < 0) {
    rest += platform::kFileTimeTicksPerSecond;
    --seconds;
  }
  return timespec{static_cast<time_t>(seconds), static_cast<long>(rest * 100)};
}

DWORD CopyToBuffer(std::u16string_view text, LPWSTR buffer, DWORD size) {
  if (!buffer || text.size() + 1 > size) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.data(), text.size() * sizeof(WCHAR));
  buffer[text.size()] = 0;
  return static_cast<DWORD>(text.size());
}

namespace {

// The bytes of the share locks: one for each right held and one for each right denied (read, write, delete).
constexpr off_t kShareLockBase = off_t{1} << 62;
constexpr off_t kHoldsAt = kShareLockBase, kDeniesAt = kShareLockBase + 3;
constexpr off_t kShareLockBytes = 6;

int ShareBitIndex(DWORD bit) { return bit == FILE_SHARE_READ ? 0 : bit == FILE_SHARE_WRITE ? 1 : 2; }

struct flock ShareLockByte(short type, off_t at) {
  struct flock lock{};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = at;
  lock.l_len = 1;
  return lock;
}

// Whether another open file description holds a lock on that byte.
bool LockedByOthers(int fd, off_t at) {
  struct flock probe = ShareLockByte(F_WRLCK, at);
  return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

// Whether another open file description may hold a share lock: one look at all the bytes, so that a file
// nobody else has open costs one call, not one a byte. A failed look says maybe.
bool AnyShareLockByOthers(int fd) {
  struct flock probe = ShareLockByte(F_WRLCK, kShareLockBase);
  probe.l_len = kShareLockBytes;
  return ::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
}

// Takes the bytes from at on, count of them, with one call.
bool TakeSharedLocks(int fd, off_t at, off_t count) {
  struct flock lock = ShareLockByte(F_RDLCK, at);
  lock.l_len = count;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

}  // namespace

bool ShareTable::Claim(int fd, int accessMode, DWORD access, DWORD share, int* lockFd, bool* shown) {
  *lockFd = -1;
  *shown = false;
  DWORD rights = RightsOf(access);
  int holder = fd;
  if ((accessMode & O_ACCMODE) == O_WRONLY) {
    // Shared locks need a descriptor that reads: a second one on the same file, whatever its name is now.
    holder = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
    if (holder < 0) return true;  // nothing to show the others with; this process's table still applies
  }
  // One opener at a time looks and claims, across processes: a flock of the file, held only meanwhile.
  while (::flock(holder, LOCK_EX) != 0 && errno == EINTR) {
  }
  bool allowed = true;
  // An open only to read attributes neither conflicts nor counts; each byte is asked about only when some
  // other opener holds one of them.
  bool othersLock = rights && AnyShareLockByOthers(holder);
  for (DWORD bit : {DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_WRITE}, DWORD{FILE_SHARE_DELETE}}) {
    int index = ShareBitIndex(bit);
    if (!othersLock) break;
    if ((rights & bit) && LockedByOthers(holder, kDeniesAt + index)) allowed = false;  // someone denies it
    if (!(share & bit) && LockedByOthers(holder, kHoldsAt + index)) allowed = false;   // someone uses it
  }
  if (allowed && rights) {
    bool wanted[kShareLockBytes] = {};
    for (DWORD bit : {DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_WRITE}, DWORD{FILE_SHARE_DELETE}}) {
      int index = ShareBitIndex(bit);
      wanted[kHoldsAt - kShareLockBase + index] = (rights & bit) != 0;
      wanted[kDeniesAt - kShareLockBase + index] = (share & bit) == 0;
    }
    // Neighbouring bytes are taken together: the same locks, fewer calls.
    bool taken = true;
    for (off_t at = 0; at < kShareLockBytes;) {
      off_t end = at;
      while (end < kShareLockBytes && wanted[end]) ++end;
      if (end > at) taken = TakeSharedLocks(holder, kShareLockBase + at, end - at) && taken;
      at = end + 1;
    }
    *shown = taken;
  }
  ::flock(holder, LOCK_UN);
  if (!allowed || holder == fd) {
    if (holder != fd) ::close(holder);
    return allowed;
  }
  *lockFd = holder;
  return true;
}

bool ShareTable::DeniedDeleteElsewhere(const std::string& host) {
  int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  bool denied = LockedByOthers(fd, kDeniesAt + ShareBitIndex(FILE_SHARE_DELETE));
  ::close(fd);
  return denied;
}

std::mutex& ShareTable::Mutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

bool ShareTable::DeniedDeleteByOthers(int lockFd) {
  return LockedByOthers(lockFd, kDeniesAt + ShareBitIndex(FILE_SHARE_DELETE));
}

bool ShareTable::Allows(Identity id, DWORD access, DWORD share, const void* besides) {
  DWORD rights = RightsOf(access);
  if (!rights) return true;  // an open only to read attributes neither conflicts nor counts
  for (const auto& entry : OpenEntries()) {
    if (!(entry.id == id) || (besides && entry.owner == besides)) continue;
    if ((rights & ~entry.share) || (entry.rights & ~share)) return false;
  }
  return true;
}

void ShareTable::Add(const void* owner, Identity id, DWORD access, DWORD share) {
  if (DWORD rights = RightsOf(access)) OpenEntries().push_back({owner, id, rights, share});
}

void ShareTable::Remove(const void* owner) {
  std::lock_guard lock(Mutex());
  auto& entries = OpenEntries();
  std::erase_if(entries, [owner](const OpenEntry& e) { return e.owner == owner; });
}

}  // namespace platform

// file_io.cpp - file handles: opening with share modes, reading, writing, the file pointer, size and times.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <limits>
#include <string>

#include "kernel/file_system.h"
#include "kernel/io_object.h"
#include "kernel/kernel_object.h"
#include "win/error.h"

using platform::FileInfo;
using platform::ShareTable;

namespace {

constexpr DWORD kReadRights = GENERIC_READ | GENERIC_EXECUTE | GENERIC_ALL | FILE_READ_DATA;
constexpr DWORD kWriteRights = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA;
constexpr DWORD kWriteAttributeRights = kWriteRights | FILE_WRITE_ATTRIBUTES;

// A file also answers the byte-carrier interface, so it can be a child process's standard stream.
class FileObject : public platform::IoObject {
 public:
  FileObject(int fd, DWORD access, bool directory) : m_fd(fd), m_access(access), m_directory(directory) {}
  ~FileObject() override {
    if (m_shared) ShareTable::Remove(this);
    if (m_lockFd >= 0) ::close(m_lockFd);
    ::close(m_fd);
  }
  FileObject(const FileObject&) = delete;
  FileObject& operator=(const FileObject&) = delete;

  // alone: its locks, seen by the others, share nothing, so that no other opener that uses the file can
  // hold it meanwhile.
  void MarkShared(int lockFd, bool alone) {
    m_shared = true;
    m_lockFd = lockFd;
    m_alone = alone;
  }
  bool Alone() const { return m_alone; }
  // Where the file was opened, and what it is: a rename through the handle starts from them.
  void SetName(std::string host, ShareTable::Identity id) {
    m_host = std::move(host);
    m_id = id;
  }
  const std::string& Host() const { return m_host; }
  ShareTable::Identity Id() const { return m_id; }
  int LockFd() const { return m_lockFd >= 0 ? m_lockFd : m_fd; }
  int Fd() const { return m_fd; }
  bool IsDirectory() const { return m_directory; }
  bool Grants(DWORD rights) const { return (m_access & rights) != 0; }
  bool Read(void* buffer, DWORD size, DWORD* read) override;
  bool Write(const void* buffer, DWORD size, DWORD* written) override;
  int HostDescriptor() const override {
    m_atStart = false;  // a child process may move the pointer it shares
    return m_fd;
  }
  // Whether the pointer is known to be at the start, as after the open, so that asking where it is needs no
  // call; every transfer and move sets it anew.
  bool AtStart() const { return m_atStart.load(std::memory_order_relaxed); }
  void SetAtStart(bool atStart) { m_atStart.store(atStart, std::memory_order_relaxed); }

 private:
  int m_fd;
  DWORD m_access;
  bool m_directory;
  bool m_shared = false;
  int m_lockFd = -1;  // holds the share locks when m_fd cannot
  bool m_alone = false;
  mutable std::atomic<bool> m_atStart{true};
  std::string m_host;
  ShareTable::Identity m_id{};
};

BOOL Refuse(DWORD code) {
  SetLastError(code);
  return FALSE;
}

// The open file a handle names, when it grants the rights asked for (0: any handle on a file). Sets the last
// error otherwise.
std::shared_ptr<FileObject> FileFor(HANDLE handle, DWORD rights) {
  auto file = platform::LookupHandleAs<FileObject>(handle);
  if (!file) return nullptr;
  if (rights && !file->Grants(rights)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return file;
}

// Why an existing file may not be opened this way, or 0.
DWORD RefusalForExisting(const FileInfo& info, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  if (disposition == CREATE_NEW) return ERROR_FILE_EXISTS;
  if (info.directory) {
    bool opensFolder = (flags & FILE_FLAG_BACKUP_SEMANTICS) &&
                       (disposition == OPEN_EXISTING || disposition == OPEN_ALWAYS);
    if (!opensFolder) return ERROR_ACCESS_DENIED;
  }
  bool replaces = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
  if (info.readOnly && !info.directory && ((access & kWriteRights) || replaces)) return ERROR_ACCESS_DENIED;
  if (!ShareTable::Allows(ShareTable::IdentityOf(info), access, share)) return ERROR_SHARING_VIOLATION;
  return 0;
}

int OpenFlags(DWORD access, DWORD disposition, DWORD flags, bool exists, bool directory) {
  int open = O_CLOEXEC;
  if (directory) return open | O_RDONLY | O_DIRECTORY;
  bool reads = access & kReadRights, writes = access & kWriteRights;
  // The creator of a file may read it whatever its mode: a file made here for writing opens to read too, so
  // the share locks sit on its own descriptor (the handle still refuses reads it was not granted).
  if (writes && !exists) reads = true;
  open |= reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
  if (!exists) open |= O_CREAT | O_EXCL;  // an existing file is emptied only once the share modes allow it
  if (flags & FILE_FLAG_WRITE_THROUGH) open |= O_DSYNC;
  return open;
}

// Moves the pointer; the new position must not be negative nor beyond limit.
bool MovePointer(FileObject& file, int64_t distance, DWORD method, int64_t limit, int64_t& position) {
  int64_t base = 0;
  if (method == FILE_CURRENT) {
    base = file.AtStart() ? 0 : ::lseek(file.Fd(), 0, SEEK_CUR);
  } else if (method == FILE_END) {
    struct stat st;
    base = ::fstat(file.Fd(), &st) == 0 ? st.st_size : -1;
  } else if (method != FILE_BEGIN) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (base < 0) {
    platform::SetLastErrorFromErrno(errno);
    return false;
  }
  int64_t target;
  if (__builtin_add_overflow(base, distance, &target)) target = distance < 0 ? -1 : limit + 1;
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return false;
  }
  if (target > limit) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // Asking where the pointer is moves nothing.
  const bool unmoved = method == FILE_CURRENT && distance == 0;
  if (!unmoved && ::lseek(file.Fd(), target, SEEK_SET) < 0) {
    file.SetAtStart(false);
    platform::SetLastErrorFromErrno(errno);
    return false;
  }
  if (!unmoved) file.SetAtStart(target == 0);
  position = target;
  return true;
}

int64_t OffsetOf(const OVERLAPPED* overlapped) {
  return static_cast<int64_t>((static_cast<uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset);
}

// Reads or writes all of count bytes, or up to the end of the file; at the overlapped offset when one is
// given, leaving the pointer after the bytes moved, as a synchronous handle does.
template <typename Transfer>
bool TransferAll(FileObject& file, char* data, DWORD count, LPDWORD done, const OVERLAPPED* overlapped,
                 Transfer transfer) {
  if (done) *done = 0;
  if (file.IsDirectory()) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return false;
  }
  if (!data && count) {
    SetLastError(ERROR_NOACCESS);
    return false;
  }
  file.SetAtStart(false);
  int64_t offset = overlapped ? OffsetOf(overlapped) : -1;
  DWORD moved = 0;
  bool ok = true;
  while (moved < count) {
    ssize_t n = transfer(file.Fd(), data + moved, count - moved, offset < 0 ? -1 : offset + moved);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      platform::SetLastErrorFromErrno(errno);
      ok = false;
      break;
    }
    if (n == 0) break;
    moved += static_cast<DWORD>(n);
  }
  if (offset >= 0) ::lseek(file.Fd(), offset + moved, SEEK_SET);
  if (done) *done = moved;
  return ok;
}

ssize_t ReadAt(int fd, char* data, size_t n, int64_t at) { return at < 0 ? ::read(fd, data, n) : ::pread(fd, data, n, at); }
ssize_t WriteAt(int fd, char* data, size_t n, int64_t at) {
  return at < 0 ? ::write(fd, data, n) : ::pwrite(fd, data, n, at);
}

bool FileObject::Read(void* buffer, DWORD size, DWORD* read) {
  if (!Grants(kReadRights)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return TransferAll(*this, static_cast<char*>(buffer), size, read, nullptr, ReadAt);
}

bool FileObject::Write(const void* buffer, DWORD size, DWORD* written) {
  if (!Grants(kWriteRights)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return TransferAll(*this, const_cast<char*>(static_cast<const char*>(buffer)), size, written, nullptr, WriteAt);
}

// Pipes and the other byte carriers that are not files.
std::shared_ptr<platform::IoObject> StreamFor(HANDLE handle) {
  auto io = std::dynamic_pointer_cast<platform::IoObject>(platform::LookupHandle(handle));
  if (io && std::dynamic_pointer_cast<FileObject>(io)) return nullptr;
  return io;
}

}  // namespace

WINBASEAPI HANDLE WINAPI CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES,
                                     DWORD disposition, DWORD flagsAndAttributes, HANDLE) {
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING ||
      (disposition == TRUNCATE_EXISTING && !(access & kWriteRights))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string host;
  if (!(disposition == CREATE_NEW ? platform::HostPathOfNew(name, host) : platform::HostPathOf(name, host)))
    return INVALID_HANDLE_VALUE;

  std::unique_lock lock(ShareTable::Mutex());
  // Another process may create or remove the file between the look and the open; then look again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    FileInfo info;
    // A new file is made or refused by the open itself: a name taken answers EEXIST.
    bool exists = disposition != CREATE_NEW && platform::InfoOfPath(host, info);
    if (!exists && disposition != CREATE_NEW && errno != ENOENT) {
      platform::SetLastErrorForPath(errno, host);
      return INVALID_HANDLE_VALUE;
    }
    if (exists) {
      if (DWORD refusal = RefusalForExisting(info, access, share, disposition, flagsAndAttributes)) {
        SetLastError(refusal);
        return INVALID_HANDLE_VALUE;
      }
    } else if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
      platform::SetLastErrorForPath(ENOENT, host);
      return INVALID_HANDLE_VALUE;
    }

    bool readOnly = flagsAndAttributes & FILE_ATTRIBUTE_READONLY;
    int flags = OpenFlags(access, disposition, flagsAndAttributes, exists, info.directory);
    int fd = ::open(host.c_str(), flags, readOnly ? 0444 : 0666);
    if (fd < 0 && errno == EACCES && !exists && (access & kWriteRights) && !(access & kReadRights)) {
      flags = (flags & ~O_ACCMODE) | O_WRONLY;
      fd = ::open(host.c_str(), flags, readOnly ? 0444 : 0666);  // a file system that checks the mode
    }
    if (fd < 0 && disposition == CREATE_NEW && errno != EEXIST) {
      // Whatever else refused the open, a name that is there is what CREATE_NEW reports.
      int error = errno;
      if (platform::InfoOfPath(host, info)) errno = EEXIST;
      else errno = error;
    }
    if (fd < 0 && ((exists && errno == ENOENT) || (!exists && errno == EEXIST))) {
      if (disposition == CREATE_NEW) {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
      }
      continue;
    }
    if (fd < 0) {
      platform::SetLastErrorForPath(errno, host);
      return INVALID_HANDLE_VALUE;
    }
    int lockFd = -1;
    bool shown = false;
    if (!ShareTable::Claim(fd, flags & O_ACCMODE, access, share, &lockFd, &shown)) {
      ::close(fd);  // another process holds the file in a way this open may not share
      SetLastError(ERROR_SHARING_VIOLATION);
      return INVALID_HANDLE_VALUE;
    }
    bool replaces = exists && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING);
    if (replaces && ::ftruncate(fd, 0) != 0 &&
        ::truncate(("/proc/self/fd/" + std::to_string(fd)).c_str(), 0) != 0) {  // a descriptor that only reads
      platform::SetLastErrorFromErrno(errno);
      if (lockFd >= 0) ::close(lockFd);
      ::close(fd);
      return INVALID_HANDLE_VALUE;
    }
    // A replaced file takes the attributes given now, as on Windows.
    if (exists && disposition == CREATE_ALWAYS && readOnly) ::fchmod(fd, 0444);
    FileInfo opened;
    if (!platform::InfoOfDescriptor(fd, opened)) {
      platform::SetLastErrorFromErrno(errno);
      if (lockFd >= 0) ::close(lockFd);
      ::close(fd);
      return INVALID_HANDLE_VALUE;
    }
    auto file = std::make_shared<FileObject>(fd, access, opened.directory);
    ShareTable::Add(file.get(), ShareTable::IdentityOf(opened), access, share);
    file->MarkShared(lockFd, shown && !(share & (FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)));
    file->SetName(std::move(host), ShareTable::IdentityOf(opened));
    lock.unlock();
    bool reported = exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
    HANDLE handle = platform::RegisterHandle(std::move(file));
    SetLastError(reported ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
  }
  SetLastError(ERROR_SHARING_VIOLATION);  // the file kept changing under us
  return INVALID_HANDLE_VALUE;
}

WINBASEAPI BOOL WINAPI ReadFile(HANDLE handle, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped) {
  if (auto stream = StreamFor(handle)) {
    DWORD ignored = 0;
    return stream->Read(buffer, toRead, read ? read : &ignored) ? TRUE : FALSE;
  }
  auto file = FileFor(handle, kReadRights);
  if (!file) {
    if (read) *read = 0;
    return FALSE;
  }
  return TransferAll(*file, static_cast<char*>(buffer), toRead, read, overlapped, ReadAt);
}

WINBASEAPI BOOL WINAPI WriteFile(HANDLE handle, LPCVOID buffer, DWORD toWrite, LPDWORD written,
                                 LPOVERLAPPED overlapped) {
  if (auto stream = StreamFor(handle)) {
    DWORD ignored = 0;
    return stream->Write(buffer, toWrite, written ? written : &ignored) ? TRUE : FALSE;
  }
  auto file = FileFor(handle, kWriteRights);
  if (!file) {
    if (written) *written = 0;
    return FALSE;
  }
  return TransferAll(*file, const_cast<char*>(static_cast<const char*>(buffer)), toWrite, written, overlapped,
                     WriteAt);
}

WINBASEAPI DWORD WINAPI SetFilePointer(HANDLE handle, LONG distance, PLONG distanceHigh, DWORD method) {
  auto file = FileFor(handle, 0);
  if (!file) return INVALID_SET_FILE_POINTER;
  // Without a high part the distance is a signed 32-bit value and the result must fit in 32 bits.
  int64_t move = distanceHigh ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh))
                                                      << 32) | static_cast<uint32_t>(distance))
                              : distance;
  int64_t limit = distanceHigh ? std::numeric_limits<int64_t>::max() : int64_t(0xFFFFFFFF);
  int64_t position;
  if (!MovePointer(*file, move, method, limit, position)) return INVALID_SET_FILE_POINTER;
  if (distanceHigh) *distanceHigh = static_cast<LONG>(position >> 32);
  SetLastError(ERROR_SUCCESS);  // callers tell a position of 0xFFFFFFFF from a failure by this
  return static_cast<DWORD>(position);
}

WINBASEAPI BOOL WINAPI SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, PLARGE_INTEGER newPosition,
                                        DWORD method) {
  auto file = FileFor(handle, 0);
  int64_t position;
  if (!file || !MovePointer(*file, distance.QuadPart, method, std::numeric_limits<int64_t>::max(), position))
    return FALSE;
  if (newPosition) newPosition->QuadPart = position;
  return TRUE;
}

WINBASEAPI BOOL WINAPI GetFileSizeEx(HANDLE handle, PLARGE_INTEGER size) {
  auto file = FileFor(handle, 0);
  if (!file) return FALSE;
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  FileInfo info;
  if (!platform::InfoOfDescriptor(file->Fd(), info)) {
    platform::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  size->QuadPart = static_cast<LONGLONG>(info.size);
  return TRUE;
}

WINBASEAPI DWORD WINAPI GetFileSize(HANDLE handle, LPDWORD sizeHigh) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle, &size)) return INVALID_FILE_SIZE;
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size.QuadPart >> 32);
  SetLastError(ERROR_SUCCESS);  // as with SetFilePointer, a low part of 0xFFFFFFFF is not a failure
  return static_cast<DWORD>(size.QuadPart);
}

WINBASEAPI BOOL WINAPI SetEndOfFile(HANDLE handle) {
  auto file = FileFor(handle, kWriteRights);
  if (!file) return FALSE;
  off_t position = ::lseek(file->Fd(), 0, SEEK_CUR);
  if (position < 0 || ::ftruncate(file->Fd(), position) != 0) {
    platform::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

WINBASEAPI BOOL WINAPI FlushFileBuffers(HANDLE handle) {
  auto file = FileFor(handle, kWriteRights);
  if (!file) return FALSE;
  if (::fsync(file->Fd()) != 0) {
    platform::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

WINBASEAPI BOOL WINAPI GetFileTime(HANDLE handle, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite) {
  auto file = FileFor(handle, 0);
  if (!file) return FALSE;
  FileInfo info;
  if (!platform::InfoOfDescriptor(file->Fd(), info)) {
    platform::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  if (creation) *creation = info.creation;
  if (lastAccess) *lastAccess = info.lastAccess;
  if (lastWrite) *lastWrite = info.lastWrite;
  return TRUE;
}

WINBASEAPI BOOL WINAPI GetFileInformationByHandle(HANDLE handle, LPBY_HANDLE_FILE_INFORMATION out) {
  if (!out) return Refuse(ERROR_INVALID_PARAMETER);
  auto file = FileFor(handle, 0);
  if (!file) return FALSE;
  struct stat st;
  FileInfo info;
  if (::fstat(file->Fd(), &st) != 0 || !platform::InfoOfDescriptor(file->Fd(), info)) {
    platform::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  *out = {};
  out->dwFileAttributes = platform::AttributesOf(info, platform::LastNameOf(file->Host()));
  out->ftCreationTime = info.creation;
  out->ftLastAccessTime = info.lastAccess;
  out->ftLastWriteTime = info.lastWrite;
  // The device folded into 32 bits: two mounted file systems differ in it in practice.
  const uint64_t device = static_cast<uint64_t>(st.st_dev);
  out->dwVolumeSerialNumber = static_cast<DWORD>(device ^ (device >> 32));
  out->nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
  out->nFileSizeLow = static_cast<DWORD>(info.size);
  out->nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
  const uint64_t index = static_cast<uint64_t>(st.st_ino);
  out->nFileIndexHigh = static_cast<DWORD>(index >> 32);
  out->nFileIndexLow = static_cast<DWORD>(index);
  return TRUE;
}

WINBASEAPI BOOL WINAPI SetFileTime(HANDLE handle, const FILETIME*, const FILETIME* lastAccess,
                                   const FILETIME* lastWrite) {
  auto file = FileFor(handle, kWriteAttributeRights);
  if (!file) return FALSE;
  // A null time, or 0, leaves that time alone; so does all ones, which on Windows stops later updates.
  auto toTimespec = [](const FILETIME* t) {
    bool keep = !t || (t->dwLowDateTime == 0 && t->dwHighDateTime == 0) ||
                (t->dwLowDateTime == 0xFFFFFFFF && t->dwHighDateTime == 0xFFFFFFFF);
    return keep ? timespec{0, UTIME_OMIT} : platform::TimespecFromFileTime(*t);
  };
  const timespec times[2] = {toTimespec(lastAccess), toTimespec(lastWrite)};
  if (::futimens(file->Fd(), times) != 0) {
    platform::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

WINBASEAPI BOOL WINAPI SetFileInformationByHandle(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS infoClass, LPVOID info,
                                                  DWORD size) {
  if (infoClass != FileRenameInfo) return Refuse(ERROR_INVALID_PARAMETER);
  const auto* rename = static_cast<const FILE_RENAME_INFO*>(info);
  constexpr size_t kNameAt = offsetof(FILE_RENAME_INFO, FileName);
  if (!rename || size < kNameAt || rename->FileNameLength % sizeof(WCHAR) != 0 ||
      rename->FileNameLength > size - kNameAt || rename->FileNameLength == 0)
    return Refuse(ERROR_INVALID_PARAMETER);
  if (rename->RootDirectory) return Refuse(ERROR_NOT_SUPPORTED);  // names relative to a folder handle
  auto file = FileFor(handle, DELETE | GENERIC_ALL);
  if (!file) return FALSE;
  std::u16string name(reinterpret_cast<const char16_t*>(rename->FileName), rename->FileNameLength / sizeof(WCHAR));
  platform::ParsedPath targetPath;
  std::string targetFolder;
  if (!platform::ParsePath(name, targetPath)) return FALSE;
  if (targetPath.names.empty()) {
    std::string root;
    return platform::ResolveParsed(targetPath, 0, root) ? Refuse(ERROR_ACCESS_DENIED) : FALSE;
  }
  const std::string& sourceHost = file->Host();
  // A file written beside its target and renamed over it: the folder it was opened in is there, which the
  // check below that it is still at its name shows again.
  const size_t slash = sourceHost.rfind('/');
  const std::string_view sourceFolder =
      slash == std::string::npos ? std::string_view() : std::string_view(sourceHost).substr(0, slash ? slash : 1);
  if (!platform::ResolveFolderOf(targetPath, sourceFolder, targetFolder)) return FALSE;

  std::lock_guard lock(ShareTable::Mutex());
  // The name the file was opened under must still be this file, or the rename would take another one.
  FileInfo source;
  if (!platform::InfoOfPath(sourceHost, source) || !(ShareTable::IdentityOf(source) == file->Id()))
    return Refuse(ERROR_FILE_NOT_FOUND);
  // A handle that shares nothing keeps every other opener out: none can deny the rename.
  if (!ShareTable::AllowsDelete(file->Id(), file.get()) ||
      (!file->Alone() && ShareTable::DeniedDeleteByOthers(file->LockFd())))
    return Refuse(ERROR_SHARING_VIOLATION);
  std::string renamedHost;
  DWORD renamed = platform::RenameToName(sourceHost, source, targetFolder, targetPath.names.back(),
                                         rename->ReplaceIfExists, renamedHost);
  if (renamed == platform::kRenameHostFailed) {
    if (errno == EXDEV) return Refuse(ERROR_NOT_SAME_DEVICE);
    platform::SetLastErrorForPath(errno, renamedHost);
    return FALSE;
  }
  if (renamed != ERROR_SUCCESS) return Refuse(renamed);
  file->SetName(renamedHost, file->Id());
  return TRUE;
}

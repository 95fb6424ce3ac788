// error.cpp - the per-thread last error and the translation of errno.
#include "win/error.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "win/text.h"

namespace {
// Set by nearly every call: reached without a look-up of the module's thread storage (the module is loaded
// with the program, as the window cache's is).
__attribute__((tls_model("initial-exec"))) constinit thread_local DWORD t_lastError = 0;

struct MessageText {
  DWORD code;
  const char16_t* text;
};
// The only texts FormatMessageW knows; a code without an entry makes it fail with 317. Entries
// carry no line end, since it is added there, and must not be empty, since an empty message means
// "not found".
const MessageText kMessages[] = {
    {ERROR_SUCCESS, u"The operation completed successfully."},
    {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, u"The system cannot find the path specified."},
    {ERROR_ACCESS_DENIED, u"Access is denied."},
    {ERROR_INVALID_HANDLE, u"The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, u"Not enough memory resources are available to process this command."},
    {ERROR_INVALID_DRIVE, u"The system cannot find the drive specified."},
    {ERROR_NO_MORE_FILES, u"There are no more files."},
    {ERROR_SHARING_VIOLATION, u"The process cannot access the file because it is being used by another process."},
    {ERROR_FILE_EXISTS, u"The file exists."},
    {ERROR_INVALID_PARAMETER, u"The parameter is incorrect."},
    {ERROR_DISK_FULL, u"There is not enough space on the disk."},
    {ERROR_INSUFFICIENT_BUFFER, u"The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, u"The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_MOD_NOT_FOUND, u"The specified module could not be found."},
    {ERROR_PROC_NOT_FOUND, u"The specified procedure could not be found."},
    {ERROR_DIR_NOT_EMPTY, u"The directory is not empty."},
    {ERROR_ALREADY_EXISTS, u"Cannot create a file when that file already exists."},
    {ERROR_FILENAME_EXCED_RANGE, u"The filename or extension is too long."},
    {ERROR_NO_MORE_ITEMS, u"No more data is available."},
    {ERROR_DIRECTORY, u"The directory name is invalid."},
    {ERROR_BADDB, u"The configuration registry database is corrupt."},
    {ERROR_REGISTRY_CORRUPT, u"The registry is corrupted."},
    {ERROR_TIMEOUT, u"This operation returned because the timeout period expired."},
    {ERROR_CANCELLED, u"The operation was canceled by the user."},
};
}  // namespace

// Reads the calling thread's own value; a call that succeeds need not have reset it, so it tells
// something only after a failure or where a function sets it on success too.
WINBASEAPI DWORD WINAPI GetLastError() { return t_lastError; }
WINBASEAPI void WINAPI SetLastError(DWORD code) { t_lastError = code; }

// Source, language and insert arguments are ignored: only system messages by number are served.
// The result counts UTF-16 units without the terminator, and 0 means failure with the last error
// set.
WINBASEAPI DWORD WINAPI FormatMessageW(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPWSTR buffer, DWORD size,
                                       va_list*) {
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string message;
  for (const auto& m : kMessages)
    if (m.code == messageId) message = m.text;
  if (message.empty()) {
    SetLastError(317);  // ERROR_MR_MID_NOT_FOUND
    return 0;
  }
  // The line end is part of the result: "Access is denied." has 17 units, so 19 are returned and
  // the buffer must hold 20.
  message += u"\r\n";
  // In this mode buffer is really the address of a pointer, which receives a new block, and size
  // is not looked at. The caller owns the block, and whatever releases it must match malloc.
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    auto* block = static_cast<WCHAR*>(std::malloc((message.size() + 1) * sizeof(WCHAR)));
    if (!block) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    std::memcpy(block, message.c_str(), (message.size() + 1) * sizeof(WCHAR));
    *reinterpret_cast<WCHAR**>(buffer) = block;
    return static_cast<DWORD>(message.size());
  }
  // Too small a buffer is refused whole, never filled with a cut message.
  if (message.size() + 1 > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, message.c_str(), (message.size() + 1) * sizeof(WCHAR));
  return static_cast<DWORD>(message.size());
}

namespace platform {

// Several errno values share one Windows code, so the translation cannot be reversed.
DWORD ErrorFromErrno(int err) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    // CreateFileW does not rely on this for CREATE_NEW; it reports ERROR_FILE_EXISTS itself.
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBUSY: return ERROR_BUSY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EIO: return ERROR_GEN_FAILURE;
    case ELOOP: return 1921;  // ERROR_CANT_RESOLVE_FILENAME
    case ETIMEDOUT: return ERROR_TIMEOUT;
    // An unlisted value still becomes a failure, the same one as EIO, and never ERROR_SUCCESS.
    default: return ERROR_GEN_FAILURE;
  }
}

// Pass errno on at once, before a clean-up call such as close can change it.
DWORD SetLastErrorFromErrno(int err) {
  DWORD code = ErrorFromErrno(err);
  SetLastError(code);
  return code;
}

}  // namespace platform

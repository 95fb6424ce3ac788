// file_attributes.cpp - reading and changing the attributes of files and folders by name.
#include <cerrno>

#include "kernel/file_system.h"
#include "win/error.h"

namespace {

// Answers attribute queries and changes for a path by turning the name into a host path and
// reading that file's information. This helper is the shared first step: it fills host and info,
// or fails and leaves the last error to its callers. The temporary mark is not part of that
// information, so it is read and written separately through the host path.
bool InfoByName(LPCWSTR name, std::string& host, platform::FileInfo& info) {
  if (!platform::HostPathOf(name, host)) return false;
  if (!platform::InfoOfPath(host, info)) {
    platform::SetLastErrorForPath(errno, host);
    return false;
  }
  return true;
}

DWORD WithTemporary(DWORD attributes, const std::string& host) {
  return platform::MarkedTemporary(host) ? attributes | FILE_ATTRIBUTE_TEMPORARY : attributes;
}

}  // namespace

// When the name itself leads to no file, the host program behind it, if there is one, answers
// instead, without a look at the temporary mark. GetFileAttributesExW has no such second try.
WINBASEAPI DWORD WINAPI GetFileAttributesW(LPCWSTR name) {
  std::string host;
  platform::FileInfo info;
  if (!InfoByName(name, host, info)) {
    const std::string program = platform::HostProgramBehind(name);
    if (program.empty() || !platform::InfoOfPath(program, info)) return INVALID_FILE_ATTRIBUTES;
    return platform::AttributesOf(info, platform::LastNameOf(program));
  }
  return WithTemporary(platform::AttributesOf(info, platform::LastNameOf(host)), host);
}

WINBASEAPI BOOL WINAPI GetFileAttributesExW(LPCWSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID information) {
  if (level != GetFileExInfoStandard || !information) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string host;
  platform::FileInfo info;
  if (!InfoByName(name, host, info)) return FALSE;
  auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(information);
  data->dwFileAttributes = WithTemporary(platform::AttributesOf(info, platform::LastNameOf(host)), host);
  data->ftCreationTime = info.creation;
  data->ftLastAccessTime = info.lastAccess;
  data->ftLastWriteTime = info.lastWrite;
  // The 64-bit size is split in two: 5 GiB, 0x140000000, gives high 1 and low 0x40000000.
  data->nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(info.size);
  return TRUE;
}

// Acts on the read-only and temporary bits alone and ignores the others. A bit left out is
// cleared, so 0 removes both.
WINBASEAPI BOOL WINAPI SetFileAttributesW(LPCWSTR name, DWORD attributes) {
  std::string host;
  platform::FileInfo info;
  if (!InfoByName(name, host, info)) return FALSE;
  bool readOnly = attributes & FILE_ATTRIBUTE_READONLY;
  bool temporary = attributes & FILE_ATTRIBUTE_TEMPORARY;
  // The mark changes while the file may still be written: before it becomes read-only, after it stops being so.
  auto setReadOnly = [&] {
    return info.directory ? platform::SetFolderReadOnly(host, readOnly) : platform::SetReadOnly(host, readOnly);
  };
  // The second step runs only if the first succeeded, and a first step already done is not undone.
  bool done = readOnly ? platform::SetTemporary(host, temporary) && setReadOnly()
                       : setReadOnly() && platform::SetTemporary(host, temporary);
  if (!done) {
    platform::SetLastErrorForPath(errno, host);
    return FALSE;
  }
  return TRUE;
}

// file_attributes.cpp - reading and changing the attributes of files and folders by name.
#include <cerrno>

#include "kernel/file_system.h"
#include "win/error.h"

namespace {

bool InfoByName(LPCWSTR name, std::string& host, platform::FileInfo& info) {
  if (!platform::HostPathOf(name, host)) return false;
  if (!platform::InfoOfPath(host, info)) {
    platform::SetLastErrorForPath(errno, host);
    return false;
  }
  return true;
}

}  // namespace

WINBASEAPI DWORD WINAPI GetFileAttributesW(LPCWSTR name) {
  std::string host;
  platform::FileInfo info;
  if (!InfoByName(name, host, info)) return INVALID_FILE_ATTRIBUTES;
  return platform::AttributesOf(info, platform::LastNameOf(host));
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
  data->dwFileAttributes = platform::AttributesOf(info, platform::LastNameOf(host));
  data->ftCreationTime = info.creation;
  data->ftLastAccessTime = info.lastAccess;
  data->ftLastWriteTime = info.lastWrite;
  data->nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(info.size);
  return TRUE;
}

WINBASEAPI BOOL WINAPI SetFileAttributesW(LPCWSTR name, DWORD attributes) {
  std::string host;
  platform::FileInfo info;
  if (!InfoByName(name, host, info)) return FALSE;
  bool readOnly = attributes & FILE_ATTRIBUTE_READONLY;
  if (!(info.directory ? platform::SetFolderReadOnly(host, readOnly) : platform::SetReadOnly(host, readOnly))) {
    platform::SetLastErrorForPath(errno, host);
    return FALSE;
  }
  return TRUE;
}

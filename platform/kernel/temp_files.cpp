// temp_files.cpp - the temporary folder and unique temporary file names.
#include <algorithm>
#include <cstdlib>
#include <random>

#include "kernel/file_system.h"
#include "win/error.h"
#include "win/paths.h"
#include "win/sync.h"
#include "win/text.h"

namespace {

constexpr UINT kUniqueMask = 0xFFFF;
constexpr size_t kPrefixLength = 3;
// Room the name needs after the folder: three prefix characters, four digits, ".tmp" and the terminator.
constexpr size_t kNameRoom = 14;

std::u16string TempName(const std::u16string& folder, std::u16string_view prefix, UINT unique) {
  return folder + std::u16string(prefix) + text::Format(u"%X", unique) + u".tmp";
}

}  // namespace

WINBASEAPI DWORD WINAPI GetTempPathW(DWORD size, LPWSTR buffer) {
  const char* folder = std::getenv("TMPDIR");
  std::string host = platform::WithoutTrailingSlash(folder && *folder == '/' ? folder : "/tmp");
  std::u16string path = platform::FromHostPath(host);
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);  // no drive holds the host's temporary folder
    return 0;
  }
  if (path.back() != u'\\') path += u'\\';
  return platform::CopyToBuffer(path, buffer, size);
}

WINBASEAPI UINT WINAPI GetTempFileNameW(LPCWSTR folder, LPCWSTR prefix, UINT unique, LPWSTR tempName) {
  if (!folder || !tempName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string base(folder);
  if (!base.empty() && base.back() != u'\\' && base.back() != u'/') base += u'\\';
  if (base.size() > MAX_PATH - kNameRoom) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }
  std::u16string_view start = text::View(prefix);
  start = start.substr(0, std::min(start.size(), kPrefixLength));
  unique &= kUniqueMask;
  if (unique) {
    // The caller picked the number: nothing is created or checked.
    platform::CopyToBuffer(TempName(base, start, unique), tempName, MAX_PATH);
    return unique;
  }
  // Begin at a random number so that processes sharing the folder seldom collide.
  UINT first = std::random_device{}() % kUniqueMask;
  for (UINT i = 0; i < kUniqueMask; ++i) {
    UINT number = (first + i) % kUniqueMask + 1;
    std::u16string name = TempName(base, start, number);
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      platform::CopyToBuffer(name, tempName, MAX_PATH);
      SetLastError(ERROR_SUCCESS);
      return number;
    }
    DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_SHARING_VIOLATION) continue;
    SetLastError(error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND ? ERROR_DIRECTORY : error);
    return 0;
  }
  SetLastError(ERROR_FILE_EXISTS);  // every number is taken
  return 0;
}

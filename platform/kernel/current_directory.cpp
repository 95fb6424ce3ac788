// current_directory.cpp - the process's current directory and full path names.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>

#include "kernel/file_system.h"
#include "win/error.h"
#include "win/paths.h"

namespace {

// One current directory for the whole process, as on Windows; the host's own stays where it is.
struct CurrentState {
  std::mutex mutex;
  // Empty until first asked for or set; guarded by the mutex.
  std::u16string path;
};

// Allocated once and never freed, so it outlives static destructors that may still ask for the
// directory.
CurrentState& Current() {
  static auto* state = new CurrentState;
  return *state;
}

// Never returns an empty string, which CurrentDirectory would take for "not set yet".
std::u16string InitialDirectory() {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer)) {
    std::u16string path = platform::FromHostPath(buffer);
    if (!path.empty()) return path;
  }
  return u"C:\\";
}

}  // namespace

namespace platform {

std::u16string CurrentDirectory() {
  auto& state = Current();
  std::lock_guard lock(state.mutex);
  if (state.path.empty()) state.path = InitialDirectory();
  return state.path;
}

}  // namespace platform

WINBASEAPI DWORD WINAPI GetCurrentDirectoryW(DWORD size, LPWSTR buffer) {
  return platform::CopyToBuffer(platform::CurrentDirectory(), buffer, size);
}

// Every check comes before the lock, so a failure keeps the old directory. The mutex is not
// recursive: nothing run under it may call CurrentDirectory.
WINBASEAPI BOOL WINAPI SetCurrentDirectoryW(LPCWSTR path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  platform::ParsedPath parsed;
  std::string host;
  if (!platform::ParsePath(path, parsed) || !platform::ResolveParsed(parsed, parsed.names.size(), host))
    return FALSE;
  platform::FileInfo info;
  if (!platform::InfoOfPath(host, info)) {
    platform::SetLastErrorForPath(errno, host);
    return FALSE;
  }
  if (!info.directory) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  parsed.trailingSeparator = false;
  auto& state = Current();
  std::lock_guard lock(state.mutex);
  state.path = parsed.Text();
  return TRUE;
}

WINBASEAPI DWORD WINAPI GetFullPathNameW(LPCWSTR name, DWORD size, LPWSTR buffer, LPWSTR* filePart) {
  if (filePart) *filePart = nullptr;
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string full;
  if (!platform::FullPath(name, full)) return 0;
  DWORD result = platform::CopyToBuffer(full, buffer, size);
  // A result equal to the length means the path was copied; otherwise filePart stays null, as it
  // does for a path ending in a backslash. In C:\Work\a.txt the last backslash is at 7, so it
  // points to buffer + 8.
  if (result == full.size() && filePart && full.back() != u'\\') *filePart = buffer + full.rfind(u'\\') + 1;
  return result;
}

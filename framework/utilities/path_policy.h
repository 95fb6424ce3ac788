// path_policy.h - the one rule for paths that are acted on (opened, listed, copied, deleted, handed to a
// provider): they are never cut. A path of MAX_PATH characters or more is acted on through the "\\?\"
// form that lifts the platform's limit; where a fixed buffer must hold a path whole and cannot, the path is
// refused with a text that names it. Buffer sizes bound what is shown, never what is acted on.
#pragma once

#include <windows.h>
#include <win/text.h>

#include <string>
#include <string_view>

namespace qxlib {

inline constexpr std::u16string_view kLongPathPrefix = u"\\\\?\\";

// Whether a name on the path ends in "." or " ": the platform drops that ending from a path in the short form,
// which then names the sibling without it. Find patterns ("*.") keep their meaning and are left alone.
inline bool HasNameTheShortFormTrims(std::u16string_view path) {
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find_first_of(u"\\/", start);
    if (end == std::u16string_view::npos) end = path.size();
    const std::u16string_view name = path.substr(start, end - start);
    if (!name.empty() && name != u"." && name != u".." && (name.back() == u'.' || name.back() == u' ') &&
        name.find_first_of(u"*?") == std::u16string_view::npos)
      return true;
    start = end + 1;
  }
  return false;
}

// The process's current directory, whatever its length; empty when it cannot be read.
inline std::u16string CurrentDirectoryPath() {
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return {};
  std::u16string current(needed, u'\0');
  const DWORD written = GetCurrentDirectoryW(needed, current.data());
  if (written == 0 || written >= needed) return {};
  current.resize(written);
  return current;
}

// The form of a path that the platform acts on as it is, whatever its length and names. Paths shorter than
// MAX_PATH whose names all survive the short form, and those that already carry the prefix, come back as
// given; any other is made full and gets "\\?\" (a network path "\\?\UNC\"), which the platform takes
// verbatim.
inline std::u16string ActingPath(std::u16string_view path) {
  if (path.substr(0, kLongPathPrefix.size()) == kLongPathPrefix) return std::u16string(path);
  const bool trims = HasNameTheShortFormTrims(path);
  if (path.size() < MAX_PATH && !trims) return std::u16string(path);
  std::u16string full(path);
  const bool absolute = (full.size() > 2 && full[1] == u':' && full[2] == u'\\') ||
                        (full.size() > 1 && full[0] == u'\\' && full[1] == u'\\');
  if (!absolute && trims) {
    // Made full by hand: the platform's own full path would drop the very ending that must stay.
    const std::u16string current = CurrentDirectoryPath();
    if (current.empty()) return full;
    if (!full.empty() && full[0] == u'\\') full = current.substr(0, 2) + full;
    else full = current + (current.back() == u'\\' ? u"" : u"\\") + full;
  } else if (!absolute) {
    const DWORD needed = GetFullPathNameW(full.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return full;
    std::u16string made(needed, u'\0');
    const DWORD written = GetFullPathNameW(full.c_str(), needed, made.data(), nullptr);
    if (written == 0 || written >= needed) return full;
    made.resize(written);
    full = std::move(made);
  }
  if (full.size() > 1 && full[0] == u'\\' && full[1] == u'\\') return u"\\\\?\\UNC\\" + full.substr(2);
  return std::u16string(kLongPathPrefix) + full;
}

// Copies a path whole, with its terminator, into a buffer of `capacity` characters. False, and the buffer
// left empty, when it does not fit: a cut path would name another file.
inline bool CopyWholePath(std::u16string_view path, WCHAR* buffer, size_t capacity) {
  if (!buffer || capacity == 0) return false;
  buffer[0] = 0;
  if (path.size() >= capacity) return false;
  path.copy(buffer, path.size());
  buffer[path.size()] = 0;
  return true;
}

// The refusal of a path that a fixed buffer cannot hold; the path is named whole.
inline std::u16string PathTooLongText(std::u16string_view path) {
  return u"The path is too long to be used here: " + std::u16string(path);
}

// What names one file or folder whatever path reaches it, links followed: two paths to one file give the same
// identity, so a guard that must keep a file compares this, never the paths' text.
struct FileIdentity {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  bool operator==(const FileIdentity&) const = default;
};

// False when nothing is there to be known (or it cannot be opened to be asked).
inline bool IdentityOfPath(std::u16string_view path, FileIdentity& identity) {
  HANDLE file = CreateFileW(ActingPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION facts = {};
  const bool known = GetFileInformationByHandle(file, &facts) != 0;
  CloseHandle(file);
  if (known) identity = {facts.dwVolumeSerialNumber, facts.nFileIndexHigh, facts.nFileIndexLow};
  return known;
}


}  // namespace qxlib

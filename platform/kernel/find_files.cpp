// find_files.cpp - listing a folder through a pattern, as FindFirstFileW and FindNextFileW do.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "kernel/file_system.h"
#include "kernel/kernel_object.h"
#include "win/error.h"
#include "win/text.h"

namespace {

// The entries found when the search began, in the order they are handed out.
class FindObject : public platform::KernelObject {
 public:
  explicit FindObject(std::vector<WIN32_FIND_DATAW> entries) : m_entries(std::move(entries)) {}
  bool Next(WIN32_FIND_DATAW& data) {
    if (m_next >= m_entries.size()) return false;
    data = m_entries[m_next++];
    return true;
  }

 private:
  std::vector<WIN32_FIND_DATAW> m_entries;
  size_t m_next = 0;
};

// Matches a name against a pattern the way Windows does, both already in upper case. "*" is any run of
// characters; "*" before a dot stops short of the name's last dot; "?" is one character but none at a dot
// or the end; a dot before a wildcard or at the end also matches the end of a name without one.
class PatternMatcher {
 public:
  PatternMatcher(std::u16string_view pattern, std::u16string_view name)
      : m_pattern(pattern == u"*.*" ? u"*" : pattern),
        m_name(name),
        m_lastDot(name.rfind(u'.')),
        m_memo((m_pattern.size() + 1) * (name.size() + 1), kUnknown) {}

  bool Matches() { return Match(0, 0); }

 private:
  static constexpr char kUnknown = 2;

  bool Match(size_t p, size_t n) {
    char& memo = m_memo[p * (m_name.size() + 1) + n];
    if (memo == kUnknown) memo = Compute(p, n) ? 1 : 0;
    return memo == 1;
  }

  bool Compute(size_t p, size_t n) {
    if (p == m_pattern.size()) return n == m_name.size();
    char16_t c = m_pattern[p];
    char16_t next = p + 1 < m_pattern.size() ? m_pattern[p + 1] : u'\0';
    bool atEnd = n == m_name.size();
    if (c == u'*') {
      bool beforeDot = next == u'.';
      for (size_t k = n;; ++k) {
        if (Match(p + 1, k)) return true;
        if (k == m_name.size() || (beforeDot && k == m_lastDot)) return false;
      }
    }
    if (c == u'?') return !atEnd && m_name[n] != u'.' ? Match(p + 1, n + 1) : Match(p + 1, n);
    if (c == u'.' && (next == u'\0' || next == u'*' || next == u'?')) {
      if (atEnd) return Match(p + 1, n);
      return m_name[n] == u'.' && Match(p + 1, n + 1);
    }
    return !atEnd && m_name[n] == c && Match(p + 1, n + 1);
  }

  std::u16string m_pattern;
  std::u16string_view m_name;
  size_t m_lastDot;
  std::vector<char> m_memo;
};

bool FillEntry(const std::string& folder, const std::string& hostName, WIN32_FIND_DATAW& data) {
  platform::FileInfo info;
  const std::string full = folder == "/" ? "/" + hostName : folder + "/" + hostName;
  if (!platform::InfoOfPath(full, info)) {
    // A link whose target is gone is still a name in the folder, as Windows lists it.
    struct stat own;
    if (::lstat(full.c_str(), &own) != 0 || !S_ISLNK(own.st_mode)) return false;
    info = platform::FileInfo{};
    info.symbolicLink = true;
  }
  std::u16string name = text::FromUtf8(hostName);
  if (name.size() >= MAX_PATH) return false;
  data = WIN32_FIND_DATAW{};
  data.dwFileAttributes = platform::AttributesOf(info, hostName);
  data.ftCreationTime = info.creation;
  data.ftLastAccessTime = info.lastAccess;
  data.ftLastWriteTime = info.lastWrite;
  data.nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
  data.nFileSizeLow = static_cast<DWORD>(info.size);
  std::copy(name.begin(), name.end(), data.cFileName);
  return true;
}

// "." and ".." first, then the names in upper-case order, as NTFS lists them.
bool ListedBefore(const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
  std::u16string_view x(a.cFileName), y(b.cFileName);
  bool xDots = x == u"." || x == u"..", yDots = y == u"." || y == u"..";
  if (xDots != yDots) return xDots;
  return text::CompareNoCase(x, y) < 0;
}

// The folder's listing opened, or null with the last error set as Windows reports a folder it cannot list. A
// folder that may be read but not entered is one: none of its names could be looked at or opened.
DIR* OpenListing(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir && ::faccessat(::dirfd(dir), ".", X_OK, AT_EACCESS) != 0) {
    const int err = errno;
    ::closedir(dir);
    dir = nullptr;
    errno = err;
  }
  if (!dir) {
    if (errno == ENOENT || errno == ENOTDIR)
      SetLastError(ERROR_PATH_NOT_FOUND);
    else
      platform::SetLastErrorFromErrno(errno);
  }
  return dir;
}

}  // namespace

WINBASEAPI HANDLE WINAPI FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  platform::ParsedPath parsed;
  if (!platform::ParsePath(pattern, parsed, platform::LastName::Keep)) return INVALID_HANDLE_VALUE;
  if (parsed.names.empty() || parsed.trailingSeparator) {
    SetLastError(ERROR_FILE_NOT_FOUND);  // a folder with nothing to look for
    return INVALID_HANDLE_VALUE;
  }
  std::u16string wanted = text::ToUpper(parsed.names.back());
  std::string folder;
  if (!platform::IsValidName(wanted, true) || !platform::ResolveParsed(parsed, parsed.names.size() - 1, folder))
    return INVALID_HANDLE_VALUE;
  // A plain name spelled as on disk is looked at alone, so that asking for one file costs the same in a
  // folder of any size; other names are matched against every entry.
  const std::u16string& last = parsed.names.back();
  if (last.find_first_of(u"*?") == std::u16string::npos && last.back() != u'.' && last.back() != u' ') {
    WIN32_FIND_DATAW found;
    if (FillEntry(folder, text::ToUtf8(last), found)) {
      auto find = std::make_shared<FindObject>(std::vector<WIN32_FIND_DATAW>{found});
      find->Next(*data);
      return platform::RegisterHandle(std::move(find));
    }
  }
  DIR* dir = OpenListing(folder);
  if (!dir) return INVALID_HANDLE_VALUE;
  bool atRoot = parsed.names.size() == 1;  // the root of a drive has no "." and ".."
  std::vector<WIN32_FIND_DATAW> entries;
  while (dirent* entry = ::readdir(dir)) {
    std::string hostName = entry->d_name;
    if (atRoot && (hostName == "." || hostName == "..")) continue;
    const std::u16string listed = text::FromUtf8(platform::ListedNameOf(folder, hostName, entry->d_type));
    if (!PatternMatcher(wanted, text::ToUpper(listed)).Matches()) continue;
    WIN32_FIND_DATAW found;
    if (!FillEntry(folder, hostName, found) || listed.size() >= MAX_PATH) continue;
    std::fill(std::begin(found.cFileName), std::end(found.cFileName), u'\0');
    std::copy(listed.begin(), listed.end(), found.cFileName);
    entries.push_back(found);
  }
  ::closedir(dir);
  if (entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::sort(entries.begin(), entries.end(), ListedBefore);
  auto find = std::make_shared<FindObject>(std::move(entries));
  find->Next(*data);
  return platform::RegisterHandle(std::move(find));
}

WINBASEAPI BOOL WINAPI FindNextFileW(HANDLE handle, LPWIN32_FIND_DATAW data) {
  auto find = platform::LookupHandleAs<FindObject>(handle);
  if (!find) return FALSE;
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!find->Next(*data)) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  return TRUE;
}

WINBASEAPI BOOL WINAPI FindClose(HANDLE handle) {
  if (!platform::LookupHandleAs<FindObject>(handle)) return FALSE;
  return platform::UnregisterHandle(handle) ? TRUE : FALSE;
}

namespace platform {

bool ListFolder(std::u16string_view folder, std::vector<FolderEntry>& entries) {
  entries.clear();
  std::u16string pattern(folder);
  if (pattern.empty() || (pattern.back() != u'\\' && pattern.back() != u'/')) pattern += u'\\';
  pattern += u'*';
  ParsedPath parsed;
  std::string host;
  if (!ParsePath(pattern, parsed, LastName::Keep) || !ResolveParsed(parsed, parsed.names.size() - 1, host))
    return false;
  DIR* dir = OpenListing(host);
  if (!dir) return false;
  while (dirent* entry = ::readdir(dir)) {
    const std::string hostName = entry->d_name;
    if (hostName == "." || hostName == "..") continue;
    FolderEntry listed;
    listed.name = text::FromUtf8(ListedNameOf(host, hostName, entry->d_type));
    if (listed.name.size() >= MAX_PATH) continue;
    listed.folder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      // What the name leads to decides; a link to nothing is still listed, as a file.
      const std::string full = host == "/" ? "/" + hostName : host + "/" + hostName;
      struct stat st;
      if (::stat(full.c_str(), &st) == 0)
        listed.folder = S_ISDIR(st.st_mode);
      else if (::lstat(full.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        continue;
    }
    listed.hidden = AttributesOf(FileInfo{}, hostName) & FILE_ATTRIBUTE_HIDDEN;
    entries.push_back(std::move(listed));
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) {
              // Names that differ only in case keep one order whatever the folder's.
              const int order = text::CompareNoCase(a.name, b.name);
              return order != 0 ? order < 0 : a.name < b.name;
            });
  return true;
}

}  // namespace platform

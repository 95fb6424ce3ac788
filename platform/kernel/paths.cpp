// paths.cpp - the drive map and the translation of Windows paths into host paths.
#include "win/paths.h"

#include <pwd.h>
#include <unistd.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

#include "kernel/file_system.h"
#include "kernel/folder_names.h"
#include "win/error.h"
#include "win/text.h"

namespace {

constexpr size_t kMaxExtendedPath = 32767;
constexpr size_t kMaxNameLength = 255;

struct DriveDetails {
  UINT type = 3;  // DRIVE_FIXED
  std::u16string volumeName;
};

struct DriveMap {
  std::mutex mutex;
  std::map<char16_t, std::string> drives{{u'C', "/"}};
  std::map<char16_t, DriveDetails> details;
  std::map<std::u16string, std::string> shares;  // upper-case "\\SERVER\SHARE" to host folder
};

std::u16string ShareKey(std::u16string_view root) {
  std::u16string key = text::ToUpper(root);
  while (key.size() > 2 && key.back() == u'\\') key.pop_back();
  return key;
}

// Entries of the handed-down map: a letter, '=' and the host folder, each closed by the separator.
constexpr char kDriveEntryEnd = '\x1f';

// A child started by this layer finds its parent's drives in its environment.
void ReadHandedDrives(DriveMap& map) {
  const char* handed = std::getenv(platform::kDriveMapVariable);
  if (!handed) return;
  std::string_view entries(handed);
  for (size_t start = 0; start < entries.size();) {
    size_t end = entries.find(kDriveEntryEnd, start);
    if (end == std::string_view::npos) end = entries.size();
    std::string_view entry = entries.substr(start, end - start);
    if (entry.size() > 2 && entry[1] == '=' && std::isalpha(static_cast<unsigned char>(entry[0])))
      map.drives[static_cast<char16_t>(std::toupper(static_cast<unsigned char>(entry[0])))] = std::string(entry.substr(2));
    start = end + 1;
  }
}

DriveMap& Drives() {
  static auto* map = [] {
    auto* made = new DriveMap;
    ReadHandedDrives(*made);
    return made;
  }();
  return *map;
}

char16_t DriveLetter(char16_t c) { return text::ToUpper(c); }

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool StartsWithNoCase(std::u16string_view s, std::u16string_view prefix) {
  return s.size() >= prefix.size() && text::EqualNoCase(s.substr(0, prefix.size()), prefix);
}

bool Exists(const std::string& path, struct stat& st) { return ::lstat(path.c_str(), &st) == 0; }

std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// The entry of folder whose name equals name without regard to case, or name itself when none does; exists
// tells which. The exact name wins; when several differ only in case, the smallest, so the answer does not
// depend on the folder's order. folderLook is what the folder's own name was found to be (null when unknown);
// st receives what the name is, when it is there under its own spelling.
std::string MatchComponent(const std::string& folder, const std::string& name, const struct stat* folderLook,
                           bool& exists, struct stat& st, bool& looked) {
  exists = Exists(Join(folder, name), st);
  looked = exists;
  if (exists) return name;
  // A folder seen as a real folder (not a link) a moment ago need not be looked at again.
  const struct stat* known = folderLook && S_ISDIR(folderLook->st_mode) ? folderLook : nullptr;
  std::string variant = platform::CaseVariantIn(folder, name, known);
  exists = !variant.empty();
  return exists ? variant : name;
}

// Windows drops one trailing dot from every name, and all trailing dots and spaces from the last one.
std::u16string TrimName(std::u16string name, bool last) {
  bool allDots = name.find_first_not_of(u'.') == std::u16string::npos;
  if (last) {
    while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.pop_back();
  } else if (!allDots && name.back() == u'.') {
    name.pop_back();
  }
  return name;
}

// Splits "\\server\share\rest" into its root and the rest; false when the server or share is missing.
bool SplitNetworkRoot(std::u16string_view p, std::u16string& root, std::u16string_view& rest) {
  size_t serverEnd = p.find(u'\\', 2);
  if (serverEnd == std::u16string_view::npos || serverEnd == 2) return false;
  size_t shareEnd = p.find(u'\\', serverEnd + 1);
  if (shareEnd == std::u16string_view::npos) shareEnd = p.size();
  if (shareEnd == serverEnd + 1) return false;
  root = std::u16string(p.substr(0, shareEnd));
  rest = shareEnd < p.size() ? p.substr(shareEnd + 1) : std::u16string_view();
  return true;
}

}  // namespace

namespace platform {

std::u16string ParsedPath::Text() const {
  std::u16string out = root;
  out += u'\\';
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) out += u'\\';
    out += names[i];
  }
  if (trailingSeparator && !names.empty()) out += u'\\';
  return out;
}

bool ParsePath(std::u16string_view path, ParsedPath& out, LastName last) {
  out = ParsedPath();
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  std::u16string p(path);
  for (auto& c : p)
    if (c == u'/') c = u'\\';
  if (StartsWithNoCase(p, u"\\\\?\\") || StartsWithNoCase(p, u"\\\\.\\")) {
    out.extended = p[2] == u'?';
    p.erase(0, 4);
    if (StartsWithNoCase(p, u"UNC\\")) p.replace(0, 4, u"\\\\");
    if (p.empty()) {
      SetLastError(ERROR_INVALID_NAME);
      return false;
    }
  }

  std::u16string_view rest;
  if (p.size() >= 2 && p[0] == u'\\' && p[1] == u'\\') {
    if (!SplitNetworkRoot(p, out.root, rest)) {
      SetLastError(ERROR_INVALID_NAME);
      return false;
    }
  } else if (p.size() >= 2 && p[1] == u':' && IsAsciiLetter(p[0])) {
    if (p.size() == 2 || p[2] != u'\\') {
      // "X:name" is relative to the current directory when it is on X, else to the root of X.
      std::u16string current = CurrentDirectory();
      bool sameDrive = text::EqualNoCase(current.substr(0, 2), p.substr(0, 2));
      std::u16string base = sameDrive ? current : p.substr(0, 2) + u"\\";
      std::u16string relative = p.substr(2);
      bool extended = out.extended;
      bool parsed = ParsePath(relative.empty() ? base : base + u"\\" + relative, out, last);
      out.extended = extended;
      return parsed;
    }
    out.root = p.substr(0, 2);
    rest = std::u16string_view(p).substr(3);
  } else {
    // Rooted on the current drive, or relative to the current directory.
    std::u16string current = CurrentDirectory();
    std::u16string base = p[0] == u'\\' ? current.substr(0, 2) : current;
    return ParsePath(base + u"\\" + p, out, last);
  }

  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find(u'\\', start);
    if (end == std::u16string_view::npos) end = rest.size();
    bool isLast = end == rest.size();
    std::u16string name(rest.substr(start, end - start));
    if (name == u"..") {
      if (!out.names.empty()) out.names.pop_back();
    } else if (!name.empty() && name != u".") {
      // The "\\?\" form names every file as it is on disk, a final dot or blank included.
      if (!out.extended && (!isLast || last == LastName::Trim)) name = TrimName(std::move(name), isLast);
      if (!name.empty()) out.names.push_back(std::move(name));
    }
    start = end + 1;
  }
  out.trailingSeparator = !rest.empty() && rest.back() == u'\\';
  return true;
}

bool IsValidName(std::u16string_view name, bool wildcardsAllowed) {
  if (name.size() > kMaxNameLength) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  for (char16_t c : name) {
    bool wildcard = c == u'*' || c == u'?';
    if (c < 32 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || (wildcard && !wildcardsAllowed)) {
      SetLastError(ERROR_INVALID_NAME);
      return false;
    }
  }
  return true;
}

// Checks the first checked names and resolves the first count of them (count <= checked). A host folder known
// to be there as spelled is taken as the answer when the names spell it.
static bool ResolveChecked(const ParsedPath& path, size_t checked, size_t count, std::string& host,
                           std::string_view known = {}, bool lastIsNew = false) {
  host.clear();
  std::string share = path.IsNetwork() ? ShareFolder(path.root) : std::string();
  if (path.IsNetwork() && share.empty()) {
    SetLastError(ERROR_BAD_NETPATH);  // no network here beyond the mapped shares
    return false;
  }
  if (path.Text().size() >= (path.extended ? kMaxExtendedPath : size_t(MAX_PATH))) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  for (size_t i = 0; i < checked; ++i)
    if (!IsValidName(path.names[i], false)) return false;
  std::string folder = path.IsNetwork() ? share : DriveFolder(path.root[0]);
  if (folder.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);  // what Windows answers for a drive that does not exist
    return false;
  }
  if (!known.empty()) {
    std::string spelled = folder;
    for (size_t i = 0; i < count; ++i) spelled = Join(spelled, text::ToUtf8(path.names[i]));
    if (spelled == known) {
      host = std::move(spelled);
      return true;
    }
  }
  // Below a name that is not there, nothing is: the rest keep their spelling.
  bool parentExists = true;
  struct stat look[2];
  bool looked = false;
  for (size_t i = 0; i < count; ++i) {
    std::string name = text::ToUtf8(path.names[i]);
    const struct stat* folderLook = looked ? &look[(i + 1) % 2] : nullptr;
    if (parentExists && lastIsNew && i + 1 == count) {
      // The open refuses the name as spelled itself: only another case of it is looked for.
      const struct stat* seen = folderLook && S_ISDIR(folderLook->st_mode) ? folderLook : nullptr;
      std::string variant = platform::CaseVariantIn(folder, name, seen);
      if (!variant.empty()) name = variant;
    } else if (parentExists) {
      name = MatchComponent(folder, name, folderLook, parentExists, look[i % 2], looked);
    }
    folder = Join(folder, name);
  }
  if (path.trailingSeparator && count == path.names.size() && count > 0) folder += '/';
  host = std::move(folder);
  return true;
}

bool ResolveParsed(const ParsedPath& path, size_t count, std::string& host) {
  return ResolveChecked(path, count, count, host);
}

bool ResolveFolderOf(const ParsedPath& path, std::string& folder) {
  if (path.names.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return ResolveChecked(path, path.names.size(), path.names.size() - 1, folder);
}

bool ResolveFolderOf(const ParsedPath& path, std::string_view known, std::string& folder) {
  if (path.names.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return ResolveChecked(path, path.names.size(), path.names.size() - 1, folder, known);
}

bool HostPathOf(LPCWSTR name, std::string& host) {
  if (!name) {
    host.clear();
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return ToHostPath(name, host);
}

bool HostPathOfNew(LPCWSTR name, std::string& host) {
  host.clear();
  ParsedPath parsed;
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return ParsePath(name, parsed) &&
         ResolveChecked(parsed, parsed.names.size(), parsed.names.size(), host, {}, !parsed.trailingSeparator);
}

void MapDrive(char16_t letter, const std::string& hostFolder) {
  std::string folder = hostFolder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::lock_guard lock(Drives().mutex);
  Drives().drives[DriveLetter(letter)] = folder;
}

void UnmapDrive(char16_t letter) {
  std::lock_guard lock(Drives().mutex);
  Drives().drives.erase(DriveLetter(letter));
  Drives().details.erase(DriveLetter(letter));
}

void SetDriveDetails(char16_t letter, UINT type, std::u16string_view volumeName) {
  std::lock_guard lock(Drives().mutex);
  Drives().details[DriveLetter(letter)] = {type, std::u16string(volumeName)};
}

UINT DriveTypeOf(char16_t letter) {
  std::lock_guard lock(Drives().mutex);
  auto it = Drives().details.find(DriveLetter(letter));
  return it == Drives().details.end() ? DriveDetails().type : it->second.type;
}

std::u16string DriveVolumeName(char16_t letter) {
  std::lock_guard lock(Drives().mutex);
  auto it = Drives().details.find(DriveLetter(letter));
  return it == Drives().details.end() ? std::u16string() : it->second.volumeName;
}

void MapShare(std::u16string_view root, const std::string& hostFolder) {
  std::string folder = hostFolder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::lock_guard lock(Drives().mutex);
  Drives().shares[ShareKey(root)] = folder;
}

void UnmapShare(std::u16string_view root) {
  std::lock_guard lock(Drives().mutex);
  Drives().shares.erase(ShareKey(root));
}

std::string ShareFolder(std::u16string_view root) {
  std::lock_guard lock(Drives().mutex);
  auto it = Drives().shares.find(ShareKey(root));
  return it == Drives().shares.end() ? std::string() : it->second;
}

std::vector<char16_t> MappedDrives() {
  std::lock_guard lock(Drives().mutex);
  std::vector<char16_t> letters;
  for (auto& [letter, folder] : Drives().drives) letters.push_back(letter);
  return letters;
}

std::string HandedDriveMap() {
  std::lock_guard lock(Drives().mutex);
  std::string entries;
  for (auto& [letter, folder] : Drives().drives)
    (((entries += static_cast<char>(letter)) += '=') += folder) += kDriveEntryEnd;
  return entries;
}

std::string DriveFolder(char16_t letter) {
  std::lock_guard lock(Drives().mutex);
  auto it = Drives().drives.find(DriveLetter(letter));
  return it == Drives().drives.end() ? std::string() : it->second;
}

bool FullPath(std::u16string_view windowsPath, std::u16string& full) {
  ParsedPath parsed;
  if (!ParsePath(windowsPath, parsed)) {
    full.clear();
    return false;
  }
  full = parsed.Text();
  return true;
}

bool ToHostPath(std::u16string_view windowsPath, std::string& hostPath) {
  hostPath.clear();
  ParsedPath parsed;
  return ParsePath(windowsPath, parsed) && ResolveParsed(parsed, parsed.names.size(), hostPath);
}

std::u16string FromHostPath(std::string_view hostPath) {
  std::lock_guard lock(Drives().mutex);
  char16_t best = 0;
  size_t bestLength = 0;
  for (auto& [letter, folder] : Drives().drives) {
    bool inside = folder == "/" ? !hostPath.empty() && hostPath[0] == '/'
                                : hostPath.substr(0, folder.size()) == folder &&
                                      (hostPath.size() == folder.size() || hostPath[folder.size()] == '/');
    if (inside && (best == 0 || folder.size() > bestLength)) {
      best = letter;
      bestLength = folder.size();
    }
  }
  if (!best) return {};
  std::string rest(hostPath.substr(bestLength == 1 ? 0 : bestLength));
  std::u16string out{best, u':'};
  std::u16string tail = text::FromUtf8(rest);
  for (auto& c : tail)
    if (c == u'/') c = u'\\';
  if (tail.empty()) tail = u"\\";
  return out + tail;
}

std::string DataFolder() {
  if (const char* home = std::getenv("ORVANTA_HOME"); home && *home) return home;
  const char* userHome = std::getenv("HOME");
  if (!userHome || !*userHome) {
    const passwd* pw = ::getpwuid(::getuid());
    userHome = pw ? pw->pw_dir : "/tmp";
  }
  return std::string(userHome) + "/.local/share/orvanta";
}

}  // namespace platform

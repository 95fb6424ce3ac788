// paths.cpp - Windows paths as the engine works with them.
#include "paths/paths.h"

#include <algorithm>
#include <array>

namespace SourceControlNS {
namespace {

// Underlies the existence tests below. An empty path gets the same answer as a missing one without
// asking the system, so callers such as ReplaceByExistingParent can pass an empty parent straight
// in.
DWORD AttributesOf(const std::u16string& path) {
  return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
}

std::u16string LastName(const std::u16string& path) {
  size_t slash = path.rfind(u'\\');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// The path's extension is lower-cased but the accepted ones are not, so they must be given in
// lower case and with their dot.
bool HasExtension(const std::u16string& path, std::initializer_list<std::u16string_view> accepted) {
  std::u16string extension = text::ToLower(GetExtension(path));
  return std::find(accepted.begin(), accepted.end(), extension) != accepted.end();
}

// Entry suffixes of the library and the letter of their export suffix ("sr" and the letter).
struct EntryKind {
  std::u16string_view entrySuffix;
  // Kept separately because it can differ from the first letter of the entry suffix: gto exports
  // as srd.
  char16_t letter;
};
constexpr std::array<EntryKind, 11> kEntryKinds = {{{u"apl", u'a'}, {u"win", u'w'}, {u"men", u'm'},
                                                    {u"udo", u'u'}, {u"fun", u'f'}, {u"str", u's'},
                                                    {u"gto", u'd'}, {u"qry", u'q'}, {u"pip", u'p'},
                                                    {u"jjj", u'j'}, {u"xxy", u'x'}}};

}  // namespace

bool PathExists(const std::u16string& path) { return AttributesOf(path) != INVALID_FILE_ATTRIBUTES; }

bool IsExistingFolder(const std::u16string& path) {
  DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Compares characters, not whole names: C:\work2 starts with C:\work here, while IsPathInFolder
// keeps the two apart.
bool StartsWithNoCase(const std::u16string& text, const std::u16string& prefix) {
  return !prefix.empty() && text.size() >= prefix.size() &&
         text::EqualNoCase(std::u16string_view(text).substr(0, prefix.size()), prefix);
}

bool IsExistingFile(const std::u16string& path) {
  DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int ResolveFolderPath(std::u16string& path) {
  DWORD attributes = AttributesOf(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    size_t end = path.find_last_not_of(u'\\');
    if (end == std::u16string::npos) return 0;
    path.resize(end + 1);
    return 1;
  }
  std::u16string parent = GetParentPath(path);
  if (parent.empty()) return 0;
  // Folders have returned above, so valid attributes here mean a file, and its parent needs no
  // test. A missing path is accepted only when its parent is a folder.
  if (attributes != INVALID_FILE_ATTRIBUTES || IsExistingFolder(parent)) {
    path = parent;
    return 1;
  }
  return 0;
}

int ReplaceByExistingParent(std::u16string& path) {
  if (!PathExists(path)) return 0;
  std::u16string parent = GetParentPath(path);
  if (!PathExists(parent)) return 0;
  path = parent;
  return 1;
}

std::u16string GetExtension(const std::u16string& path) {
  size_t slash = path.rfind(u'\\');
  size_t dot = path.rfind(u'.');
  // A dot before the last backslash belongs to a folder name: C:\v1.2\readme has no extension.
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return {};
  return path.substr(dot);
}

std::u16string GetFileNamePart(const std::u16string& path) {
  return IsExistingFile(path) ? LastName(path) : std::u16string();
}

// Goes through GetFileNamePart and so asks the disk: an existing C:\w\app.qxl gives app, a missing
// one gives an empty text.
std::u16string GetFileBaseName(const std::u16string& path) {
  std::u16string name = GetFileNamePart(path);
  size_t dot = name.rfind(u'.');
  return dot == std::u16string::npos ? name : name.substr(0, dot);
}

// Works on the text alone. A backslash wins over any slash after it: a\b/c gives b/c.
std::u16string GetNameAfterSeparator(const std::u16string& path) {
  size_t separator = path.rfind(u'\\');
  if (separator == std::u16string::npos) separator = path.rfind(u'/');
  return separator == std::u16string::npos ? std::u16string() : path.substr(separator + 1);
}

std::u16string GetParentPath(const std::u16string& path) {
  size_t slash = path.rfind(u'\\');
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

int FindLastOf(const std::u16string& text, const std::u16string& pattern) {
  size_t found = text.rfind(pattern);
  return found == std::u16string::npos ? -1 : static_cast<int>(found);
}

// A backslash separates keys in the registry, so a path can be a single key name only without
// them: C:\ws becomes C:$ws.
int MakeRegistrySafePath(std::u16string& path) {
  int replaced = 0;
  for (char16_t& c : path) {
    if (c == u'\\') {
      c = u'$';
      replaced = 1;
    }
  }
  return replaced;
}

bool IsPathInFolder(const std::u16string& path, const std::u16string& folder) {
  size_t length = folder.size();
  while (length > 0 && folder[length - 1] == u'\\') --length;
  if (length == 0 || path.size() < length) return false;
  if (!text::EqualNoCase(std::u16string_view(path).substr(0, length), std::u16string_view(folder).substr(0, length)))
    return false;
  // The next character must be a backslash for the match to end on a whole name. With C:\work the
  // length is 7: C:\work\a passes, C:\work2 fails. The size test comes first and guards the index.
  return path.size() == length || path[length] == u'\\';
}

int CanonicalizePath(std::u16string& path) {
  std::string host;
  if (!PathExists(path) || !platform::ToHostPath(path, host)) return 0;
  std::u16string spelled = platform::FromHostPath(host);
  if (spelled.empty()) return 0;
  path = std::move(spelled);
  return 1;
}

void CanonicalizePathList(std::vector<std::u16string>& paths) {
  // Results are ignored on purpose: a path that cannot be resolved stays in the list as it was
  // given.
  for (auto& path : paths) CanonicalizePath(path);
}

int GetModuleFolder(HMODULE module, std::u16string& folder) {
  WCHAR buffer[MAX_PATH] = {};
  DWORD length = GetModuleFileNameW(module, buffer, MAX_PATH);
  // GetModuleFileNameW returns the buffer size when it cuts the path, so a length of MAX_PATH
  // means an incomplete name.
  if (length == 0 || length >= MAX_PATH) return 0;
  std::u16string path(buffer, length);
  if (!ResolveFolderPath(path)) return 0;
  folder = std::move(path);
  return 1;
}

int CreateDirectoryTree(const std::u16string& path) {
  for (size_t i = 3; i < path.size(); ++i) {
    if (path[i] != u'\\') continue;
    std::u16string folder = path.substr(0, i);
    if (IsExistingFolder(folder)) continue;
    if (!CreateDirectoryW(folder.c_str(), nullptr)) return 0;
  }
  return 1;
}

void ListFilesMatching(const std::u16string& folder, const std::u16string& pattern,
                       std::vector<std::u16string>& names) {
  std::u16string search = folder + u"\\" + pattern;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(search.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    // This test also drops the "." and ".." entries that a wildcard search returns.
    if (data.cFileName[0] != u'.') names.emplace_back(data.cFileName);
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

int FindEntryBySuffix(std::u16string& folder, const std::u16string& suffix) {
  if (!IsExistingFolder(folder)) return 0;
  std::u16string base = folder;
  if (base.empty() || base.back() != u'\\') base += u'\\';
  std::u16string wanted = text::ToLower(suffix);
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((base + u"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int found = 0;
  do {
    std::u16string name = data.cFileName;
    // In a do-while loop, continue jumps to the condition, so the search still moves on to the
    // next entry.
    if (name == u"." || name == u"..") continue;
    std::u16string lower = text::ToLower(name);
    // Requiring a longer name leaves out an entry that is nothing but the suffix, and keeps the
    // subtraction from wrapping.
    if (lower.size() > wanted.size() && lower.compare(lower.size() - wanted.size(), wanted.size(), wanted) == 0) {
      folder = base + name;
      // Ends the loop before FindNextFileW is called again, so the first match in the file
      // system's order wins.
      found = 1;
    }
  } while (!found && FindNextFileW(find, &data));
  FindClose(find);
  return found;
}

bool IsLibraryFile(const std::u16string& path) { return HasExtension(path, {u".qxl"}); }

bool IsObjectListFile(const std::u16string& path) { return HasExtension(path, {u".qxg"}); }

bool IsObjectSourceFile(const std::u16string& path) {
  return HasExtension(path, {u".sra", u".srd", u".srf", u".srm", u".srp", u".srj", u".srx", u".srq", u".srs",
                             u".sru", u".srw"});
}

bool IsLibrarySourceFolder(const std::u16string& path) {
  if (!HasExtension(path, {u".src"}) || !IsExistingFolder(path)) return false;
  // Cuts the four characters of ".src" and tests what is left: app.qxl.src leaves app.qxl and
  // passes, app.src leaves app and fails.
  return IsLibraryFile(path.substr(0, path.size() - 4));
}

// The suffix comes without a dot, unlike the extensions IsObjectSourceFile compares, so a caller
// building a file name must add it.
std::optional<std::u16string> GetExportSuffix(LONG entryType) {
  switch (entryType) {
    case 1000: return u"sra";
    case 1002: return u"srw";
    case 1004: return u"srm";
    case 1006: return u"srd";
    case 1008: return u"srs";
    case 1018: return u"srf";
    case 1022: return u"sru";
    case 1032: return u"srq";
    case 1064: return u"srp";
    case 1076: return u"srj";
    default: return std::nullopt;
  }
}

std::u16string GetExportFileName(const std::u16string& entryName) {
  size_t dot = entryName.rfind(u'.');
  // The position of the dot is also the length of the name before it, so names of more than 256
  // characters give an empty result.
  if (dot == std::u16string::npos || dot > 256) return {};
  std::u16string_view suffix = std::u16string_view(entryName).substr(dot + 1);
  for (const EntryKind& kind : kEntryKinds) {
    // The suffix is compared exactly, so it must be in lower case: d_list.gto gives d_list.srd,
    // d_list.GTO gives nothing.
    if (suffix == kind.entrySuffix) return entryName.substr(0, dot) + u".sr" + kind.letter;
  }
  return {};
}

}  // namespace SourceControlNS

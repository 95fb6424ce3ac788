// path_helpers.cpp - the shell's path helpers, on Windows paths as text; only PathFileExistsW and
// PathIsDirectoryW look at the disk.
#include <string>
#include <vector>

#include "win/files.h"
#include "win/shell.h"
#include "win/text.h"

namespace {

// Parses, joins and edits Windows paths as text. RootLength measures the part that must stay
// whole, Canonical folds the names after it, and PathCombineW, PathAppendW and PathCanonicalizeW
// get their results through Store, which refuses text too long for MAX_PATH. The in-place editors
// write straight into the caller's buffer, so those that can lengthen a path count on it holding
// MAX_PATH characters. Both slashes count as separators on input, while joins add backslashes.
bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Writes text into a MAX_PATH buffer; false when it does not fit.
bool Store(std::u16string_view value, LPWSTR out) {
  if (value.size() >= MAX_PATH) return false;
  value.copy(out, value.size());
  out[value.size()] = 0;
  return true;
}

// Gives 3 for "C:\a", 2 for "C:a", 1 for "\a" and 0 for "a". For "\\server\share\x" the root runs
// through the separator after the share, 15 characters.
size_t RootLength(std::u16string_view path) {
  if (path.size() >= 2 && path[1] == u':') return path.size() >= 3 && IsSeparator(path[2]) ? 3 : 2;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    size_t server = path.find_first_of(u"\\/", 2);
    if (server == std::u16string_view::npos) return path.size();
    size_t share = path.find_first_of(u"\\/", server + 1);
    return share == std::u16string_view::npos ? path.size() : share + 1;
  }
  return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

// "." and ".." folded away; ".." never climbs above the root.
std::u16string Canonical(std::u16string_view path) {
  size_t root = RootLength(path);
  std::u16string out(path.substr(0, root));
  std::vector<std::u16string> names;
  size_t start = root;
  while (start <= path.size()) {
    size_t end = path.find_first_of(u"\\/", start);
    if (end == std::u16string_view::npos) end = path.size();
    std::u16string name(path.substr(start, end - start));
    if (name == u"..") {
      // With nothing left to pop, ".." is simply dropped: "C:\a\..\..\b" gives "C:\b".
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != u".") {
      names.push_back(name);
    }
    start = end + 1;
  }
  for (size_t i = 0; i < names.size(); ++i) out += (i ? u"\\" : u"") + names[i];
  // A trailing separator is put back only after a name, since a root brings its own.
  if (!path.empty() && IsSeparator(path.back()) && !names.empty()) out += u'\\';
  return out;
}

// Recursive and without regard to case. "?" takes exactly one character; "*" tries each tail of
// the name, the empty one included, so "a*" matches "a".
bool WildcardMatch(std::u16string_view name, std::u16string_view pattern) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == u'*') {
    for (size_t skip = 0; skip <= name.size(); ++skip)
      if (WildcardMatch(name.substr(skip), pattern.substr(1))) return true;
    return false;
  }
  if (name.empty()) return false;
  if (pattern[0] != u'?' && text::ToUpper(pattern[0]) != text::ToUpper(name[0])) return false;
  return WildcardMatch(name.substr(1), pattern.substr(1));
}

}  // namespace

WINBASEAPI BOOL WINAPI PathFileExistsW(LPCWSTR path) {
  return path && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

WINBASEAPI BOOL WINAPI PathIsDirectoryW(LPCWSTR path) {
  DWORD attributes = path ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
  // The nonzero result is the attribute bit, not TRUE, so callers must test it against zero.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FILE_ATTRIBUTE_DIRECTORY : FALSE;
}

WINBASEAPI LPWSTR WINAPI PathFindFileNameW(LPCWSTR path) {
  if (!path) return nullptr;
  LPCWSTR name = path;
  // A separator starts a name only when a non-separator follows, so "C:\a\" gives "a\" and "C:\"
  // gives the whole path.
  for (LPCWSTR at = path; *at; ++at)
    if ((IsSeparator(*at) || *at == u':') && at[1] && !IsSeparator(at[1])) name = at + 1;
  return const_cast<LPWSTR>(name);
}

WINBASEAPI LPWSTR WINAPI PathFindExtensionW(LPCWSTR path) {
  if (!path) return nullptr;
  LPCWSTR dot = nullptr, at = path;
  for (; *at; ++at) {
    // A dot before a separator or a space does not begin the extension: "a.b\c" has none, and the
    // result then points at the terminator.
    if (IsSeparator(*at) || *at == u' ') dot = nullptr;
    else if (*at == u'.') dot = at;
  }
  return const_cast<LPWSTR>(dot ? dot : at);
}

WINBASEAPI BOOL WINAPI PathRemoveFileSpecW(LPWSTR path) {
  if (!path) return FALSE;
  std::u16string_view view = text::View(path);
  size_t root = RootLength(view);
  size_t slash = view.find_last_of(u"\\/");
  // A cut inside the root moves to its end: "C:\a" becomes "C:\", while "C:\a\b" becomes "C:\a". A
  // bare root has nothing to cut and gives FALSE.
  size_t cut = slash == std::u16string_view::npos || slash < root ? root : slash;
  if (cut == view.size()) return FALSE;
  path[cut] = 0;
  return TRUE;
}

WINBASEAPI LPWSTR WINAPI PathCombineW(LPWSTR out, LPCWSTR directory, LPCWSTR file) {
  if (!out || (!directory && !file)) return nullptr;
  std::u16string_view dir = text::View(directory), name = text::View(file);
  std::u16string combined;
  // A file with its own drive or share replaces directory outright. With a single leading
  // separator just the drive is kept, so "C:\a" and "\b" give "C:\b".
  if (!name.empty() && (RootLength(name) >= 2 || (name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1]))))
    combined = name;  // a full path of its own
  else if (!name.empty() && IsSeparator(name[0]))
    combined = std::u16string(dir.substr(0, RootLength(dir) >= 2 ? 2 : 0)) + std::u16string(name);
  else
    combined = std::u16string(dir) + (dir.empty() || IsSeparator(dir.back()) || name.empty() ? u"" : u"\\") +
               std::u16string(name);
  std::u16string result = Canonical(combined);
  if (result.empty()) result = u"\\";
  return Store(result, out) ? out : nullptr;
}

// Leading separators are skipped so that more lands below path, not at its root; one with a drive
// of its own still replaces path. If the result is too long, path stays as it was.
WINBASEAPI BOOL WINAPI PathAppendW(LPWSTR path, LPCWSTR more) {
  if (!path || !more) return FALSE;
  while (IsSeparator(*more)) ++more;
  WCHAR combined[MAX_PATH];
  if (!PathCombineW(combined, path, more)) return FALSE;
  lstrcpyW(path, combined);
  return TRUE;
}

WINBASEAPI LPWSTR WINAPI PathAddBackslashW(LPWSTR path) {
  if (!path) return nullptr;
  size_t length = text::Length(path);
  // The result points at the terminator, so a caller can go on writing there.
  if (length && IsSeparator(path[length - 1])) return path + length;
  if (length + 1 >= MAX_PATH) return nullptr;
  path[length] = u'\\';
  path[length + 1] = 0;
  return path + length + 1;
}

WINBASEAPI LPWSTR WINAPI PathRemoveBackslashW(LPWSTR path) {
  if (!path) return nullptr;
  size_t length = text::Length(path);
  if (length == 0) return path;
  // A root keeps its separator, as "C:" alone would mean the drive's current folder.
  if (IsSeparator(path[length - 1]) && RootLength(text::View(path)) != length) {
    path[length - 1] = 0;
    return path + length - 1;
  }
  // With nothing removed, the result is the last character, not the terminator.
  return path + length - 1;
}

WINBASEAPI void WINAPI PathStripPathW(LPWSTR path) {
  if (!path) return;
  LPWSTR name = PathFindFileNameW(path);
  if (name == path) return;
  // The copy is needed because source and target overlap in one buffer.
  std::u16string rest(name);
  rest.copy(path, rest.size());
  path[rest.size()] = 0;
}

WINBASEAPI void WINAPI PathRemoveExtensionW(LPWSTR path) {
  if (path) *PathFindExtensionW(path) = 0;
}

WINBASEAPI BOOL WINAPI PathRenameExtensionW(LPWSTR path, LPCWSTR extension) {
  if (!path || !extension) return FALSE;
  LPWSTR dot = PathFindExtensionW(path);
  if (static_cast<size_t>(dot - path) + text::Length(extension) >= MAX_PATH) return FALSE;
  lstrcpyW(dot, extension);
  return TRUE;
}

WINBASEAPI BOOL WINAPI PathIsRelativeW(LPCWSTR path) {
  if (!path || !*path) return TRUE;
  return !(IsSeparator(path[0]) || (path[0] && path[1] == u':'));
}

WINBASEAPI BOOL WINAPI PathIsRootW(LPCWSTR path) {
  if (!path || !*path) return FALSE;
  std::u16string_view view = text::View(path);
  if (view == u"\\") return TRUE;
  if (view.size() == 3 && view[1] == u':' && IsSeparator(view[2])) return TRUE;
  if (view.size() > 2 && IsSeparator(view[0]) && IsSeparator(view[1])) {
    size_t server = view.find_first_of(u"\\/", 2);
    if (server == std::u16string_view::npos) return TRUE;  // "\\server"
    size_t share = view.find_first_of(u"\\/", server + 1);
    // A share is a root with or without its closing separator: "\\server\share\" passes,
    // "\\server\share\x" does not.
    return share == std::u16string_view::npos || share == view.size() - 1;
  }
  return FALSE;
}

// path[1] is read only after path[0] proves to be a separator, so an empty string is not read past
// its end.
WINBASEAPI BOOL WINAPI PathIsUNCW(LPCWSTR path) { return path && IsSeparator(path[0]) && IsSeparator(path[1]); }

WINBASEAPI BOOL WINAPI PathMatchSpecW(LPCWSTR file, LPCWSTR patternList) {
  if (!file || !patternList) return FALSE;
  // Just the last name is matched, so "*.txt" takes "C:\a\b.txt".
  std::u16string_view name = text::View(PathFindFileNameW(file));
  std::u16string_view patterns = text::View(patternList);
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(u';', start);
    if (end == std::u16string_view::npos) end = patterns.size();
    std::u16string_view pattern = patterns.substr(start, end - start);
    while (!pattern.empty() && pattern.front() == u' ') pattern.remove_prefix(1);
    while (!pattern.empty() && pattern.back() == u' ') pattern.remove_suffix(1);
    // "*.*" also takes names without a dot, as Windows does.
    if (pattern == u"*.*" || (!pattern.empty() && WildcardMatch(name, pattern))) return TRUE;
    start = end + 1;
  }
  return FALSE;
}

WINBASEAPI BOOL WINAPI PathCanonicalizeW(LPWSTR out, LPCWSTR path) {
  if (!out || !path) return FALSE;
  std::u16string result = Canonical(text::View(path));
  // An empty result, as from ".." alone, becomes "\".
  if (result.empty()) result = u"\\";
  return Store(result, out);
}

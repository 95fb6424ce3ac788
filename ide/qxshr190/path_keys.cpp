// path_keys.cpp - paths recorded relative to a root folder.
#include "qxshr190/path_keys.h"

#include <string>

#include "qxshr190/files.h"

namespace {

std::u16string_view WithoutTrailingSeparator(std::u16string_view folder) {
  while (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) folder.remove_suffix(1);
  return folder;
}

// The part of the path below the root, when the path lies in it ("" for the root itself).
bool BelowRoot(std::u16string_view path, std::u16string_view root, std::u16string_view& rest) {
  root = WithoutTrailingSeparator(root);
  if (root.empty() || path.size() < root.size() || !text::EqualNoCase(path.substr(0, root.size()), root)) return false;
  rest = path.substr(root.size());
  if (rest.empty()) return true;
  if (rest[0] != u'\\' && rest[0] != u'/') return false;  // "C:\wsx" is not below "C:\ws"
  rest.remove_prefix(1);
  return true;
}

LPWSTR CopyOf(std::u16string_view text) {
  auto* out = static_cast<LPWSTR>(ShrAlloc((text.size() + 1) * sizeof(WCHAR)));
  if (!out) return nullptr;
  text.copy(out, text.size());
  out[text.size()] = 0;
  return out;
}

}  // namespace

SHRAPI LPWSTR ShrMakeRelativePath(LPCWSTR path, LPCWSTR root) {
  if (!path || !root) return nullptr;
  std::u16string_view rest;
  return CopyOf(BelowRoot(path, root, rest) ? rest : std::u16string_view(path));
}

SHRAPI LPWSTR ShrMakeFullPath(LPCWSTR root, LPCWSTR path) { return ShrPathResolve(root, path); }

SHRAPI int ShrStrMatch(LPCWSTR path, LPCWSTR root) {
  if (!path || !root || !*root) return 0;
  LPWSTR full = ShrPathResolve(root, path);
  if (!full) return 0;
  std::u16string_view rest;
  const bool below = BelowRoot(full, root, rest);
  ShrFree(full);
  return below ? 1 : 0;
}

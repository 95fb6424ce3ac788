// path_parent.cpp - the folder that holds a path, as the root of a relative display path.
#include "qxshr190/file_info.h"

#include <cstring>
#include <string_view>

#include "qxshr190/memory.h"
#include "win/text.h"

SHRAPI LPWSTR ShrStrNext(LPCWSTR path) {
  if (!path) return nullptr;
  std::u16string_view folder = text::View(path);
  size_t slash = folder.rfind(u'\\');
  folder = slash == std::u16string_view::npos ? std::u16string_view() : folder.substr(0, slash);
  auto* copy = static_cast<LPWSTR>(ShrAlloc((folder.size() + 1) * sizeof(WCHAR)));
  if (!copy) return nullptr;
  if (!folder.empty()) std::memcpy(copy, folder.data(), folder.size() * sizeof(WCHAR));
  copy[folder.size()] = 0;
  return copy;
}

// entry_file_path.cpp - the file of a library entry beside its library.
#include "entrydialogs/naming/entry_file_path.h"

#include <qxshr190.h>

#include <string>

namespace {

// The name as the multibyte code page gives it back; a name the code page cannot hold stays as it is, since
// its replacement characters would name another file.
std::u16string ThroughCodePage(LPCWSTR name) {
  std::u16string original(text::View(name));
  if (original.empty()) return original;
  BOOL lossy = FALSE;
  int bytes = WideCharToMultiByte(CP_ACP, 0, name, -1, nullptr, 0, nullptr, &lossy);
  if (bytes <= 0 || lossy) return original;
  std::string narrow(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, name, -1, narrow.data(), bytes, nullptr, &lossy);
  int wide = MultiByteToWideChar(CP_ACP, 0, narrow.c_str(), -1, nullptr, 0);
  if (wide <= 0 || lossy) return original;
  std::u16string back(static_cast<size_t>(wide), u'\0');
  MultiByteToWideChar(CP_ACP, 0, narrow.c_str(), -1, back.data(), wide);
  back.resize(static_cast<size_t>(wide) - 1);
  return back;
}

}  // namespace

LONG BuildEntryFilePath(ShrPool* pool, LPCWSTR libraryPath, LPCWSTR entryFileName, LPWSTR* out) {
  if (!libraryPath || !out) return 0;
  try {
    std::u16string_view library(libraryPath);
    size_t cut = library.find_last_of(u'\\');
    if (cut == std::u16string_view::npos) {
      *out = nullptr;
      return 0;
    }
    // Joined after the code page, which may turn a character into a separator.
    std::u16string path;
    if (!JoinEntryFile(library.substr(0, cut + 1), ThroughCodePage(entryFileName), path)) {
      *out = nullptr;
      return 0;
    }
    *out = ShrHeapStrDup(pool, path.c_str(), 0);
    return *out ? 1 : 0;
  } catch (const std::bad_alloc&) {
    *out = nullptr;
    return 0;
  }
}

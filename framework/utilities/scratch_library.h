// scratch_library.h - copies of a library's entries in a library of the temporary folder, kept until they are
// put back or no longer needed.
#pragma once

#include <qxshr190.h>
#include <windows.h>

#include <string>
#include <vector>

namespace qxlib {

// The scratch library's path, holding a copy of each named entry of `library`; empty (and nothing left behind)
// when it cannot be made or a copy fails. The temporary folder, not the library's: a scratch file beside the
// library would show in the painter's folder.
inline std::u16string CopyEntriesToScratchLibrary(ShrPool* pool, LPCWSTR prefix, LPCWSTR library,
                                                  const std::vector<std::u16string>& names) {
  WCHAR folder[MAX_PATH] = {};
  WCHAR file[MAX_PATH] = {};
  if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, prefix, 0, file)) return {};
  DeleteFileW(file);
  std::u16string scratch = std::u16string(file) + u".qxl";
  if (ShrLibraryCreate(pool, scratch.c_str(), nullptr) != 0) return {};
  for (const std::u16string& name : names) {
    if (ShrEntryCopy(pool, name.c_str(), nullptr, library, scratch.c_str()) != 0) {
      DeleteFileW(scratch.c_str());
      return {};
    }
  }
  return scratch;
}

}  // namespace qxlib

// kept_object.cpp - an object's entries kept aside while an import replaces them.
#include "entrydialogs/importrebuild/kept_object.h"

#include <algorithm>

namespace qxlib {

KeptObject::KeptObject(ShrPool* pool, LPCWSTR library, std::vector<std::u16string> names)
    : m_pool(pool), m_library(library ? library : u""), m_names(std::move(names)) {}

KeptObject::~KeptObject() {
  if (!m_scratch.empty()) DeleteFileW(m_scratch.c_str());
}

bool KeptObject::Keep() {
  HLIBRARY library = ShrLibraryOpen(m_pool, m_library.c_str(), SHR_LIBRARY_READ, 0);
  if (!library) return false;
  for (const std::u16string& name : m_names)
    if (ShrEntryFind(library, name.c_str()) == 0) m_kept.push_back(name);
  ShrLibraryClose(library);
  if (m_kept.empty()) return true;
  // The temporary folder, not the library's: a scratch file beside it would show in the painter's folder.
  WCHAR folder[MAX_PATH] = {};
  WCHAR file[MAX_PATH] = {};
  if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, u"qxk", 0, file)) return false;
  DeleteFileW(file);
  m_scratch = std::u16string(file) + u".qxl";
  if (ShrLibraryCreate(m_pool, m_scratch.c_str(), nullptr) != 0) {
    m_scratch.clear();
    return false;
  }
  for (const std::u16string& name : m_kept)
    if (ShrEntryCopy(m_pool, name.c_str(), nullptr, m_library.c_str(), m_scratch.c_str()) != 0) return false;
  return true;
}

bool KeptObject::PutBack() {
  HLIBRARY library = ShrLibraryOpen(m_pool, m_library.c_str(), SHR_LIBRARY_READWRITE, 0);
  if (!library) return false;
  // Copies into a library whose handle holds a batch join it: all entries come back together or none.
  bool restored = ShrLibraryBeginBatch(library) == 0;
  for (const std::u16string& name : m_names) {
    if (!restored) break;
    bool kept = std::find(m_kept.begin(), m_kept.end(), name) != m_kept.end();
    if (kept)
      restored = ShrEntryCopy(m_pool, name.c_str(), nullptr, m_scratch.c_str(), m_library.c_str()) == 0;
    else if (ShrEntryFind(library, name.c_str()) == 0)
      restored = ShrEntryDelete(library, name.c_str()) == 0;
  }
  restored = ShrLibraryEndBatch(library, restored ? TRUE : FALSE) == 0 && restored;
  ShrLibraryClose(library);
  return restored;
}

}  // namespace qxlib

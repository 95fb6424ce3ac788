// script_source.cpp - the source text a script window shows, read from the library.
#include "script_source.h"

#include <qxshr190.h>

#include <cstring>

namespace qxscr {

char16_t SourceLetterOfKind(WORD kindCode) {
  static constexpr std::pair<WORD, char16_t> kLetters[] = {{1000, u'a'}, {1002, u'w'}, {1004, u'm'}, {1006, u'd'},
                                                           {1008, u's'}, {1018, u'f'}, {1022, u'u'}, {1032, u'q'},
                                                           {1064, u'p'}, {1076, u'j'}};
  for (auto [code, letter] : kLetters)
    if (code == kindCode) return letter;
  return 0;
}

bool ReadSourceEntry(const std::u16string& library, const std::u16string& entry, std::u16string* text) {
  text->clear();
  HLIBRARY handle = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READ, 0);
  if (!handle) return false;
  std::string bytes;
  bool read = ShrEntryOpen(handle, entry.c_str(), SHR_ENTRY_READ, nullptr) == 0;
  if (read) {
    char buffer[16384];
    int count = 0;
    while ((count = ShrEntryRead(handle, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(count));
    read = count == 0;
    ShrEntryClose(handle);
  }
  DWORD error = GetLastError();
  ShrLibraryClose(handle);
  if (!read) {
    SetLastError(error);
    return false;
  }
  if (bytes.size() % 2) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  text->resize(bytes.size() / 2);
  std::memcpy(text->data(), bytes.data(), bytes.size());
  if (!text->empty() && text->front() == u'\uFEFF') text->erase(0, 1);
  while (!text->empty() && text->back() == u'\0') text->pop_back();
  return true;
}

}  // namespace qxscr

// search_exports.cpp - the source sections that the library search walks.
#include "qxvm190.h"

#include <cstring>
#include <new>

#include "source/source_sections.h"

// Splits a source text into its sections and returns them in two blocks: the section texts joined,
// each ended by a null, and a table with the kind, line, text pointer and length of each section.
// The table points into the returned text, so both blocks must be kept as long as the table is
// used.
QXVMAPI LPWSTR VmParseSourceSections(void*, LPCWSTR text, LONG length, VmSourceSection** sections, LONG* count,
                                     LONG) {
  if (sections) *sections = nullptr;
  if (count) *count = 0;
  if (!text || length < 0 || !sections || !count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    std::vector<qxvm::SourceSection> split;
    qxvm::SourceError error;
    if (!qxvm::SplitSourceSections(std::u16string_view(text, static_cast<size_t>(length)), &split, &error)) {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
    // The extra character is the null that closes the whole run: texts of 3 and 5 characters take
    // 1 + 4 + 6 = 11.
    size_t characters = 1;
    for (const auto& section : split) characters += section.text.size() + 1;
    auto* joined = static_cast<LPWSTR>(ShrAlloc(characters * sizeof(WCHAR)));
    // One spare element keeps the request above zero bytes when the text has no sections.
    auto* table = static_cast<VmSourceSection*>(ShrAlloc((split.size() + 1) * sizeof(VmSourceSection)));
    if (!joined || !table) {
      ShrFree(joined);
      ShrFree(table);
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    LPWSTR at = joined;
    for (size_t i = 0; i < split.size(); ++i) {
      table[i] = {split[i].kind, split[i].line, at, static_cast<LONG>(split[i].text.size())};
      std::memcpy(at, split[i].text.data(), split[i].text.size() * sizeof(WCHAR));
      at += split[i].text.size();
      *at++ = 0;
    }
    *at = 0;
    *sections = table;
    *count = static_cast<LONG>(split.size());
    return joined;
  } catch (const std::bad_alloc&) {
    // The vector and strings of the split can throw, and no exception may leave an exported
    // function.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

// scc_data_read.cpp - reading a library's source-control data: the versions its entries record, which the SCC
// client loads into its status cache when it connects.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "library/library_file.h"
#include "qxshr190/library.h"
#include "qxshr190/lists.h"
#include "qxshr190/text.h"
#include "regex_program.h"

namespace {

using VersionedEntries = std::vector<std::pair<std::u16string, std::u16string>>;

// One item in one block: the record, then the version, then the name.
ShrSccDataItem* MakeSccDataItem(ShrPool* pool, const std::string& name, const std::u16string& version) {
  const SIZE_T versionBytes = (version.size() + 1) * sizeof(WCHAR);
  auto* block = static_cast<BYTE*>(ShrHeapAlloc(pool, sizeof(ShrSccDataItem) + versionBytes + name.size() + 1, 0));
  if (!block) return nullptr;
  auto* item = reinterpret_cast<ShrSccDataItem*>(block);
  item->version = reinterpret_cast<LPWSTR>(block + sizeof(ShrSccDataItem));
  std::memcpy(item->version, version.c_str(), versionBytes);
  item->entryName = reinterpret_cast<LPSTR>(block + sizeof(ShrSccDataItem) + versionBytes);
  std::memcpy(item->entryName, name.c_str(), name.size() + 1);
  return item;
}

}  // namespace

SHRAPI int ShrLibraryReadSccData(ShrPool* pool, LPCWSTR libraryPath, ShrList** out) {
  if (out) *out = nullptr;
  if (!libraryPath || !*libraryPath || !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  try {
    shr::OpenFailure failure;
    DWORD error = 0;
    auto file = shr::LibraryFile::Open(libraryPath, false, failure, error);
    auto everything = shr::CompiledPattern(u"^.*$");
    VersionedEntries versioned;
    // One read for the listing and every version: one lock instead of one per entry, and one state of the
    // library throughout.
    if (file && everything && !(error = file->BeginRead())) {
      error = file->ListEntries(
          false, *everything,
          [](const shr::EntryRow& row, void* entries) {
            if (row.hasVersion) static_cast<VersionedEntries*>(entries)->emplace_back(row.name, std::u16string());
          },
          &versioned);
      // The listing says only whether an entry records a version: each one is read on its own.
      for (size_t i = 0; !error && i < versioned.size(); ++i) {
        shr::EntryRow row;
        error = file->FindEntry(versioned[i].first, row);
        versioned[i].second = row.version;
      }
      file->EndRead();
    } else if (!error) {
      error = ERROR_GEN_FAILURE;
    }
    ShrList* list = error ? nullptr : ShrListCreate(pool, 0);
    if (!error && !list) error = ERROR_NOT_ENOUGH_MEMORY;
    for (size_t i = 0; !error && i < versioned.size(); ++i) {
      BOOL lost = FALSE;
      LPSTR name = ShrWideToMb(pool, versioned[i].first.c_str(), &lost);
      if (!name) error = ERROR_NOT_ENOUGH_MEMORY;
      ShrSccDataItem* item = name && !lost ? MakeSccDataItem(pool, name, versioned[i].second) : nullptr;
      ShrHeapFree(pool, name);
      if (name && !lost && (!item || !ShrListAppend(list, item))) {
        ShrHeapFree(pool, item);
        error = ERROR_NOT_ENOUGH_MEMORY;
      }
    }
    if (error) {
      ShrListDestroyAll(list);
      SetLastError(error);
      return -1;
    }
    *out = list;
    SetLastError(0);
    return 0;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
}

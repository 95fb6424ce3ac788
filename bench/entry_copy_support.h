// entry_copy_support.h - the baseline callback of the listing benchmarks: the shared library's listing into a
// callback that copies each entry's name, comment and size.
#pragma once

#include <qxshr190.h>

#include <string>
#include <vector>

namespace bench {

struct CopiedEntry {
  std::u16string name;
  std::u16string comment;
  DWORD size;
};

// A ShrLibraryListEntriesEx callback; context: a std::vector<CopiedEntry>.
inline int CopyEntry(const ShrEntryListRecordEx* record, void* context) {
  static_cast<std::vector<CopiedEntry>*>(context)->push_back({record->name, record->comment, record->size});
  return 1;
}

}  // namespace bench

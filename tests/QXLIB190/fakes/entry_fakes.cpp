// entry_fakes.cpp - small stand-ins of the entry services the item utilities call. They are weak, as the
// module's declarations are: the entry services' own take over once they are linked.
#include "fakes/entry_fakes.h"

#include "framework/utilities/entry_services.h"

namespace fakes {

EntryFakes& Entries() {
  static EntryFakes fakes;
  return fakes;
}

void ResetEntryFakes() { Entries() = EntryFakes(); }

}  // namespace fakes

extern "C" void PL_UtilEntryDelete(IdeContext* context, LibEntryRecord* record, LONG) {
  if (!record) return;
  fakes::Entries().deletedNames.push_back(record->name ? record->name : u"<null>");
  fakes::Entries().deletedKeys.push_back(record->key ? record->key : u"<null>");
  ShrPool* pool = context ? context->pool : nullptr;
  for (LPWSTR text : {record->column1, record->comment, record->name, record->key, record->column2, record->extraText,
                      record->column3, record->entryText})
    ShrHeapFree(pool, text);
  ShrHeapFree(pool, record);
}

extern "C" HRESULT PL_SetName(LPWSTR destination, LONG capacity, WCHAR kindLetter, LONG form) {
  if (form != 3 || capacity < 4) return E_INVALIDARG;
  destination[0] = u's';
  destination[1] = u'r';
  destination[2] = kindLetter;
  destination[3] = 0;
  return S_OK;
}

extern "C" LONG PL_UtilLibraryListContains(IdeContext*, LPCWSTR libraryPath) {
  fakes::Entries().listQueries.push_back(libraryPath);
  for (const std::u16string& library : fakes::Entries().libraryList)
    if (text::EqualNoCase(library, libraryPath)) return 1;
  return 0;
}

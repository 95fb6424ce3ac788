// vexa_session_support.cpp - log lines, paths and library lists of the open-library-API sessions.
#include "scc/vexa_session_support.h"

#include <win/text.h>

#include "entrydialogs/log/sms_log.h"
#include "framework/holders/interface_ptr.h"
#include "framework/holders/string_object_ptr.h"

namespace qxlib {

// Wraps the framework's calls for the session code: log lines, absolute paths, the text of string
// objects and removal from library lists. Text that the framework owns is copied into a
// std::u16string before it is freed or its object released, so callers have nothing to clean up.
void VexaLog(std::u16string_view line, LONG level) {
  const std::u16string text(line);
  PL_UtilWriteSmsLog(text.c_str(), level, 3);
}

void VexaLogKeptSource(std::u16string_view path) {
  VexaLog(u"Source file kept, its import failed: " + std::u16string(path));
}

bool VexaCurrentDirectory(std::u16string& directory) {
  WCHAR buffer[MAX_PATH + 1] = {};
  const DWORD length = GetCurrentDirectoryW(MAX_PATH, buffer);
  // When the buffer is too small the call returns the size it needs, terminator included, and not
  // a length. A result of 260 or more therefore means there is no path to use, and 259 characters
  // is the longest directory accepted.
  if (length == 0 || length >= MAX_PATH) return false;
  directory.assign(buffer, length);
  return true;
}

std::u16string VexaFullPath(LPCWSTR folder, LPCWSTR path) {
  LPWSTR full = ShrMakeFullPath(folder ? folder : u"", path ? path : u"");
  std::u16string result(text::View(full));
  ShrFree(full);
  return result;
}

std::u16string VexaText(IUnknown* item) {
  InterfacePtr<IStringObject> text;
  LPCWSTR buffer = nullptr;
  if (!item || FAILED(item->QueryInterface(IID_IStringObject, reinterpret_cast<void**>(text.Out()))) || !text ||
      FAILED(text->GetBuffer(&buffer)))
    return {};
  return std::u16string(text::View(buffer));
}

HRESULT VexaRemoveFromList(ICollectionObject* list, LPCWSTR path) {
  InterfacePtr<IEnumObjects> items;
  if (!list || FAILED(list->Enumerate(items.Out())) || !items) return S_FALSE;
  StringObjectPtr wanted(path);
  IUnknown* next = nullptr;
  while (items->Next(1, &next, nullptr) == S_OK && next) {
    InterfacePtr<IUnknown> item = InterfacePtr<IUnknown>::Adopt(next);
    InterfacePtr<IStringObject> text;
    LONG differs = 1;
    if (FAILED(item->QueryInterface(IID_IStringObject, reinterpret_cast<void**>(text.Out()))) || !text ||
        FAILED(text->Compare(wanted.Get(), &differs)) || differs != 0)
      continue;
    // Returning straight after the removal means the enumerator is not advanced over a changed
    // collection. A second item with the same text stays in the list.
    return list->Remove(item.Get()) == S_OK ? S_OK : E_FAIL;
  }
  return S_FALSE;
}

}  // namespace qxlib

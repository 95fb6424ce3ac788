// item_properties.cpp - reading an item's properties and telling library entries by their type.
#include "framework/items/item_interfaces.h"

#include <array>
#include <iterator>
#include <string>

#include "framework/framework_texts.h"
#include "framework/utilities/item_utilities.h"

namespace qxlib {
namespace {


// The types of library entries, as the string table names them, in the order they are tried.
constexpr UINT kEntryTypeStrings[] = {30433, 30437, 30445, 30441, 30435, 30449, 30453, 30447, 30443, 30439, 30455, 30451};

}  // namespace

ItemUtilities::ItemUtilities(IdeContext* context, IQX_ServiceContainer* services)
    : m_context(context), m_services(services) {}

BOOL ItemUtilities::GetItemProperty(IUnknown* item, const StringObjectPtr& name, StringObjectPtr& value) {
  if (!item) return 0;
  InterfacePtr<IQX_PropertySet> properties;
  if (FAILED(item->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(properties.Out()))) || !properties)
    return 0;
  StringObjectPtr read;
  if (FAILED(properties->GetProperty(name.Get(), read.Out())) || !read) return 0;
  value = read;
  return 1;
}

BOOL ItemUtilities::IsLibraryEntryType(IUnknown* item) {
  StringObjectPtr type;
  if (!GetItemProperty(item, StringObjectPtr(u"Type"), type)) return 0;
  return IsLibraryEntryTypeName(type.GetText());
}

BOOL ItemUtilities::IsLibraryEntryTypeName(LPCWSTR type) {
  // The words are read from the module once: the builders ask for every selected item.
  static const std::array<std::u16string, std::size(kEntryTypeStrings)> words = [] {
    std::array<std::u16string, std::size(kEntryTypeStrings)> loaded;
    for (size_t i = 0; i < loaded.size(); ++i) loaded[i] = LoadTextString(kEntryTypeStrings[i]);
    return loaded;
  }();
  if (!type) return 0;
  for (const std::u16string& word : words) {
    if (!word.empty() && text::EqualNoCase(type, word)) return 1;
  }
  return 0;
}

LPWSTR ItemUtilities::HeapCopy(LPCWSTR text) { return text ? ShrHeapStrDup(Pool(), text, 0) : nullptr; }

}  // namespace qxlib

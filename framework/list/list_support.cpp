// list_support.cpp - texts and small questions the list browser's files share.
#include "framework/list/list_support.h"

#include <iterator>
#include <string_view>

#include "framework/framework_texts.h"
#include "framework/utilities/item_utilities.h"

namespace qxlib::list {
namespace {

// The names every row's item is asked for, made once: a string object made per question cost more than
// the question. Never freed, since the string service may be gone when the process ends.
const StringObjectPtr* KnownName(LPCWSTR name) {
  static constexpr std::u16string_view kNames[] = {u"URL",        u"Label",           u"Type",
                                                   u"ImageIndex", u"StateImageIndex", u"IsDefaultParents"};
  static const StringObjectPtr* const made = [] {
    auto* names = new StringObjectPtr[std::size(kNames)];
    for (size_t i = 0; i < std::size(kNames); ++i) names[i] = StringObjectPtr(kNames[i].data());
    return names;
  }();
  if (!name) return nullptr;
  const std::u16string_view wanted = text::View(name);
  for (size_t i = 0; i < std::size(kNames); ++i)
    if (wanted == kNames[i]) return made[i] ? &made[i] : nullptr;
  return nullptr;
}

}  // namespace

StringObjectPtr ItemText(IUnknown* item, LPCWSTR name) {
  StringObjectPtr value;
  const StringObjectPtr* known = KnownName(name);
  if (!ItemUtilities::GetItemProperty(item, known ? *known : StringObjectPtr(name), value)) value.Reset();
  return value;
}

LONG ItemNumber(IUnknown* item, LPCWSTR name, LONG missing) {
  if (!item) return missing;
  InterfacePtr<IQX_PropertySet> properties;
  if (FAILED(item->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(properties.Out()))) || !properties)
    return missing;
  return ItemNumber(properties.Get(), name, missing);
}

LONG ItemNumber(IQX_PropertySet* properties, LPCWSTR name, LONG missing) {
  if (!properties) return missing;
  const StringObjectPtr* known = KnownName(name);
  LONG value = missing;
  if (FAILED(properties->GetLongProperty(known ? known->Get() : StringObjectPtr(name).Get(), &value))) return missing;
  return value;
}

}  // namespace qxlib::list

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
  // Compared in place, the first characters first: measuring the name would read it all once more.
  const auto is = [name](std::u16string_view known) {
    for (size_t i = 0; i < known.size(); ++i)
      if (name[i] != known[i]) return false;  // the name's end differs from every known character
    return name[known.size()] == 0;
  };
  for (size_t i = 0; i < std::size(kNames); ++i)
    if (name[0] == kNames[i][0] && is(kNames[i])) return made[i] ? &made[i] : nullptr;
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

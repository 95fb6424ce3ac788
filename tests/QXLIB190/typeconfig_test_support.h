// typeconfig_test_support.h - reading an object-type rule back in the tests.
#pragma once

#include <string>
#include <vector>

#include "framework/holders/interface_ptr.h"
#include "framework/typeconfig/object_type_configuration.h"
#include "url_test_strings.h"

namespace qxtest {

// The texts an enumerator hands out, in order.
inline std::vector<std::u16string> TextsOf(IEnumObjects* all) {
  std::vector<std::u16string> texts;
  for (;;) {
    InterfacePtr<IUnknown> element;
    if (all->Next(1, element.Out(), nullptr) != S_OK) break;
    InterfacePtr<IStringObject> string;
    element->QueryInterface(IID_IStringObject, reinterpret_cast<void**>(string.Out()));
    texts.push_back(TextOf(StringObjectPtr::Share(string.Get())));
  }
  return texts;
}

inline std::vector<std::u16string> ChildTypesOf(const CUB_ObjectTypeConfiguration& entry) {
  InterfacePtr<IEnumObjects> all;
  if (!entry.ChildTypes() || FAILED(entry.ChildTypes()->Enumerate(all.Out()))) return {u"<no list>"};
  return TextsOf(all.Get());
}

// The count without changing it.
inline ULONG RefsOf(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

}  // namespace qxtest

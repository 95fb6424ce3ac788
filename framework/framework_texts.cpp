// framework_texts.cpp - loading the framework's texts from the module, and comparing type words.
#include "framework/framework_texts.h"

#include "framework/module_instance.h"
#include "framework/utilities/item_utilities.h"

namespace qxlib {

// Loads the module's strings by number, as plain text or as string objects, and matches words
// against them: ItemTypeIs reads an item's type property and passes it to TypeIs, which compares
// through EqualsText without regard to case.
std::u16string LoadTextString(UINT id, int capacity) { return LoadModuleText(id, capacity); }

StringObjectPtr LoadText(UINT id, int capacity) { return StringObjectPtr(LoadModuleText(id, capacity).c_str()); }

bool EqualsText(const StringObjectPtr& text, UINT id, int capacity) {
  LPCWSTR characters = text.GetText();
  std::u16string wanted = LoadModuleText(id, capacity);
  // A string that cannot be loaded comes back empty, so without the emptiness check an empty text
  // would match it.
  return characters && !wanted.empty() && text::EqualNoCase(characters, wanted);
}

bool TypeIs(const StringObjectPtr& type, LPCWSTR word) {
  return type && text::EqualNoCase(text::View(type.GetText()), text::View(word));
}

bool TypeIs(const StringObjectPtr& type, UINT id) { return type && EqualsText(type, id); }

bool ItemTypeIs(IUnknown* item, UINT id) {
  StringObjectPtr type;
  return item && ItemUtilities::GetItemProperty(item, StringObjectPtr(u"Type"), type) && TypeIs(type, id);
}

}  // namespace qxlib

// menu_texts.cpp - loading the context menus' texts from the module.
#include "framework/menus/menu_texts.h"

#include "framework/module_instance.h"

namespace qxlib {

StringObjectPtr LoadMenuText(UINT id, int capacity) { return StringObjectPtr(LoadModuleText(id, capacity).c_str()); }

bool EqualsMenuText(const StringObjectPtr& text, UINT id, int capacity) {
  LPCWSTR characters = text.GetText();
  StringObjectPtr wanted = LoadMenuText(id, capacity);
  return characters && wanted.GetText() && *wanted.GetText() && text::EqualNoCase(characters, wanted.GetText());
}

}  // namespace qxlib

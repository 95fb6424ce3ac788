// menu_texts.cpp - loading the context menus' texts from the module.
#include "framework/menus/menu_texts.h"

#include <vector>

#include "framework/module_instance.h"

namespace qxlib {

StringObjectPtr LoadMenuText(UINT id, int capacity) {
  std::vector<WCHAR> buffer(static_cast<size_t>(capacity), 0);
  if (LoadStringW(ModuleInstance(), id, buffer.data(), capacity) <= 0) return StringObjectPtr(u"");
  return StringObjectPtr(buffer.data());
}

bool EqualsMenuText(const StringObjectPtr& text, UINT id, int capacity) {
  LPCWSTR characters = text.GetText();
  StringObjectPtr wanted = LoadMenuText(id, capacity);
  return characters && wanted.GetText() && *wanted.GetText() && text::EqualNoCase(characters, wanted.GetText());
}

}  // namespace qxlib

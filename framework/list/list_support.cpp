// list_support.cpp - texts and small questions the list browser's files share.
#include "framework/list/list_support.h"

#include "framework/menus/menu_texts.h"
#include "framework/utilities/item_utilities.h"

namespace qxlib::list {

StringObjectPtr ItemText(IUnknown* item, LPCWSTR name) {
  StringObjectPtr value;
  if (!ItemUtilities::GetItemProperty(item, StringObjectPtr(name), value)) value.Reset();
  return value;
}

bool ItemTypeIs(IUnknown* item, UINT typeString) {
  StringObjectPtr type = ItemText(item, u"Type");
  return type && type.Equals(LoadMenuText(typeString));
}

}  // namespace qxlib::list

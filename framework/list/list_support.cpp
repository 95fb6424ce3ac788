// list_support.cpp - texts and small questions the list browser's files share.
#include "framework/list/list_support.h"

#include "framework/framework_texts.h"
#include "framework/utilities/item_utilities.h"

namespace qxlib::list {

StringObjectPtr ItemText(IUnknown* item, LPCWSTR name) {
  StringObjectPtr value;
  if (!ItemUtilities::GetItemProperty(item, StringObjectPtr(name), value)) value.Reset();
  return value;
}

}  // namespace qxlib::list

// list_support.h - small questions the list browser's files share; its texts and type words are the
// framework's (framework/framework_texts.h).
#pragma once

#include <windows.h>

#include "framework/framework_texts.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/items/item_interfaces.h"

namespace qxlib::list {

// The item's string property, or an empty holder.
StringObjectPtr ItemText(IUnknown* item, LPCWSTR name);
// The item's number property, or missing when it has none.
LONG ItemNumber(IUnknown* item, LPCWSTR name, LONG missing);
// The same from the item's property set (null: none), for a caller that reads several properties of one item.
LONG ItemNumber(IQX_PropertySet* properties, LPCWSTR name, LONG missing);

}  // namespace qxlib::list

// entry_names.h - the entry name an item stands for, read without building an entry record.
#pragma once

#include <windows.h>

#include <string>

namespace qxlib {

// The item's "Label" with the entry suffix of its "Type" for the entry kinds ("<object>.win"): the name an
// entry record made from the item carries.
std::u16string EntryNameOfItem(IUnknown* item);
// The same with the "Type" the caller has already read (null: none), so that a walk reads it once per item.
std::u16string EntryNameOfItem(IUnknown* item, LPCWSTR type);

}  // namespace qxlib

// item_rename.h - the rename that ends a label edit in either browser: the file or folder an item stands
// for takes the edited name.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "framework/items/item_interfaces.h"

class CUB_Browser;

namespace qxlib {

enum class LabelRename {
  kNoFile,     // the item names no file of its own by its label: nothing to rename
  kUnchanged,  // the same name
  kRenamed,
  kFailed,     // refused or failed, and reported to the user
};

// Renames the file or folder behind an item whose label was edited from oldLabel to newLabel. Only an item
// without an "object" part whose label is the last part of its "path" names a file. Another file is never
// replaced, but a name that differs only in case renames the file itself. Every failure is reported in a
// message box over the browser's window.
// The whole text of a label's edit control, kept when the edit begins: the rename needs all of the old name.
std::u16string EditedLabel(HWND edit);

LabelRename RenameItemFile(CUB_Browser& browser, IUB_ProviderItem* item, std::u16string_view oldLabel,
                           std::u16string_view newLabel);

}  // namespace qxlib

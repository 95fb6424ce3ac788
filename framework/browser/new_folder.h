// new_folder.h - making the directory of a browser's New Folder command.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace qxlib {

// Numbered variants tried after "New Folder" itself before the command gives up.
inline constexpr int kNewFolderVariants = 99;

struct NewFolderName {
  std::u16string path;   // the directory made
  std::u16string label;  // its name
};

// Makes "New Folder" in the parent directory or, while the name is taken, "New Folder (2)", "(3)" and
// so on. E_FAIL when the path would not fit the 260 characters of a path, when every variant is taken,
// or when the directory cannot be made; nothing is made then.
HRESULT CreateNewFolder(std::u16string_view parent, NewFolderName* made);

}  // namespace qxlib

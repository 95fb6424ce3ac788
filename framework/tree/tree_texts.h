// tree_texts.h - the tree browser's texts by string number, and type words compared with them.
#pragma once

#include <windows.h>

#include <string>

#include "framework/holders/string_object_ptr.h"

namespace qxlib {

// String numbers of the type words and texts the tree compares with or shows.
enum TreeText : UINT {
  kTextNoLabel = 30076,
  kTextLibraryCaption = 30079,
  kTextDrive = 30427,
  kTextFolders = 30428,
  kTextLibraries = 30430,
  kTextLibrary = 30431,
  kTextWorkspaces = 30503,
  kTextTargets = 30507,
  kTextFiles = 30510,
  kTextFile = 30511,
  kTextNoWorkspace = 30514,
  kTextRenameExists = 30625,
  kTextGridletProject = 30699,
  kTextNoProject = 30704,
  kTextNamespace = 30718,
  kTextNetAssemblies = 30746,
  kTextNetAssembly = 30747,
};

// The text of the module's string; empty when it does not exist.
std::u16string LoadTreeText(UINT id);
// The item's type word equals the string, without regard to case; false without a type.
bool TypeIsText(const StringObjectPtr& type, UINT id);

}  // namespace qxlib

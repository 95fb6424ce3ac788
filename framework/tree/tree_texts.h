// tree_texts.h - the tree browser's texts by string number (those of the context menus are shared), and type
// words compared with them.
#pragma once

#include <windows.h>

#include <string>

#include "framework/holders/string_object_ptr.h"
#include "framework/menus/menu_texts.h"

namespace qxlib {

// The tree's own texts and type words; the others are the menus' (kTextDrive, kTextFolders, ...).
enum TreeText : UINT {
  kTextNoLabel = 30076,
  kTextLibrary = 30431,
  kTextNoWorkspace = 30514,
  kTextGridletProject = 30699,
  kTextNoProject = 30704,
  kTextNamespace = 30718,
  kTextNetAssembly = 30747,
};

// The text of the module's string; empty when it does not exist.
inline std::u16string LoadTreeText(UINT id) {
  StringObjectPtr text = LoadMenuText(id, kShowTextCapacity);
  return text ? std::u16string(text.GetText()) : std::u16string();
}

// The item's type word equals the string, without regard to case; false without a type.
inline bool TypeIsText(const StringObjectPtr& type, UINT id) { return type && EqualsMenuText(type, id); }

}  // namespace qxlib

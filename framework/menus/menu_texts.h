// menu_texts.h - the texts of the browsers' context menus by string number.
#pragma once

#include <windows.h>

#include "framework/holders/string_object_ptr.h"

namespace qxlib {

enum MenuText : UINT {
  kTextBackTo = 30074,
  kTextForwardTo = 30075,
  kTextBack = 30077,
  kTextForward = 30078,
  kTextLibraryCaption = 30079,
  kTextDrive = 30427,
  kTextFolders = 30428,
  kTextLibraries = 30430,
  kTextProperties = 30464,
  kTextWorkspaces = 30503,
  kTextCurrentWorkspace = 30506,
  kTextTargets = 30507,
  kTextFiles = 30510,
  kTextFile = 30511,
  kTextShow = 30579,
  kTextRenameExists = 30625,
  kTextNetAssemblies = 30746,
};

// Buffer sizes the texts are loaded into.
inline constexpr int kShortTextCapacity = 121;
inline constexpr int kTextCapacity = 128;
inline constexpr int kShowTextCapacity = 250;

// The module's string, at most capacity - 1 characters; empty when it does not exist.
StringObjectPtr LoadMenuText(UINT id, int capacity = kTextCapacity);
// Whether the string object's text equals the module's string, without regard to case.
bool EqualsMenuText(const StringObjectPtr& text, UINT id, int capacity = kTextCapacity);

}  // namespace qxlib

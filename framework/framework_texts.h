// framework_texts.h - the framework's texts by string number, the loader of them, and the one rule by which
// an item's type word is compared with a known type.
#pragma once

#include <windows.h>

#include <string>

#include "framework/holders/string_object_ptr.h"

namespace qxlib {

enum FrameworkText : UINT {
  kTextModificationDate = 30001,
  kTextSize = 30003,
  kTextName = 30006,
  kTextBackTo = 30074,
  kTextForwardTo = 30075,
  kTextNoLabel = 30076,
  kTextBack = 30077,
  kTextForward = 30078,
  kTextLibraryCaption = 30079,
  kTextDrive = 30427,
  kTextFolders = 30428,
  kTextLibraries = 30430,
  kTextLibrary = 30431,
  kTextProperties = 30464,
  kTextLibraryList = 30491,
  kTextWorkspaces = 30503,
  kTextCurrentWorkspace = 30506,
  kTextTargets = 30507,
  kTextFiles = 30510,
  kTextFile = 30511,
  kTextNoWorkspace = 30514,
  kTextType = 30562,
  kTextAttributes = 30563,
  kTextShow = 30579,
  kTextRenameExists = 30625,
  kTextGridletProject = 30699,
  kTextNoProject = 30704,
  kTextNamespace = 30718,
  kTextNetAssemblies = 30746,
  kTextNetAssembly = 30747,
};

// Buffer sizes the texts are loaded into.
inline constexpr int kShortTextCapacity = 121;
inline constexpr int kTextCapacity = 128;
inline constexpr int kShowTextCapacity = 250;

// The module's string, at most capacity - 1 characters; empty when it does not exist.
StringObjectPtr LoadText(UINT id, int capacity = kTextCapacity);
std::u16string LoadTextString(UINT id, int capacity = kTextCapacity);
// Whether the text equals the module's string, without regard to case; false for a missing text or string.
bool EqualsText(const StringObjectPtr& text, UINT id, int capacity = kTextCapacity);

// Type words ("Workspaces", "Category", ...) are compared without regard to case; a missing type is none.
bool TypeIs(const StringObjectPtr& type, LPCWSTR word);
bool TypeIs(const StringObjectPtr& type, UINT id);
// The same for an item's "Type".
bool ItemTypeIs(IUnknown* item, UINT id);

}  // namespace qxlib

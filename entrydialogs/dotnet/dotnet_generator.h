// dotnet_generator.h - the .NET code generator of the developer proxy: the workspace's targets described to
// it, its generated sources imported and compiled into their library, and then deleted again.
#pragma once

#include <qxshr190.h>
#include <qxsys190/context.h>
#include <windows.h>

#include <string>
#include <vector>

#include "entrydialogs/messages/entry_messages.h"

// One generated file handed to the import (an ImportItem): eight pointer-sized words from the IDE context's
// pool, zeroed.
struct DotNetImportRecord {
  LPWSTR entryName;    // the file's name
  LPWSTR libraryPath;
  LPWSTR filePath;
  void* version;       // written by the import's callers, freed with the record
  void* rollback;
  INT_PTR status;      // 1
  INT_PTR messageId;   // 0, or the import's failure (7034, 7077, 7078, 7079)
  INT_PTR flags;       // 1: to be imported
};

// Runs the generator and imports what it generates: 0, also when there are no targets to generate from; -1
// when the developer proxy cannot be loaded or created or its generation fails, which is shown.
QX_ENTRY_EXPORT LONG PL_OpenDotNetCodeGenerator(IdeContext* context);

namespace qxlib {

// The groups "<target file><its libraries>|" of the workspace's targets; empty without a workspace or targets.
std::u16string DotNetCollectTargets(IdeContext* context);
// The paths of a ";"-separated list, at most MAX_PATH - 1 characters each; a text without ";" is one path.
std::vector<std::u16string> DotNetSplitFileList(std::u16string_view files);
// Imports and compiles the files that exist into the library (skipping the others), reports failures, and
// tells the browsers and the IDE.
void DotNetImportGenerated(IdeContext* context, const std::u16string& libraryPath,
                           const std::vector<std::u16string>& files);
// The name after the last "\" or "/"; the whole path when there is neither.
std::u16string DotNetFileNameOf(std::u16string_view path);

}  // namespace qxlib

// engine_compiler.h - the source-control engine's compiler object, made per use: told about entries that
// changed in a library, and asked which entries a library holds.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace qxlib {

// Has the engine write the library entry's source to the workspace's files; false without an engine or when
// the engine reports a failure.
// exportName 1 names an object rather than an entry.
bool EngineExportObject(LPCWSTR libraryPath, LPCWSTR entryName, BYTE exportName = 0);

// The names of the library's entries as the engine lists them; empty without an engine.
std::vector<std::u16string> EngineCollectObjects(LPCWSTR libraryPath);

}  // namespace qxlib

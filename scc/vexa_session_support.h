// vexa_session_support.h - small steps the open-library-API sessions share: their log lines, paths against
// the current directory, and the library lists of string objects.
#pragma once

#include <qxshr190.h>
#include <windows.h>

#include <string>
#include <string_view>

namespace qxlib {

// A line to the source-management log (file only, no pane).
void VexaLog(std::u16string_view line, LONG level = 0);
// Names in the log a generated source file that stays because its import failed.
void VexaLogKeptSource(std::u16string_view path);
// The current directory (at most 260 characters); false when it cannot be read.
bool VexaCurrentDirectory(std::u16string& directory);
// The path made absolute against the folder (unchanged when the folder is empty or the path is full).
std::u16string VexaFullPath(LPCWSTR folder, LPCWSTR path);
// The text of a string object; empty for null.
std::u16string VexaText(IUnknown* item);
// Takes the first item whose text equals the path exactly off the collection: S_OK, S_FALSE when none
// matches (or there is no collection), a failure when it could not be removed.
HRESULT VexaRemoveFromList(ICollectionObject* list, LPCWSTR path);

}  // namespace qxlib

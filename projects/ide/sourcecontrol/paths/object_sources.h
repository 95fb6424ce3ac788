// object_sources.h - the workspace's source tree ("ws_objects") and the selections the painter hands in.
#pragma once

#include <string>
#include <vector>

#include "sourcecontrol_interfaces.h"

namespace SourceControlNS {

// A library W\R (W the workspace folder) has its sources in W\ws_objects\R.src. The workspace object
// answers the IDE workspace interface. 1 on success; 0 for a library outside W or an unreadable workspace.
int GetObjectSourceFolder(const std::u16string& library, IUnknown* workspaceObject, std::u16string& folder);
// W\ws_objects\X becomes W\X; any other path stays as it is. 1, or 0 when the workspace cannot be read.
int MapSourceFolderToLibrary(const std::u16string& path, IUnknown* workspaceObject, std::u16string& library);
// The library of a library source folder, through the host's workspace; empty when there is none.
std::u16string GetLibraryOfSourceFile(const std::u16string& sourceFolder);
// The source folder of the library, or the library path and ".src" when it has none in the workspace.
std::u16string GetSourceFolderOrDefault(const std::u16string& library);
// The spelled source folders of the libraries that have one; 1 when any was found.
int ListLibrarySources(const std::vector<std::u16string>& libraries, std::vector<std::u16string>& folders);

// The path of a browser item as the painter gives it; 1 on success.
int GetItemPath(IUnknown* owner, IUnknown* item, std::u16string& path);
// The painter's selection as the enumerator it is. Its class is the painter's own declaration with the same
// slots, so the conversion and the calls go by slot, out of the sanitizer's check of the dynamic type.
inline IQX_EnumObjects* AsSelection(IUnknown* selection) { return reinterpret_cast<IQX_EnumObjects*>(selection); }
// Whether the selection holds the workspace item, or a target item; false without a painter.
bool ContainsWorkspaceItem(IQX_EnumObjects* selection);
bool ContainsTargetItem(IQX_EnumObjects* selection);
// The path of the first selected item the painter knows; 1 on success.
int CollectItemPaths(IUnknown* owner, IQX_EnumObjects* selection, std::u16string& path);
// Every path the selection stands for, each once; 1 when the painter answered.
int CollectItemsForCommand(IUnknown* ideObject, IQX_EnumObjects* selection, std::vector<std::u16string>& paths,
                           LONG& count);
// The same, keeping library files only.
int CollectItemsChecked(IUnknown* ideObject, IQX_EnumObjects* selection, std::vector<std::u16string>& libraries);
void AddUniquePath(const std::u16string& path, std::vector<std::u16string>& paths);
// The selection's paths, and the source folders a task works on: each selected library's, and each
// selected library source folder (or the one a selected path lies in). The result of CollectItemsForCommand.
int CollectLibraryPaths(IUnknown* ideObject, IQX_EnumObjects* selection, std::vector<std::u16string>& sourceFolders,
                        std::vector<std::u16string>& paths, LONG& count);
// The full paths of the objects open in painters of the IDE; 1 when any.
int ListOpenPainterPaths(std::vector<std::u16string>& paths, IUnknown* workspaceObject);

}  // namespace SourceControlNS

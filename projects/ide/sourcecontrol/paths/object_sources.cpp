// object_sources.cpp - the workspace's source tree ("ws_objects") and the selections the painter hands in.
#include "paths/object_sources.h"

#include <algorithm>
#include <module_export.h>
#include <qxsys190/ide_messages.h>

#include "bridges/com_ref.h"
#include "helper.h"
#include "bridges/ide_queries.h"
#include "bridges/library_binding.h"
#include "bridges/painter_bridge.h"
#include "paths/paths.h"

namespace SourceControlNS {
namespace {

// Translates between library files and their source folders in the workspace's source tree, and
// turns the painter's selections into lists of paths. The two mapping functions take the workspace
// object from their caller; the functions built on them ask the helper's host configuration for
// it. Selections are either visited item by item until one answers, or scanned by the painter,
// which reports each path through a callback. Most results go to reference parameters, with 1 or 0
// returned, and lists are appended to rather than replaced.
constexpr char16_t kSourceTree[] = u"ws_objects";


// The workspace folder with its closing backslash.
bool WorkspaceFolder(IUnknown* workspaceObject, std::u16string& folder) {
  std::u16string path;
  if (!GetObjectText(workspaceObject, path)) return false;
  ResolveFolderPath(path);
  // Callers compare against this folder as a prefix and cut off exactly its length, so the
  // backslash must be part of it.
  folder = path + u"\\";
  return true;
}

// Calls the visitor for each item of the selection until it answers true; the enumeration is reset before
// and after, so the caller's selection is left as it was.
template <typename Visit>
__attribute__((no_sanitize("vptr"))) bool AnyItem(IQX_EnumObjects* selection, Visit&& visit) {
  if (!selection) return false;
  selection->Reset();
  bool found = false;
  while (!found) {
    ComRef<IUnknown> item;
    ULONG fetched = 0;
    // The end of the list and a failed fetch look the same here: the loop stops and the answer
    // stays false.
    if (selection->Next(1, item.Out(), &fetched) != S_OK || fetched != 1) break;
    found = visit(item.Get());
  }
  selection->Reset();
  return found;
}

// The context must be the vector of paths that was given to the scan along with this function; the
// cast cannot check it.
void CollectPath(LPCWSTR path, void* context) {
  if (path) AddUniquePath(path, *static_cast<std::vector<std::u16string>*>(context));
}

}  // namespace

// With the workspace in C:\ws, C:\ws\lib\b.qxl gives C:\ws\ws_objects\lib\b.qxl.src. A library
// outside the workspace gives 0 and leaves the folder untouched. Whether the folder exists on disk
// is not looked at.
int GetObjectSourceFolder(const std::u16string& library, IUnknown* workspaceObject, std::u16string& folder) {
  std::u16string root;
  if (!WorkspaceFolder(workspaceObject, root) || !StartsWithNoCase(library, root)) return 0;
  folder = root + kSourceTree + u"\\" + library.substr(root.size()) + u".src";
  return 1;
}

// Takes out the source tree's part of the path only: C:\ws\ws_objects\lib\b.qxl becomes
// C:\ws\lib\b.qxl. The caller removes ".src" beforehand. A path outside the tree comes back
// unchanged, still with 1.
int MapSourceFolderToLibrary(const std::u16string& path, IUnknown* workspaceObject, std::u16string& library) {
  std::u16string root;
  if (!WorkspaceFolder(workspaceObject, root)) return 0;
  const std::u16string tree = root + kSourceTree + u"\\";
  library = StartsWithNoCase(path, tree) ? root + path.substr(tree.size()) : path;
  return 1;
}

std::u16string GetLibraryOfSourceFile(const std::u16string& sourceFolder) {
  if (!IsLibrarySourceFolder(sourceFolder)) return {};
  CHelper* helper = CHelper::GetInstance();
  ComRef<IQX_IdeWorkspace> workspace = QueryWorkspace(helper ? helper->GetHostConfig() : nullptr);
  std::u16string library;
  // The 4 is the length of ".src", which is cut off before mapping.
  if (!workspace || !MapSourceFolderToLibrary(sourceFolder.substr(0, sourceFolder.size() - 4), workspace.Get(), library))
    return {};
  return library;
}

// Without a workspace, or for a library outside it, the answer is a folder beside the library,
// such as D:\x\b.qxl.src, so callers need no failure path.
std::u16string GetSourceFolderOrDefault(const std::u16string& library) {
  CHelper* helper = CHelper::GetInstance();
  ComRef<IQX_IdeWorkspace> workspace = QueryWorkspace(helper ? helper->GetHostConfig() : nullptr);
  std::u16string folder;
  if (workspace && GetObjectSourceFolder(library, workspace.Get(), folder)) return folder;
  return library + u".src";
}

// Libraries outside the workspace are passed over, and one mapped library is enough for the result
// 1. Duplicates are kept.
int ListLibrarySources(const std::vector<std::u16string>& libraries, std::vector<std::u16string>& folders) {
  CHelper* helper = CHelper::GetInstance();
  ComRef<IQX_IdeWorkspace> workspace = QueryWorkspace(helper ? helper->GetHostConfig() : nullptr);
  if (!workspace) return 0;
  int found = 0;
  for (const auto& library : libraries) {
    std::u16string folder;
    if (!GetObjectSourceFolder(library, workspace.Get(), folder)) continue;
    CanonicalizePath(folder);
    folders.push_back(std::move(folder));
    found = 1;
  }
  return found;
}

int GetItemPath(IUnknown* owner, IUnknown* item, std::u16string& path) {
  CHelper* helper = CHelper::GetInstance();
  auto file = CreatePainterFile();
  if (!file || !helper) return 0;
  // One character longer than the capacity passed on, and zeroed, so a path filling the whole
  // capacity is still terminated.
  WCHAR buffer[MAX_PATH + 1] = {};
  if (!file->GetItemPath(owner, helper->GetTreeviewOwner(), item, buffer, MAX_PATH)) return 0;
  path = buffer;
  return 1;
}

bool ContainsWorkspaceItem(IQX_EnumObjects* selection) {
  auto file = CreatePainterFile();
  return file && AnyItem(selection, [&](IUnknown* item) { return file->IsWorkspaceItem(item) != 0; });
}

bool ContainsTargetItem(IQX_EnumObjects* selection) {
  auto file = CreatePainterFile();
  return file && AnyItem(selection, [&](IUnknown* item) { return file->IsTargetItem(item) != 0; });
}

// Stops at the first item that yields a path, so a selection of several items still gives one
// path.
int CollectItemPaths(IUnknown* owner, IQX_EnumObjects* selection, std::u16string& path) {
  return AnyItem(selection, [&](IUnknown* item) { return GetItemPath(owner, item, path) != 0; }) ? 1 : 0;
}

int CollectItemsForCommand(IUnknown* ideObject, IQX_EnumObjects* selection, std::vector<std::u16string>& paths,
                           LONG& count) {
  CHelper* helper = CHelper::GetInstance();
  auto file = CreatePainterFile();
  if (!file || !helper) return 0;
  if (!file->ScanItemFiles(ideObject, helper->GetTreeviewOwner(), selection, &CollectPath, &paths, &count)) {
    // A failed scan may already have added paths through the callback. Clearing removes those
    // together with whatever the caller had in the list before.
    paths.clear();
    return 0;
  }
  return 1;
}

// The result is that of the scan, so 1 can come with no library added. Paths that are not
// libraries are dropped.
int CollectItemsChecked(IUnknown* ideObject, IQX_EnumObjects* selection, std::vector<std::u16string>& libraries) {
  std::vector<std::u16string> paths;
  LONG count = 0;
  int result = CollectItemsForCommand(ideObject, selection, paths, count);
  for (auto& path : paths)
    if (IsLibraryFile(path)) libraries.push_back(std::move(path));
  return result;
}

int CollectLibraryPaths(IUnknown* ideObject, IQX_EnumObjects* selection, std::vector<std::u16string>& sourceFolders,
                        std::vector<std::u16string>& paths, LONG& count) {
  int result = CollectItemsForCommand(ideObject, selection, paths, count);
  // The scan appends, so paths the caller already had in the list are turned into source folders
  // as well.
  for (const auto& path : paths) {
    if (IsLibraryFile(path)) {
      AddUniquePath(GetSourceFolderOrDefault(path), sourceFolders);
      continue;
    }
    // Works on a copy because resolving rewrites the path, while the caller's list must keep the
    // original. The path is tested as it stands first and resolved only when that fails; the form
    // that passed is the one added.
    std::u16string folder = path;
    if (IsLibrarySourceFolder(folder) || (ResolveFolderPath(folder) && IsLibrarySourceFolder(folder)))
      AddUniquePath(folder, sourceFolders);
  }
  return result;
}

// Keeps the order of first appearance. The comparison is exact, so C:\ws\A and C:\ws\a both stay.
// Each call searches the whole list, which adds up for very large selections.
void AddUniquePath(const std::u16string& path, std::vector<std::u16string>& paths) {
  if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
}

int ListOpenPainterPaths(std::vector<std::u16string>& paths, IUnknown* workspaceObject) {
  ComRef<IQX_IdeWorkspace> workspace = QueryWorkspace(workspaceObject);
  if (!workspace) return 0;
  // Holds the library until the function returns; the three function pointers below must not be
  // used beyond that.
  ScopedLibrary system(SystemLibraryName());
  auto getPainters = QX_EXPORT(system.Get(), QX_GetPainters_SrcCtrl);
  auto getPath = QX_EXPORT(system.Get(), QX_GetPainterFullPath_SrcCtrl);
  auto freePainters = QX_EXPORT(system.Get(), QX_FreePainters_SrcCtrl);
  // All three are required before the first call, so a list is not fetched without the means to
  // read and free it.
  if (!getPainters || !getPath || !freePainters) return 0;
  LONG count = 0;
  void** painters = getPainters(workspace.Get(), &count);
  int found = 0;
  for (LONG i = 0; painters && i < count; ++i) {
    WCHAR buffer[MAX_PATH + 1] = {};
    // Painters that report no path, or an empty one, are left out without ending the loop.
    if (getPath(painters[i], buffer, MAX_PATH) && buffer[0]) {
      paths.emplace_back(buffer);
      found = 1;
    }
  }
  // The list is freed whenever one was handed out, even if no painter in it had a path.
  if (painters) freePainters(painters, count);
  return found;
}

}  // namespace SourceControlNS

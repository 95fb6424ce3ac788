// source_control_status.cpp - the source-control status of the file an item stands for.
#include <string>

#include "framework/utilities/item_utilities.h"
#include "framework/utilities/source_control_client.h"

namespace qxlib {
namespace {

// Turns an item into the path of its file and asks source control for that path's status.
// StatusPathOf is the shared first step; its two flags say what kind of item gave the path.
// ResolveItemContext then refreshes the status of that single path and tells the status view,
// while ResolveItemLocation only reads the client's cached status.
constexpr LONG kStatusMode = 4;
constexpr LONG kStatusModeFlagged = 5;

}  // namespace

// Tried in order: the open workspace's file, a target's file, then the entry's source or the file's path.
bool ItemUtilities::StatusPathOf(IUnknown* item, std::u16string& path, LPWSTR libraryPath, LPWSTR objectName,
                                 bool& entry, bool& workspaceOrTarget) {
  entry = false;
  workspaceOrTarget = false;
  InterfacePtr<IQX_Workspace> workspace;
  InterfacePtr<IQX_Target> target;
  StringObjectPtr file;
  if (FindWorkspaceItem(item, workspace.Out())) {
    // Once the item counts as the open workspace, a missing file ends the lookup; it doesn't fall
    // through to the target or entry cases.
    if (FAILED(workspace->GetFileObject(file.Out())) || !file.GetText()) return false;
    path = TextOf(file);
    workspaceOrTarget = true;
    return true;
  }
  if (FindTargetItem(item, target.Out())) {
    if (FAILED(target->GetPath(file.Out())) || !file.GetText()) return false;
    path = TextOf(file);
    workspaceOrTarget = true;
    return true;
  }
  WCHAR source[kEntrySourcePathCapacity] = {};
  if (FAILED(BuildEntrySourcePath(item, source, libraryPath, objectName))) return false;
  path = source;
  // A caller that passes no library buffer, as ResolveItemLocation does, gets entry false even for
  // a library entry.
  entry = libraryPath && *libraryPath;
  return true;
}

void ItemUtilities::ResolveItemContext(IUnknown* sourceControl, IUnknown* item, LONG* status, LPWSTR text,
                                       LONG flag) {
  // Set before any check, so every early return leaves -1 and an empty text.
  if (status) *status = -1;
  if (text) *text = 0;
  if (!status || !sourceControl || !m_context || !(m_context->ContextFlags & kContextFullMask)) return;
  InterfacePtr<IQX_SourceControlOperations> operations;
  if (FAILED(sourceControl->QueryInterface(IID_IQX_SourceControlOperations,
                                           reinterpret_cast<void**>(operations.Out()))) ||
      !operations)
    return;
  std::u16string path;
  WCHAR library[kEntryPartCapacity] = {};
  WCHAR object[kEntryPartCapacity] = {};
  bool entry = false;
  bool workspaceOrTarget = false;
  if (!StatusPathOf(item, path, library, object, entry, workspaceOrTarget)) return;

  // Lists of one, matching the count of 1 below. They only borrow the buffers above, which must
  // live until the refresh returns.
  LPCWSTR paths[] = {path.c_str()};
  LPCWSTR libraries[] = {library};
  LPCWSTR objects[] = {object};
  WCHAR ownText[kEntryPartCapacity] = {};
  // The refresh is given a buffer for the version text even when the caller wants none.
  LPWSTR versions[] = {text ? text : ownText};
  HRESULT result = operations->RefreshStatusList(1, paths, entry ? libraries : nullptr, entry ? objects : nullptr,
                                                 flag ? kStatusModeFlagged : kStatusMode, 1, status, versions);
  if (SUCCEEDED(result) && workspaceOrTarget && m_statusView) {
    LONG answer = 0;
    m_statusView->StatusRefreshed(path.c_str(), 0, &answer);
  }
}

void ItemUtilities::ResolveItemLocation(IUnknown* item, LONG* status, LPWSTR version) {
  if (!QX_GetSourceControl) return;
  InterfacePtr<IQX_SourceControl> client;
  if (FAILED(QX_GetSourceControl(m_services.Get(), client.Out())) || !client) return;
  std::u16string path;
  bool entry = false;
  bool workspaceOrTarget = false;
  if (!StatusPathOf(item, path, nullptr, nullptr, entry, workspaceOrTarget)) return;
  // The returns above leave status and version as the caller set them.
  client->GetCachedStatus(path.c_str(), status, version);
}

}  // namespace qxlib

// web_target.cpp - fetching a target and the files its map records from the SCC provider, and the Orvalang
// questions whether a target is a web target and to fetch one.
#include "scc/query_exports.h"

#include <qxsys190.h>
#include <win/text.h>

#include <string>
#include <vector>

#include "framework/browser/browser_support.h"
#include "framework/holders/interface_ptr.h"
#include "framework/utilities/source_control_map.h"
#include "scc/orvalang_call.h"
#include "scc/source_control_exports.h"

namespace {

constexpr UINT kIdeStatusIdle = 150;
constexpr LONG kRefreshForFetch = 5;

template <typename Interface>
InterfacePtr<Interface> Query(IUnknown* object, REFIID id) {
  InterfacePtr<Interface> answer;
  if (!object || FAILED(object->QueryInterface(id, reinterpret_cast<void**>(answer.Out())))) answer.Reset();
  return answer;
}

// The client's local root; empty without one.
std::u16string LocalRootOf(IQX_SourceControl* client) {
  InterfacePtr<IQX_SourceControlProperties> properties =
      Query<IQX_SourceControlProperties>(client, IID_IQX_SourceControlProperties);
  InterfacePtr<IStringObject> root;
  LPCWSTR text = nullptr;
  if (!properties || FAILED(properties->GetLocalRoot(root.Out())) || !root || FAILED(root->GetBuffer(&text)) || !text)
    return {};
  return text;
}

// The path made full against the local root; empty when it cannot be.
std::u16string ResolveAgainst(const std::u16string& root, LPCWSTR path) {
  LPWSTR resolved = ShrPathResolve(root.c_str(), path);
  std::u16string full = resolved ? resolved : u"";
  ShrFree(resolved);
  return full;
}

HRESULT GetFiles(IQX_SourceControl* client, const std::vector<LPCWSTR>& paths) {
  InterfacePtr<IQX_SourceControlOperations> operations =
      Query<IQX_SourceControlOperations>(client, IID_IQX_SourceControlOperations);
  if (!operations) return E_FAIL;
  return operations->Get(static_cast<LONG>(paths.size()), const_cast<LPCWSTR*>(paths.data()), nullptr);
}

InterfacePtr<IQX_SourceControlMap> TargetMap(IQX_SourceControl* client, const std::u16string& targetPath) {
  InterfacePtr<IQX_SourceControlMap> map;
  InterfacePtr<IStringObject> path;
  InterfacePtr<IUnknown> workspace = InterfacePtr<IUnknown>::Adopt(SysGetWorkspace(nullptr));
  if (FAILED(ShrStringCreate(targetPath.c_str(), path.Out())) ||
      FAILED(SCC_CreateTargetMap(workspace.Get(), path.Get(), client, map.Out())))
    map.Reset();
  return map;
}

// The full paths of the map's entries; false when the map could not be read.
bool MapFiles(IQX_SourceControlMap* map, std::vector<std::u16string>& files) {
  InterfacePtr<ICollectionObject> entries;
  InterfacePtr<IEnumObjects> walk;
  if (FAILED(map->ListEntries(entries.Out())) || !entries || FAILED(entries->Enumerate(walk.Out())) || !walk)
    return false;
  IUnknown* next = nullptr;
  while (walk->Next(1, &next, nullptr) == S_OK && next) {
    InterfacePtr<IUnknown> item = InterfacePtr<IUnknown>::Adopt(next);
    InterfacePtr<IQX_SourceControlMapEntry> entry = Query<IQX_SourceControlMapEntry>(item.Get(), IID_IQX_SourceControlMapEntry);
    InterfacePtr<IStringObject> path;
    LPCWSTR text = nullptr;
    if (entry && SUCCEEDED(entry->GetFullPath(path.Out())) && path && SUCCEEDED(path->GetBuffer(&text)) && text)
      files.push_back(text);
  }
  return true;
}

// Files under source control that the user has not checked out are kept read-only.
void MarkReadOnly(IQX_SourceControl* client, const std::vector<LPCWSTR>& paths) {
  InterfacePtr<IQX_SourceControlOperations> operations =
      Query<IQX_SourceControlOperations>(client, IID_IQX_SourceControlOperations);
  InterfacePtr<IQX_SourceControlIOObject> io;
  if (!operations || FAILED(QX_CreateSourceIOFile(io.Out())) || !io) return;
  std::vector<LONG> statuses(paths.size(), 0);
  operations->RefreshStatus(static_cast<LONG>(paths.size()), const_cast<LPCWSTR*>(paths.data()), kRefreshForFetch,
                            statuses.data(), nullptr, nullptr);
  for (size_t i = 0; i < paths.size(); ++i) {
    LONG status = statuses[i];
    if (status != kSccStatusInvalid && status != 0 && !(status & (kSccCheckedOut | kSccDeleted)))
      io->SetReadOnly(paths[i], 0, 1);
  }
}

}  // namespace

extern "C" LONG SCC_GetWebTargetFiles(IdeContext* context, IQX_SourceControl* client, IStringObject* targetPath) {
  qxlib::WaitCursor wait;
  LPCWSTR target = nullptr;
  if (!client || !targetPath || FAILED(targetPath->GetBuffer(&target)) || !target) return 0;
  InterfacePtr<IQX_SourceControlMap> map = TargetMap(client, target);
  std::vector<std::u16string> files;
  if (!map || !MapFiles(map.Get(), files)) return 0;
  std::vector<LPCWSTR> paths;
  for (const std::u16string& file : files) paths.push_back(file.c_str());
  // A map that records no file has nothing to fetch, which is no failure.
  LONG fetched = paths.empty() || SUCCEEDED(GetFiles(client, paths)) ? 1 : 0;
  if (!paths.empty()) MarkReadOnly(client, paths);
  SysShowStatus(context, context ? context->statusModule : nullptr, kIdeStatusIdle, 0, nullptr);
  return fetched;
}

extern "C" LONG SCC_PrepareWebTarget(LPCWSTR targetPath) {
  qxlib::WaitCursor wait;
  InterfacePtr<IQX_SourceControl> client = qxlib::WorkspaceSourceControl();
  if (!client || !targetPath) return 0;
  std::u16string root = LocalRootOf(client.Get());
  std::u16string target = ResolveAgainst(root, targetPath);
  if (target.empty()) return 0;
  DWORD attributes = root.empty() ? 0 : GetFileAttributesW(root.c_str());
  if (!root.empty() && (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)))
    CreateDirectoryW(root.c_str(), nullptr);
  if (GetFiles(client.Get(), {target.c_str()}) != S_OK) return 0;
  InterfacePtr<IStringObject> path;
  if (FAILED(ShrStringCreate(target.c_str(), path.Out()))) return 0;
  if (SCC_GetWebTargetFiles(SysGetContext(), client.Get(), path.Get()) != 1) return 0;
  InterfacePtr<IUnknown> workspace = InterfacePtr<IUnknown>::Adopt(SysGetWorkspace(nullptr));
  return SysCompareObjects(target.c_str(), workspace.Get()) == 0 ? 1 : 0;
}

QX_ORVALANG_EXPORT(pl_issourcecontrolledwebtarget) {
  LONG result = -1;
  LONG isNull = 0;
  std::u16string argument = VmGetArgText(frame, &isNull);
  // A null path names no target: nothing is fetched or asked, and the answer is null.
  if (isNull) {
    qxlib::SetBooleanResult(frame, result, true);
    return 1;
  }
  InterfacePtr<IQX_SourceControl> client = qxlib::WorkspaceSourceControl();
  std::u16string root = client ? LocalRootOf(client.Get()) : std::u16string();
  std::u16string target = root.empty() ? std::u16string() : ResolveAgainst(root, argument.c_str());
  if (!target.empty()) {
    InterfacePtr<IQX_SourceControlMap> map = TargetMap(client.Get(), target);
    bool fetched = false;
    // Only a target that is not here is fetched: a local one, perhaps edited, is never replaced to answer.
    if (!map && GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES &&
        GetFiles(client.Get(), {target.c_str()}) == S_OK) {
      map = TargetMap(client.Get(), target);
      fetched = static_cast<bool>(map);
    }
    if (map) {
      LONG kind = 1;
      map->IsLibraryMap(&kind);
      result = kind == 1 ? 0 : 1;
      // A library target was fetched only to be asked: it goes again.
      if (kind == 1 && fetched) {
        SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(target.c_str());
      }
    }
  }
  qxlib::SetBooleanResult(frame, result, false);
  return 1;
}

QX_ORVALANG_EXPORT(pl_getsourcecontrolledwebtarget) {
  LONG isNull = 0;
  std::u16string target = VmGetArgText(frame, &isNull);
  qxlib::SetBooleanResult(frame, isNull ? 0 : SCC_PrepareWebTarget(target.c_str()), isNull != 0);
  return 1;
}

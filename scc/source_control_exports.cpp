// source_control_exports.cpp - how the rest of the IDE finds a workspace's SCC client, and the plain
// questions it asks of it: configured, editable, where a library's exported source lives.
#include "scc/source_control_exports.h"

#include <ide_objects.h>
#include <ide_services.h>
#include <qxsys190.h>
#include <win/text.h>

#include <cstring>
#include <string>

#include "scc/sms_binding.h"

// The library-entry information of the Git/SVN user interface's compiler object; without that subsystem
// the question has no answer.
extern "C" __attribute__((weak)) LONG QX_CompilerGetQxlEntryInfo(void* first, void* second, void* third,
                                                                 void* fourth, void* fifth);


namespace {

constexpr size_t kSourcePathCapacity = 260;

// The IDE workspace an object leads to: a service container's workspace service, or the object itself.
InterfacePtr<IQX_Workspace> WorkspaceOf(IUnknown* object) {
  InterfacePtr<IQX_Workspace> workspace;
  InterfacePtr<IQX_ServiceContainer> services;
  if (SUCCEEDED(object->QueryInterface(IID_IQX_ServiceContainer, reinterpret_cast<void**>(services.Out()))) && services) {
    if (FAILED(services->QueryService(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(workspace.Out())))) workspace.Reset();
  } else if (FAILED(object->QueryInterface(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(workspace.Out())))) {
    workspace.Reset();
  }
  return workspace;
}

// The client of the object; *onWorkspace says which way it was found.
HRESULT FindClient(IUnknown* object, IQX_SourceControl** out, bool& onWorkspace) {
  *out = nullptr;
  onWorkspace = false;
  if (!object) return E_INVALIDARG;
  if (InterfacePtr<IQX_Workspace> workspace = WorkspaceOf(object)) {
    onWorkspace = true;
    InterfacePtr<IUnknown> client;
    if (FAILED(workspace->GetSccClient(client.Out())) || !client) return E_FAIL;
    if (FAILED(client->QueryInterface(IID_IQX_SourceControl, reinterpret_cast<void**>(out))) || !*out) {
      *out = nullptr;
      return E_FAIL;
    }
    return S_OK;
  }
  InterfacePtr<IQX_VexaSourceControl> session;
  if (FAILED(object->QueryInterface(IID_IQX_VexaSourceControl, reinterpret_cast<void**>(session.Out()))) || !session)
    return E_FAIL;
  return session->GetSourceControl(out);
}

template <typename Interface>
HRESULT FindClientInterface(IUnknown* object, REFIID id, Interface** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  bool onWorkspace = false;
  InterfacePtr<IQX_SourceControl> client;
  HRESULT found = FindClient(object, client.Out(), onWorkspace);
  if (FAILED(found)) return found;
  if (!client) return E_FAIL;
  HRESULT result = client->QueryInterface(id, reinterpret_cast<void**>(out));
  // A client without the interface is no answer, whichever way it was found.
  if (SUCCEEDED(result) && !*out) return E_FAIL;
  if (FAILED(result)) *out = nullptr;
  return result;
}

std::u16string FileNameOf(IQX_Workspace* workspace) {
  InterfacePtr<IStringObject> file;
  LPCWSTR text = nullptr;
  if (!workspace || FAILED(workspace->GetFileObject(file.Out())) || !file || FAILED(file->GetBuffer(&text)) || !text)
    return {};
  return text;
}

// 1 unless the source I/O object reports the file read-only.
LONG EditableUnlessReadOnly(LPCWSTR file) {
  InterfacePtr<IQX_SourceControlIOObject> io;
  if (FAILED(QX_CreateSourceIOFile(io.Out())) || !io) return 1;
  LONG readOnly = 0;
  if (FAILED(io->IsReadOnly(file, 0, &readOnly))) return 1;
  return readOnly ? 0 : 1;
}

}  // namespace

namespace qxlib {

InterfacePtr<IQX_SourceControl> WorkspaceSourceControl() {
  InterfacePtr<IQX_SourceControl> client;
  InterfacePtr<IUnknown> workspace = InterfacePtr<IUnknown>::Adopt(SysGetWorkspace(nullptr));
  if (workspace && QX_GetSourceControl && FAILED(QX_GetSourceControl(workspace.Get(), client.Out()))) client.Reset();
  return client;
}

bool IsWorkspaceClientConnection(const SMS_Connection* connection) {
  InterfacePtr<IQX_SourceControl> client = WorkspaceSourceControl();
  QX_SccConnection* pair = nullptr;
  return client && SUCCEEDED(client->GetConnection(&pair)) && pair && pair->provider == connection;
}

}  // namespace qxlib

QX_SCC_EXPORT HRESULT QX_GetSourceControl(IUnknown* object, IQX_SourceControl** out) {
  if (!out) return E_POINTER;
  bool onWorkspace = false;
  return FindClient(object, out, onWorkspace);
}

QX_SCC_EXPORT HRESULT QX_GetSourceControlProperties(IUnknown* object, IQX_SourceControlProperties** out) {
  return FindClientInterface(object, IID_IQX_SourceControlProperties, out);
}

QX_SCC_EXPORT HRESULT QX_GetSourceControlOperations(IUnknown* object, IQX_SourceControlOperations** out) {
  return FindClientInterface(object, IID_IQX_SourceControlOperations, out);
}

QX_SCC_EXPORT LONG QX_IsSourceControlConfigured(IdeContext* context) {
  return SCC_ReadConnectionSettings(context ? context->pool : nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr);
}

// The painter's providers pass their service container; a workspace object is taken as well.
QX_SCC_EXPORT LONG QX_IsWorkspaceEditable(IQX_ServiceContainer* object) {
  if (!object) return 1;
  std::u16string file = FileNameOf(WorkspaceOf(object).Get());
  return file.empty() ? 1 : EditableUnlessReadOnly(file.c_str());
}

QX_SCC_EXPORT LONG QX_IsTargetEditable(IQX_ServiceContainer* object, IStringObject* targetPath) {
  LPCWSTR path = nullptr;
  if (!targetPath || FAILED(targetPath->GetBuffer(&path)) || !path || !*path) return 1;
  InterfacePtr<IQX_SourceControlOperations> operations;
  if (object && SUCCEEDED(QX_GetSourceControlOperations(object, operations.Out())) && operations) {
    // A client that cannot answer leaves the word 0: the file's own attribute decides.
    LONG status = 0;
    LPCWSTR names[] = {path};
    operations->RefreshStatus(1, names, 0, &status, nullptr, nullptr);
    if (status != 0 && !(status & kSccOutByUser)) return 0;
  }
  return EditableUnlessReadOnly(path);
}

extern "C" LONG SCC_IsPathWithin(LPCWSTR path, LPCWSTR folder, LONG mode) {
  std::u16string whole = path ? path : u"", part = folder ? folder : u"";
  if (mode == 1) {
    whole = text::ToLower(whole);
    part = text::ToLower(part);
  }
  return whole.find(part) != std::u16string::npos ? 1 : 0;
}

QX_SCC_EXPORT HRESULT QX_SourceControl_GetQXLSrcPath(LPCWSTR libraryPath, LPWSTR buffer) {
  if (!buffer || !libraryPath) return E_FAIL;
  InterfacePtr<IUnknown> current = InterfacePtr<IUnknown>::Adopt(SysGetWorkspace(nullptr));
  std::u16string file = current ? FileNameOf(WorkspaceOf(current.Get()).Get()) : std::u16string();
  if (file.empty()) return E_FAIL;
  LPWSTR folderText = ShrPathFolder(file.c_str());
  std::u16string folder = folderText ? folderText : u"";
  ShrFree(folderText);
  if (folder.empty() || !SCC_IsPathWithin(libraryPath, folder.c_str(), 1)) return E_FAIL;
  std::u16string library(libraryPath);
  size_t at = text::ToLower(library).find(text::ToLower(folder));
  std::u16string relative = library.substr(at + folder.size());
  std::u16string source = folder + u"ws_objects" + u"\\" + relative + u".src";
  // The caller's buffer holds 260 characters: a longer path is refused, never cut.
  if (source.size() >= kSourcePathCapacity) return E_FAIL;
  std::memcpy(buffer, source.c_str(), (source.size() + 1) * sizeof(WCHAR));
  return S_OK;
}

QX_SCC_EXPORT HRESULT QX_SourceControl_GetQxlEntryInfo(void* first, void* second, void* third, void* fourth, void* fifth) {
  if (!QX_CompilerGetQxlEntryInfo) return E_FAIL;
  return QX_CompilerGetQxlEntryInfo(first, second, third, fourth, fifth) ? S_OK : E_FAIL;
}

extern "C" LONG SCC_FreeItemCallback(void* item, ShrPool* pool) {
  ShrHeapFree(pool, item);
  return 1;
}

extern "C" void* SCC_ItemKeyCallback(void* record) { return static_cast<char*>(record) + 600; }

// ide_queries.cpp - what the engine asks of the IDE's objects: the workspace and its file.
#include "bridges/ide_queries.h"

#include <qxshr190/services.h>

#include "helper.h"

namespace SourceControlNS {

// The IDE's workspace object is declared by its own module with the same slots, not as this interface's class,
// so the sanitizer's check of its dynamic type does not apply to this call by slot.
__attribute__((no_sanitize("vptr"))) int GetObjectText(IUnknown* object, std::u16string& text) {
  auto* workspace = static_cast<IQX_IdeWorkspace*>(object);
  if (!workspace) return 0;
  ComRef<IQX_TextObject> file;
  if (FAILED(workspace->GetFileObject(file.Out())) || !file) return 0;
  LPCWSTR characters = nullptr;
  if (FAILED(file->GetBuffer(&characters)) || !characters) return 0;
  text = characters;
  return 1;
}

namespace {

// The painter hands its items' service containers as owners: what the object does not answer itself is
// asked of its services.
template <typename T>
ComRef<T> QueryObjectOrService(IUnknown* object, REFIID iid) {
  ComRef<T> result = QueryObject<T>(object, iid);
  if (result) return result;
  ComRef<IQX_ServiceContainer> services = QueryObject<IQX_ServiceContainer>(object, IID_IQX_ServiceContainer);
  void* out = nullptr;
  if (services && SUCCEEDED(services->QueryService(iid, &out)) && out) result = ComRef<T>(static_cast<T*>(out));
  return result;
}

}  // namespace

// Called by slot for the same reason as the text above.
__attribute__((no_sanitize("vptr"))) bool HasSccClient(IQX_IdeWorkspace* workspace) {
  if (!workspace) return false;
  ComRef<IUnknown> client;
  return SUCCEEDED(workspace->GetSccClient(client.Out())) && client;
}

ComRef<IQX_IdeWorkspace> QueryWorkspace(IUnknown* object) {
  return QueryObjectOrService<IQX_IdeWorkspace>(object, IID_IQX_IdeWorkspace);
}

int QueryIdeItem(IUnknown* object, std::u16string& text) {
  text.clear();
  ComRef<IQX_IdeWorkspace> workspace = QueryWorkspace(object);
  if (!workspace || !GetObjectText(workspace.Get(), text)) {
    text.clear();
    return 0;
  }
  return 1;
}

IdeContextRef QueryIdeItemInterface(IUnknown* object) {
  if (ComRef<IUnknown> counted = QueryObject<IUnknown>(object, IID_IQX_IdeContext)) return IdeContextRef(std::move(counted));
  ComRef<IQX_ServiceContainer> services = QueryObject<IQX_ServiceContainer>(object, IID_IQX_ServiceContainer);
  void* record = nullptr;
  if (!services || FAILED(services->QueryService(IID_IQX_IdeContext, &record))) record = nullptr;
  return IdeContextRef(record);
}

int GetHostWorkspacePath(std::u16string& path) {
  CHelper* helper = CHelper::GetInstance();
  return helper ? QueryIdeItem(helper->GetHostConfig(), path) : 0;
}

}  // namespace SourceControlNS

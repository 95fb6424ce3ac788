// context_target.cpp - a context's target through the workspace service, and its VM session's list.
#include "context_target.h"

#include <qxvm190.h>

#include "library_list.h"

namespace qxdev {
namespace {

// The service answers through a void pointer and the cast is unchecked, so T must be the interface
// that the service id stands for. A null context, a context without a provider and a failed query
// all give an empty reference.
template <typename T>
platform::ComRef<T> QueryServiceOf(IdeContext* context, REFGUID service) {
  void* out = nullptr;
  if (!context || !context->serviceProvider || FAILED(context->serviceProvider->QueryService(service, &out))) return {};
  return platform::ComRef<T>(static_cast<T*>(out));
}

// The record a target's container answers; it lives as long as the target.
IdeContext* RecordOfTarget(IQX_Target* target) {
  platform::ComRef<IQX_ServiceContainer> services;
  if (FAILED(target->GetServices(services.Out())) || !services) return nullptr;
  // The answer is a plain record and not an interface, so no ComRef holds it and nothing releases
  // it.
  void* record = nullptr;
  if (FAILED(services->QueryService(IID_IQX_IdeContext, &record))) return nullptr;
  return static_cast<IdeContext*>(record);
}

// The text is copied into the result while path still holds the string object. Every failure gives
// an empty path, which Describe treats as no target.
std::u16string PathOfTarget(IQX_Target* target) {
  platform::ComRef<IStringObject> path;
  LPCWSTR text = nullptr;
  if (FAILED(target->GetPath(path.Out())) || !path || FAILED(path->GetBuffer(&text)) || !text) return {};
  return text;
}

// Record and path are read before the target is moved into out. Only an empty path fails; the
// record may be null in a successful answer, so callers test it before use.
bool Describe(platform::ComRef<IQX_Workspace> workspace, platform::ComRef<IQX_Target> target, ContextTarget* out) {
  out->record = RecordOfTarget(target.Get());
  out->path = PathOfTarget(target.Get());
  out->workspace = std::move(workspace);
  out->target = std::move(target);
  return !out->path.empty();
}

}  // namespace

// First looks for the target whose own record is the context, comparing addresses. When no target
// matches, or the enumeration fails, the workspace's current target is taken instead, so success
// alone does not prove that the record belongs to this context.
bool FindContextTarget(IdeContext* context, ContextTarget* out) {
  *out = {};
  auto workspace = QueryServiceOf<IQX_Workspace>(context, IID_IQX_IdeWorkspace);
  if (!workspace) return false;
  platform::ComRef<IEnumObjects> targets;
  if (SUCCEEDED(workspace->EnumTargets(targets.Out())) && targets) {
    platform::ComRef<IUnknown> item;
    ULONG fetched = 0;
    while (targets->Next(1, item.Out(), &fetched) == S_OK && fetched == 1) {
      platform::ComRef<IQX_Target> target;
      if (FAILED(item->QueryInterface(IID_IQX_Target, reinterpret_cast<void**>(target.Out()))) || !target) continue;
      if (RecordOfTarget(target.Get()) == context) return Describe(workspace, target, out);
    }
  }
  platform::ComRef<IQX_Target> current;
  if (FAILED(workspace->GetCurrentTarget(current.Out())) || !current) return false;
  return Describe(workspace, current, out);
}

// The host's readers answer an error text, so empty means the file was read. found is filled only
// then.
bool ReadContextTarget(IdeContext* context, qxhost::TargetDefinition* out, ContextTarget* found) {
  ContextTarget target;
  if (!FindContextTarget(context, &target)) return false;
  if (!qxhost::ReadTargetFile(target.path, *out).empty()) return false;
  if (found) *found = std::move(target);
  return true;
}

// libraries is replaced only once the project file has been read; on failure the caller's list
// stays as it was.
bool ReadContextProject(IdeContext* context, std::vector<std::u16string>* libraries) {
  auto project = QueryServiceOf<IQX_IdeProject>(context, IID_IQX_IdeProject);
  platform::ComRef<IStringObject> path;
  LPCWSTR text = nullptr;
  if (!project || FAILED(project->GetFilePath(path.Out())) || !path || FAILED(path->GetBuffer(&text)) || !text)
    return false;
  qxhost::ProjectDefinition definition;
  if (!qxhost::ReadProjectFile(text, definition).empty()) return false;
  *libraries = std::move(definition.libraries);
  return true;
}

// The context's own session wins without a workspace lookup; the target is searched only when it
// has none.
void* SessionOf(IdeContext* context) {
  if (!context) return nullptr;
  if (context->vm) return context->vm;
  ContextTarget target;
  return FindContextTarget(context, &target) && target.record ? target.record->vm : nullptr;
}

std::vector<std::u16string> SessionLibraries(void* session, bool withMachine) {
  std::vector<std::u16string> libraries;
  LONG count = 0;
  LPWSTR* list = VmGetLibraryList(session, &count);
  for (LONG i = 0; i < count; ++i)
    if (withMachine || !IsMachineLibrary(list[i])) libraries.emplace_back(list[i]);
  // The entries were copied into strings above, so the session's block can go back now. count
  // started at 0, so the loop reads nothing unless the call reported entries.
  VmFree(session, list);
  return libraries;
}

bool PutSessionLibraries(void* session, const std::vector<std::u16string>& libraries) {
  // Callers build lists from what the session answered, the machine's library among them; it stays where
  // the session keeps it, last.
  std::vector<std::u16string> all, machine;
  for (const auto& library : libraries) (IsMachineLibrary(library) ? machine : all).push_back(library);
  std::vector<std::u16string> kept;
  for (auto& library : SessionLibraries(session, true))
    if (IsMachineLibrary(library)) kept.push_back(std::move(library));
  // The session's own machine entries win over those the caller passed, which serve only when the
  // session has none. With A and M1 passed and B and M2 in the session, the new list is A, M2.
  for (auto& library : kept.empty() ? machine : kept) all.push_back(std::move(library));
  std::vector<LPCWSTR> table;
  for (const auto& library : all) table.push_back(library.c_str());
  // The closing null is not counted: for A, M2 the table has three pointers and the size passed is
  // 2.
  table.push_back(nullptr);
  return VmPutLibraryList(session, table.data(), static_cast<LONG>(all.size()), 0) == 1;
}

}  // namespace qxdev

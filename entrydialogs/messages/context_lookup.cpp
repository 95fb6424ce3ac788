// context_lookup.cpp - the context record of an IDE object, and of the workspace's target with a running
// virtual machine.
#include <ide_services.h>
#include <qxsys190.h>
#include <qxvm190/runtime.h>

#include <string>

#include "entrydialogs/messages/entry_messages.h"
#include "framework/holders/interface_ptr.h"
#include "framework/utilities/service_query.h"

namespace {

constexpr DWORD kOpenTargetAccess = 0x3F800;
constexpr char16_t kMachineLibrary[] = u"qxvm190.dll";

bool IsTarget(IUnknown* item) {
  IUnknown* target = nullptr;
  if (!item || FAILED(item->QueryInterface(IID_IQX_Target, reinterpret_cast<void**>(&target))) || !target) return false;
  target->Release();
  return true;
}

// The targets the enumerator gives; the workspace keeps them alive, so the count holds no reference.
int CountTargets(IEnumObjects* targets) {
  int count = 0;
  IUnknown* item = nullptr;
  while (targets->Next(1, &item, nullptr) == S_OK && item) {
    if (IsTarget(item)) ++count;
    item->Release();
    item = nullptr;
  }
  return count;
}

IdeContext* FirstTargetContext(IQX_Workspace* workspace) {
  IEnumObjects* found = nullptr;
  if (FAILED(workspace->EnumTargets(&found)) || !found) return nullptr;
  InterfacePtr<IEnumObjects> targets = InterfacePtr<IEnumObjects>::Adopt(found);
  IUnknown* item = nullptr;
  while (targets->Next(1, &item, nullptr) == S_OK && item) {
    InterfacePtr<IUnknown> held = InterfacePtr<IUnknown>::Adopt(item);
    item = nullptr;
    if (IsTarget(held.Get())) return PL_UtilGetInterface(held.Get());
  }
  return nullptr;
}

// The IDE's target record with a session over the machine's own library.
IdeContext* RuntimeRecord(IdeContext* context) {
  SysTargetRecord* record = SysGetTarget(context);
  if (!record) return nullptr;
  // The record runs the IDE's current application.
  record->context.application = context->application;
  WCHAR path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameW(record->module, path, MAX_PATH);
  std::u16string_view module(path, length < MAX_PATH ? length : 0);
  size_t slash = module.rfind(u'\\');
  size_t folder = slash == std::u16string_view::npos ? 0 : slash + 1;
  size_t total = folder + text::Length(kMachineLibrary);
  if (total >= MAX_PATH) return &record->context;
  auto* machine = static_cast<LPWSTR>(ShrHeapAlloc(record->context.pool, (total + 1) * sizeof(WCHAR), 0));
  if (!machine) return &record->context;
  module.substr(0, folder).copy(machine, folder);
  std::u16string_view(kMachineLibrary).copy(machine + folder, total - folder);
  machine[total] = 0;
  LPCWSTR files[] = {machine};
  LONG error = 0;
  record->context.vm =
      VmFindRuntimeFile(record->vmObject, 0, files, 1, record->context.pool, 0, record->context.vm, &error);
  return &record->context;
}

}  // namespace

namespace qxlib {

IdeContext* FirstWorkspaceTarget(IdeContext* context) {
  if (!context) return nullptr;
  InterfacePtr<IQX_Workspace> workspace =
      QueryServiceAs<IQX_Workspace>(context->serviceProvider, IID_IQX_IdeWorkspace);
  return workspace ? FirstTargetContext(workspace.Get()) : nullptr;
}

}  // namespace qxlib

// Any IDE object answers its services at slot 6, whatever interface it is declared under; the call goes by
// slot, so the dynamic type check is left out here.
QX_ENTRY_EXPORT __attribute__((no_sanitize("vptr"))) IdeContext* PL_UtilGetInterface(IUnknown* object) {
  if (!object) return nullptr;
  // The target's services answer the target's own record.
  IQX_ServiceContainer* services = nullptr;
  if (FAILED(static_cast<IQX_Target*>(object)->GetServices(&services)) || !services) return nullptr;
  IdeContext* record = nullptr;
  if (FAILED(services->QueryService(IID_IQX_IdeContext, reinterpret_cast<void**>(&record)))) record = nullptr;
  // The object keeps its container, and with it the record, alive.
  services->Release();
  return record;
}

QX_ENTRY_EXPORT IdeContext* PL_UtilGetRuntimePath(IdeContext* context, LPCWSTR targetName, LONG create) {
  if (!context) return nullptr;
  InterfacePtr<IQX_Workspace> workspace =
      qxlib::QueryServiceAs<IQX_Workspace>(context->serviceProvider, IID_IQX_IdeWorkspace);
  if (!workspace) return nullptr;
  IEnumObjects* found = nullptr;
  if (SUCCEEDED(workspace->EnumTargets(&found)) && found) {
    InterfacePtr<IEnumObjects> targets = InterfacePtr<IEnumObjects>::Adopt(found);
    int count = CountTargets(targets.Get());
    if (count >= 2) {
      IUnknown* opened = nullptr;
      if (FAILED(SysOpenTarget(context->serviceProvider, nullptr, targetName, nullptr, kOpenTargetAccess, &opened)) ||
          !opened)
        return nullptr;
      // The workspace keeps the target, and so its record, alive after this reference goes.
      InterfacePtr<IUnknown> target = InterfacePtr<IUnknown>::Adopt(opened);
      return PL_UtilGetInterface(target.Get());
    }
    if (count == 1) return FirstTargetContext(workspace.Get());
  }
  return create == 1 ? RuntimeRecord(context) : nullptr;
}

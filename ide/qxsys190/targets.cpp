// targets.cpp - opening a target of the open workspace, and the target records of the IDE contexts.
#include <qxsys190/targets.h>

#include <ide_services.h>

#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "target_dialogs.h"

namespace {

// Finds a target for a caller, either by name in the open workspace or through a dialog over given
// candidates, and keeps one target record per IDE context. Records are created on first request in
// a map guarded by a mutex, each with a memory pool of its own and the context's window, module
// and callback fields copied in. They live until a cleanup call takes them out of the map and
// destroys their pools.
constexpr DWORD kAccessChoose = 0x2;  // the user chooses among the candidates

std::mutex& RecordsLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

// Allocated once and never deleted, like the lock, so neither is torn down by static destruction
// at exit. Callers must hold the lock while using the map.
std::map<IdeContext*, std::unique_ptr<SysTargetRecord>>& Records() {
  static auto* records = new std::map<IdeContext*, std::unique_ptr<SysTargetRecord>>;
  return *records;
}

// Ends only the pool; the record's own memory belongs to the unique_ptr that holds it.
void DestroyRecord(SysTargetRecord* record) {
  // The session and everything it answered are blocks of the pool.
  if (record && record->context.pool) ShrHeapDestroy(record->context.pool);
}

}  // namespace

SYSAPI HRESULT SysOpenTarget(IUnknown* services, LPCWSTR operation, LPCWSTR name, IUnknown* candidates,
                             DWORD access, IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!services) return E_INVALIDARG;
  IQX_ServiceContainer* container = nullptr;
  if (FAILED(services->QueryInterface(IID_IQX_ServiceContainer, reinterpret_cast<void**>(&container))) || !container)
    return E_NOINTERFACE;
  if (candidates) {
    // The user chooses among the candidates, in a dialog the IDE's frame owns; the name is its title.
    ICollectionObject* collection = nullptr;
    IdeContext* ide = nullptr;
    // The context only supplies the dialog's owner window, so without it the dialog opens unowned
    // instead of failing.
    if (FAILED(container->QueryService(IID_IQX_IdeContext, reinterpret_cast<void**>(&ide)))) ide = nullptr;
    container->Release();
    if (FAILED(candidates->QueryInterface(IID_ICollectionObject, reinterpret_cast<void**>(&collection))) || !collection)
      return E_NOINTERFACE;
    IQX_Target* chosen = nullptr;
    HRESULT result = qxsys::ChooseTarget(ide ? ide->frameWindow : nullptr, operation, name, collection, &chosen);
    collection->Release();
    *out = chosen;
    return result;
  }
  // FIXME: choosing among all the workspace's targets is not built; it is refused rather than answered wrongly.
  if ((access & kAccessChoose) || !name || !*name) {
    container->Release();
    return (access & kAccessChoose) ? E_NOTIMPL : E_INVALIDARG;
  }
  IQX_Workspace* workspace = nullptr;
  HRESULT result = container->QueryService(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(&workspace));
  container->Release();
  if (FAILED(result) || !workspace) return E_FAIL;
  IQX_Target* target = nullptr;
  result = workspace->FindTarget(name, &target);
  workspace->Release();
  // A lookup that succeeds but yields no target becomes E_FAIL, so S_OK always comes with a
  // target.
  if (FAILED(result) || !target) return FAILED(result) ? result : E_FAIL;
  *out = target;
  return S_OK;
}

// Repeated calls for one context return the same pointer, and null means the current context. The
// lock covers lookup and creation together, so two threads can't both create a record. The pointer
// is good until FreeTargetRecords drops that context.
SYSAPI SysTargetRecord* SysGetTarget(IdeContext* context) {
  if (!context) context = SysGetContext();
  if (!context) return nullptr;
  std::lock_guard guard(RecordsLock());
  auto& records = Records();
  if (auto found = records.find(context); found != records.end()) return found->second.get();
  auto record = std::unique_ptr<SysTargetRecord>(new (std::nothrow) SysTargetRecord{});
  if (!record) return nullptr;
  record->context.pool = ShrHeapCreate(0);
  // The record isn't in the map yet, so the unique_ptr frees it here and a later call can try
  // again.
  if (!record->context.pool) return nullptr;
  IdeContext& target = record->context;
  target.serviceProvider = context->serviceProvider;
  target.ContextFlags = context->ContextFlags;
  target.frameWindow = context->frameWindow;
  target.clientWindow = context->clientWindow;
  target.dialogParent = context->dialogParent;
  target.engineModule = context->engineModule;
  target.statusModule = context->statusModule;
  target.menuExtender = context->menuExtender;
  target.openFile = context->openFile;
  target.closeWorkspace = context->closeWorkspace;
  target.host = context->host;
  // The machine lies beside this library.
  record->module = platform::ModuleOf(reinterpret_cast<const void*>(&SysGetTarget));
  // The record points to itself, so it must stay at its address; moving the unique_ptr into the
  // map doesn't move the record.
  record->vmObject = record.get();
  return records.emplace(context, std::move(record)).first->second.get();
}

namespace qxsys {

// Drops the records of all contexts but the one to keep. Null keeps none, as no record is ever
// stored under a null context.
void FreeTargetRecords(IdeContext* keep) {
  std::map<IdeContext*, std::unique_ptr<SysTargetRecord>> freed;
  {
    std::lock_guard guard(RecordsLock());
    auto& records = Records();
    for (auto it = records.begin(); it != records.end();) {
      if (it->first == keep) {
        ++it;
        continue;
      }
      // The iterator steps on before its node is taken out, and the node moves whole, so no record
      // is freed under the lock.
      freed.insert(records.extract(it++));
    }
  }
  // Pools are destroyed after the lock is released, and the records themselves go afterwards, when
  // the local map ends.
  for (auto& [context, record] : freed) DestroyRecord(record.get());
}

}  // namespace qxsys

// target_environment.cpp - a target's context record and the container that hands it out.
#include "target_environment.h"

#include <module_export.h>

#include "target_settings.h"

#include <qxcmp190.h>

#include <new>
#include <vector>

namespace qxhost {

Ref<TargetEnvironment> TargetEnvironment::Create(const IdeContext& ide) {
  Ref<TargetEnvironment> environment(new (std::nothrow) TargetEnvironment());
  if (!environment) return {};
  ShrPool* pool = ShrHeapCreate(0);
  if (!pool) return {};
  IdeContext& record = environment->m_record;
  // What describes the IDE the target runs in is shared; what the record does for itself (its pool, session,
  // compiler, notices, busy depth) is its own.
  record.serviceProvider = environment.Get();
  // The application object of a target is its container, not referenced: the record lives inside it.
  record.application = environment.Get();
  record.pool = pool;
  record.ContextFlags = ide.ContextFlags;
  record.frameWindow = ide.frameWindow;
  record.clientWindow = ide.clientWindow;
  record.dialogParent = ide.dialogParent;
  record.engineModule = ide.engineModule;
  record.statusModule = ide.statusModule;
  record.menuExtender = ide.menuExtender;
  record.openFile = ide.openFile;
  record.closeWorkspace = ide.closeWorkspace;
  record.host = ide.host;
  record.windows = ide.windows;
  record.module = ide.module;
  record.targetRecord = &environment->m_target;
  record.applicationSettings = &environment->m_application;
  environment->m_target.applicationClass = 0xC000FFFFu;
  environment->m_ide = Ref<IQX_ServiceContainer>::Share(ide.serviceProvider);
  if (environment->LoadMachine()) environment->Update({});
  // The compiler is loaded by name too; its record, made for the target's session, lives in the pool.
  environment->m_compilerModule = LoadLibraryW(u"qxcmp190.dll");
  auto createCompiler = QX_EXPORT(environment->m_compilerModule, CmpCreateCompiler);
  if (createCompiler) record.compiler = createCompiler(pool, record.vm);
  return environment;
}

bool TargetEnvironment::LoadMachine() {
  constexpr char16_t kName[] = u"qxvm190.dll";
  m_machine = LoadLibraryW(kName);
  if (!m_machine) return false;
  m_openSession = QX_EXPORT(m_machine, VmOpenSession);
  m_putLibraryList = QX_EXPORT(m_machine, VmPutLibraryList);
  m_setApplication = QX_EXPORT(m_machine, VmSetApplication);
  WCHAR module[MAX_PATH] = {};
  DWORD length = GetModuleFileNameW(m_machine, module, MAX_PATH);
  std::u16string file(module, length < MAX_PATH ? length : 0);
  size_t slash = file.rfind(u'\\');
  m_machineLibrary = slash == std::u16string::npos ? std::u16string(kName) : file.substr(0, slash + 1) + kName;
  return m_openSession && m_putLibraryList && m_setApplication;
}

TargetEnvironment::~TargetEnvironment() {
  // The session and all it answered are blocks of the pool.
  ShrHeapDestroy(m_record.pool);
  if (m_compilerModule) FreeLibrary(m_compilerModule);
  if (m_machine) FreeLibrary(m_machine);
}

void TargetEnvironment::Update(const TargetDefinition& target) {
  {
    std::lock_guard guard(m_lock);
    if (!target.path.empty()) m_path = target.path;
    if (!target.applicationLibrary.empty())
      lstrcpynW(m_application.libraryPath, target.applicationLibrary.c_str(), MAX_PATH);
  }
  if (!m_openSession || !m_putLibraryList || !m_setApplication) return;
  std::vector<LPCWSTR> libraries;
  for (const auto& library : target.libraries) libraries.push_back(library.c_str());
  libraries.push_back(m_machineLibrary.c_str());
  LONG count = static_cast<LONG>(libraries.size());
  std::lock_guard guard(m_lock);
  if (!m_record.vm) {
    m_record.vm = m_openSession(&m_record, 0, libraries.data(), count, m_record.pool, 0, nullptr, nullptr);
  } else {
    m_putLibraryList(m_record.vm, libraries.data(), count, 0);
  }
  // Kept as it was when the library does not hold the application.
  if (m_record.vm && !target.applicationLibrary.empty() && !target.applicationName.empty()) {
    m_setApplication(m_record.vm, target.applicationLibrary.c_str(), target.applicationName.c_str());
    lstrcpynW(m_target.applicationName, target.applicationName.c_str(), 260);
  }
}

HRESULT TargetEnvironment::QueryService(REFGUID service, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // A plain record, as the IDE's container hands out the IDE's: never released by the caller.
  if (IsSameIid(service, IID_IQX_IdeContext)) {
    *out = &m_record;
    return S_OK;
  }
  if (IsSameIid(service, kTargetSettingsService)) return CreateTargetSettings(Ref<TargetEnvironment>::Share(this), out);
  return m_ide ? m_ide->QueryService(service, out) : E_NOINTERFACE;
}

HRESULT TargetEnvironment::RegisterService(REFGUID service, IUnknown* object) {
  if (IsSameIid(service, IID_IQX_IdeContext)) return E_INVALIDARG;
  return m_ide ? m_ide->RegisterService(service, object) : E_NOTIMPL;
}

HRESULT TargetEnvironment::RevokeService(REFGUID service) {
  return m_ide ? m_ide->RevokeService(service) : S_FALSE;
}

void* TargetEnvironment::Answer(REFIID riid) {
  return IsSameIid(riid, IID_IQX_ServiceContainer) ? static_cast<IQX_ServiceContainer*>(this) : nullptr;
}

}  // namespace qxhost

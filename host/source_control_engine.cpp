// source_control_engine.cpp - the Git/Subversion engine loaded for the open workspace, as the IDE loads it.
#include "source_control_engine.h"

#include <module_export.h>
#include <qxsys190.h>

#include "include/sourcecontrol_interfaces.h"

namespace {

// Where the IDE keeps the engine's settings; the engine adds "\Workspace" and a key per workspace.
constexpr char16_t kSettingsKey[] = u"Software\\Orvanta\\190\\SourceControl";

// The engine's factory types.
enum : SHORT { kSourceControlObject = 0, kHelperObject = 3 };

SourceControlNS::SourceControlHostRecord g_record = {};

CreateSourceControlInterfaceFunc Factory(HMODULE module) {
  return QX_EXPORT(module, CreateSourceControlInterface);
}

}  // namespace

std::unique_ptr<SourceControlEngine> SourceControlEngine::Attach(IdeContext* context, std::u16string& problem) {
  std::unique_ptr<SourceControlEngine> engine(new SourceControlEngine());
  engine->m_context = context;
  engine->m_module = LoadLibraryW(u"QXSourceControl190.dll");
  CreateSourceControlInterfaceFunc create = Factory(engine->m_module);
  if (!create) {
    problem = u"the source-control engine QXSourceControl190.so cannot be loaded";
    return nullptr;
  }
  engine->m_helper = static_cast<SourceControlNS::IHelper*>(create(kHelperObject));
  engine->m_workspace = SysGetWorkspace(context);
  if (!engine->m_helper || !engine->m_workspace) {
    problem = u"the source-control engine has no workspace to work on";
    return nullptr;
  }
  // The record outlives the engine's use of it: the engine keeps the pointer until it is uninitialised.
  g_record.config = engine->m_workspace;
  if (engine->m_helper->Initialize(&g_record) != 0 ||
      engine->m_helper->CreateRegInfo(HKEY_CURRENT_USER, kSettingsKey) != 0) {
    problem = u"the source-control engine cannot be initialised";
    return nullptr;
  }
  engine->m_previousModule = context->engineModule;
  context->engineModule = engine->m_module;
  if (auto* control = static_cast<SourceControlNS::ISourceControl*>(create(kSourceControlObject))) {
    // A workspace never put under source control is no failure: it simply has no connection.
    control->Open(engine->m_workspace);
    engine->m_opened = true;
    control->Release();
  }
  return engine;
}

SourceControlEngine::~SourceControlEngine() {
  CreateSourceControlInterfaceFunc create = Factory(m_module);
  if (auto* control = create ? static_cast<SourceControlNS::ISourceControl*>(create(kSourceControlObject)) : nullptr) {
    control->CancelAllTasks();
    if (m_opened) control->Close(m_workspace);
    control->Release();
  }
  if (m_helper) m_helper->Uninitialize();
  if (m_context && m_context->engineModule == m_module) m_context->engineModule = m_previousModule;
  if (m_workspace) m_workspace->Release();
  // The module stays loaded: threads and objects it registered may outlive this call.
}

bool SourceControlEngine::Busy() const { return m_helper && m_helper->IsBusy() != 0; }

bool SourceControlEngine::Failed() const {
  return m_helper && m_helper->GetObject(SourceControlNS::kTaskFailureMarkName) != nullptr;
}

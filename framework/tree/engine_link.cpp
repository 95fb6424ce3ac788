// engine_link.cpp - the engine's factory found by name on the module handle the IDE context holds.
#include "framework/tree/engine_link.h"

#include <qxsys190/context.h>

namespace qxlib {
namespace {

// Asks the engine's factory, found by export name on the IDE context's module handle, for its
// state or helper object by number. Nothing is cached: EngineIsBusy alone looks the factory up
// twice, once for the helper and once for the state behind EngineSystemType.
constexpr SHORT kStateObject = 1;
constexpr SHORT kHelperObject = 3;

}  // namespace

CreateSourceControlInterfaceFunc FindEngineFactory() {
  IdeContext* context = SysGetContext();
  if (!context || !context->engineModule) return nullptr;
  // A module without the export gives null here, which the callers treat like an absent engine.
  return reinterpret_cast<CreateSourceControlInterfaceFunc>(
      GetProcAddress(context->engineModule, "CreateSourceControlInterface"));
}

SourceControlNS::IHelper* EngineHelper() {
  CreateSourceControlInterfaceFunc factory = FindEngineFactory();
  return factory ? static_cast<SourceControlNS::IHelper*>(factory(kHelperObject)) : nullptr;
}

SourceControlNS::IState* EngineState() {
  CreateSourceControlInterfaceFunc factory = FindEngineFactory();
  return factory ? static_cast<SourceControlNS::IState*>(factory(kStateObject)) : nullptr;
}

LONG EngineSystemType() {
  SourceControlNS::IState* state = EngineState();
  return state ? state->GetSystemType() : SourceControlNS::kSystemNone;
}

bool EngineIsBusy() {
  SourceControlNS::IHelper* helper = EngineHelper();
  if (!helper) return false;
  LONG system = EngineSystemType();
  // The helper is asked only for Git or Subversion; under any other system type the engine counts
  // as idle.
  if (system != SourceControlNS::kSystemGit && system != SourceControlNS::kSystemSubversion) return false;
  return helper->IsBusy() != 0;
}

}  // namespace qxlib

// tree_engine.cpp - the engine's helper and state through the factory the IDE context leads to.
#include "framework/tree/tree_engine.h"

#include "framework/menus/source_control_engine.h"

namespace qxlib {

SourceControlNS::IHelper* BorrowEngineHelper() {
  CreateSourceControlInterfaceFunc factory = EngineFactory();
  return factory ? static_cast<SourceControlNS::IHelper*>(factory(static_cast<SHORT>(EngineObjectType::kHelper)))
                 : nullptr;
}

LONG TreeEngineSystem() {
  CreateSourceControlInterfaceFunc factory = EngineFactory();
  auto* state =
      factory ? static_cast<SourceControlNS::IState*>(factory(static_cast<SHORT>(EngineObjectType::kState))) : nullptr;
  return state ? state->GetSystemType() : SourceControlNS::kSystemNone;
}

bool TreeEngineBusy() {
  SourceControlNS::IHelper* helper = BorrowEngineHelper();
  if (!helper) return false;
  LONG system = TreeEngineSystem();
  if (system != SourceControlNS::kSystemGit && system != SourceControlNS::kSystemSubversion) return false;
  return helper->IsBusy() != 0;
}

}  // namespace qxlib
